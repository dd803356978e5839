#!/usr/bin/env bash
# mqtt_publish.sh WINE_RUN MQTT_PUBLISH.exe: the Windows build's libmosquitto
# and OpenSSL against a mosquitto of this test's own on the loopback (a plain
# and a TLS listener, a CA and server certificate made here): QoS 1 messages
# published plainly, with TLS trusting a CA file and with TLS trusting the
# store "ROOT" are acknowledged and reach a subscriber; a broker certificate
# of another CA, a CA that the store does not hold and a broker name that its
# certificate does not carry end the connection.
set -euo pipefail
wine_run=$1
program=$2
here=$(dirname "$0")
# shellcheck source=broker.sh
. "$here/broker.sh"

work=$(mktemp -d)
sub_pid=""
trusted=""
cleanup() {
  [ -n "$trusted" ] && "$wine_run" "$program" --distrust "$work/ca.pem" >/dev/null 2>&1
  [ -n "$sub_pid" ] && kill "$sub_pid" 2>/dev/null
  stop_broker
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  echo "-- broker log:"
  tail -n 30 "$work/broker.log" 2>/dev/null
  exit 1
}

make_ca "$work" ca
make_ca "$work" other
# A name only: a client that connects by the address must refuse it.
make_server_cert "$work" ca DNS:localhost
plain=$(free_port)
tls=$(free_port)
start_broker "$work" \
  "listener $plain 127.0.0.1" "allow_anonymous true" \
  "listener $tls 127.0.0.1" "cafile $work/ca.pem" "certfile $work/server.pem" "keyfile $work/server.key" ||
  fail "no broker"

# The subscriber, subscribed before anything is published.
# (Its output a line at a time, as it comes.)
stdbuf -oL mosquitto_sub -h 127.0.0.1 -p "$plain" -t 'velmorix-test/#' -v -q 1 >"$work/sub.out" 2>&1 &
sub_pid=$!
for ((i = 0; i < 100; i++)); do
  grep -q "Sending SUBACK" "$work/broker.log" && break
  sleep 0.1
done
grep -q "Sending SUBACK" "$work/broker.log" || fail "the subscriber did not subscribe: $(cat "$work/sub.out")"

# publish NAME EXPECTED HOST PORT [TRUST...]: EXPECTED ok (exit 0 and a
# PUBACK) or refused (exit 1, the TLS handshake failed).
expected_messages=()
publish() {
  local name=$1 expected=$2 host=$3 port=$4 status=0
  shift 4
  "$wine_run" "$program" "$host" "$port" "velmorix-test/$name" "message $name" "$@" \
    >"$work/$name.out" 2>"$work/$name.err" || status=$?
  local said
  said="$(cat "$work/$name.out" "$work/$name.err")"
  case $expected in
  ok)
    [ "$status" -eq 0 ] && grep -q '^PUBACK for message' "$work/$name.out" ||
      fail "$name: exit $status, not acknowledged: $said"
    expected_messages+=("velmorix-test/$name message $name")
    ;;
  refused)
    [ "$status" -eq 1 ] && grep -q 'TLS error' "$work/$name.err" ||
      fail "$name: exit $status where the TLS handshake is to fail: $said"
    ;;
  esac
  echo "ok: $name ($expected): ${said//$'\n'/ }"
}

publish plain ok 127.0.0.1 "$plain"
publish tls-ca-file ok localhost "$tls" --ca "$work/ca.pem"
publish tls-other-ca refused localhost "$tls" --ca "$work/other.pem"
publish tls-system-untrusted refused localhost "$tls" --system-ca
"$wine_run" "$program" --trust "$work/ca.pem" || fail "the CA cannot be made trusted"
trusted=yes
publish tls-system ok localhost "$tls" --system-ca
publish tls-system-wrong-name refused 127.0.0.1 "$tls" --system-ca

# Every acknowledged message reached the subscriber, once, in order.
for ((i = 0; i < 100; i++)); do
  [ "$(grep -c '^velmorix-test/' "$work/sub.out")" -ge ${#expected_messages[@]} ] && break
  sleep 0.1
done
diff <(printf '%s\n' "${expected_messages[@]}") <(grep '^velmorix-test/' "$work/sub.out") ||
  fail "the subscriber's messages differ from the acknowledged ones (<: expected, >: received)"
echo "ok: the subscriber received the ${#expected_messages[@]} acknowledged messages"
