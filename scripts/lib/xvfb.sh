# Sourced by the scripts that run the program on a private X server:
# tests/e2e/smoke.sh, scripts/measure-run, scripts/soak and the Windows test
# leg (scripts/test-windows).
#
#   wait_for SECONDS COMMAND...   runs COMMAND every 0.1 s until it succeeds;
#                                 false when SECONDS have passed first
#   start_xvfb WORK               starts an Xvfb on a free display, waits for
#                                 it and exports DISPLAY; its log is
#                                 WORK/xvfb.log. Also points the simulator's
#                                 control file into WORK (apart from any other
#                                 simulator on this machine) and unsets
#                                 QT_QPA_PLATFORM. False when the server did
#                                 not start within 20 s. Each call starts
#                                 another server (give each its own WORK).
#   stop_xvfb                     ends the servers started here

wait_for() {
  local limit=$(($1 * 10)) i
  shift
  for ((i = 0; i < limit; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

xvfb_pids=()

start_xvfb() {
  local work=$1
  command -v Xvfb >/dev/null || { echo "Xvfb is not installed; run scripts/install-deps" >&2; return 1; }
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pids+=($!)
  if ! wait_for 20 test -s "$work/display"; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$work/display")"
  export XDG_RUNTIME_DIR="$work"
  unset QT_QPA_PLATFORM
}

stop_xvfb() {
  local pid
  for pid in "${xvfb_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  xvfb_pids=()
}
