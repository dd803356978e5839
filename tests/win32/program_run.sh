# Sourced by the tests that start the Windows program under wine with the
# device simulator beside it: a private folder for the simulator's log of
# every call, the program's process ended and the folder removed on any
# exit, and the checks of the end of a run.
#
#   fail TEXT...                  says what failed, with the log's end; exit 1
#   wait_for_reads SECONDS        until the simulator has been read 100 times
#   close_and_check_one_usbclose CLOSE_WINDOW.exe
#                                 closes the window as an operator would; the
#                                 program ends with 0 after one USBClose

work=$(mktemp -d)
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  [ -f "$work/sim.log" ] && { echo "--- simulator log"; tail -20 "$work/sim.log"; }
  exit 1
}

export QUELLVANZ_SIM_LOG="$work/sim.log"

# A bound on the wait only: a cold start under an emulated wine (the 32-bit
# build) on a busy machine can take many seconds.
wait_for_reads() {
  local seconds=$1
  for _ in $(seq 1 $((seconds * 10))); do
    grep -q ' sensorwert 100 ' "$work/sim.log" 2>/dev/null && break
    kill -0 "$app" 2>/dev/null || fail "the program ended by itself"
    sleep 0.1
  done
  grep -q ' sensorwert 100 ' "$work/sim.log" || fail "fewer than 100 reads in $seconds s"
}

close_and_check_one_usbclose() {
  local closer=$1 status=0 closes
  "$wine_run" "$closer" || fail "close_window: status $?"
  wait "$app" || status=$?
  app=""
  [ "$status" -eq 0 ] || fail "the program exited with status $status"
  closes=$(grep -c ' USBClose ' "$work/sim.log" || true)
  [ "$closes" -eq 1 ] || fail "USBClose called $closes times"
}
