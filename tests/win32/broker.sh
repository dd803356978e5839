# Sourced by the Windows MQTT tests: a mosquitto broker of the test's own on
# the loopback, and certificates for its TLS listener.
#
#   make_ca DIR NAME              a CA: DIR/NAME.pem, DIR/NAME.key
#   make_server_cert DIR CA SAN   the broker's key and certificate signed by
#                                 DIR/CA (DIR/server.pem, DIR/server.key) for
#                                 the subjectAltName SAN
#                                 (e.g. DNS:localhost,IP:127.0.0.1)
#   free_port                     a TCP port free on 127.0.0.1 just now
#   start_broker DIR [CONF...]    starts mosquitto with DIR/mosquitto.conf
#                                 made of the lines CONF (each a listener and
#                                 its settings), its log DIR/broker.log;
#                                 waits until it listens on every port of a
#                                 "listener" line; false when it does not
#                                 within 20 s. broker_pid is its process.
#   stop_broker                   ends it

make_ca() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=velmorix test $2" \
    -keyout "$1/$2.key" -out "$1/$2.pem" 2>/dev/null
}

make_server_cert() {
  local dir=$1 ca=$2 san=$3
  openssl req -newkey rsa:2048 -nodes -subj "/CN=velmorix test broker" \
    -keyout "$dir/server.key" -out "$dir/server.csr" 2>/dev/null
  printf 'subjectAltName=%s\nextendedKeyUsage=serverAuth\n' "$san" >"$dir/server.ext"
  openssl x509 -req -in "$dir/server.csr" -CA "$dir/$ca.pem" -CAkey "$dir/$ca.key" -CAcreateserial \
    -days 2 -extfile "$dir/server.ext" -out "$dir/server.pem" 2>/dev/null
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

broker_pid=""

start_broker() {
  local dir=$1 port i
  shift
  {
    # As root the broker would change to the user mosquitto, who may not
    # read the test's folder.
    [ "$(id -u)" -eq 0 ] && echo "user root"
    echo "log_dest file $dir/broker.log"
    echo "log_type all"
    printf '%s\n' "$@"
  } >"$dir/mosquitto.conf"
  mosquitto -c "$dir/mosquitto.conf" >"$dir/broker.out" 2>&1 &
  broker_pid=$!
  for port in $(printf '%s\n' "$@" | awk '$1 == "listener" { print $2 }'); do
    for ((i = 0; i < 200; i++)); do
      python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1).close()" 2>/dev/null && break
      kill -0 "$broker_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ "$i" -lt 200 ] && kill -0 "$broker_pid" 2>/dev/null || {
      echo "the broker does not listen on port $port:" >&2
      cat "$dir/broker.out" "$dir/broker.log" >&2 2>/dev/null
      return 1
    }
  done
}

stop_broker() {
  if [ -n "$broker_pid" ]; then
    kill "$broker_pid" 2>/dev/null || true
    wait "$broker_pid" 2>/dev/null || true
    broker_pid=""
  fi
}
