#!/usr/bin/env bash
# smoke.sh PROGRAM XCLOSE [LIBRARY]: starts the built program under a real X
# server (Xvfb) with the device simulator beside it, waits until it polls,
# closes its window as an operator would, and checks that the device
# connection was closed exactly once, that no read followed, and that the
# program exited 0. With LIBRARY (an absolute path without links): the
# library the program polls is that file.
set -euo pipefail

program=$1
xclose=$2
library=${3:-}
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"
work=$(mktemp -d)
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  [ -f "$work/sim.log" ] && { echo "--- simulator log"; tail -20 "$work/sim.log"; }
  [ -f "$work/app.log" ] && { echo "--- program output"; tail -20 "$work/app.log"; }
  echo "0 passed, 1 failed"
  exit 1
}

start_xvfb "$work" || fail "Xvfb did not start"
unset QUELLVANZ_SIM
export QUELLVANZ_SIM_LOG="$work/sim.log"

"$program" >"$work/app.log" 2>&1 &
app=$!

# The simulator logs the first read and every 100th.
wait_for 30 grep -q ' sensorwert 100 ' "$work/sim.log" 2>/dev/null || fail "the program did not poll"
grep -q ' install ' "$work/sim.log" || fail "install was not called"
if [ -n "$library" ]; then
  awk -v file="$library" '$6 == file { found = 1 } END { exit !found }' "/proc/$app/maps" ||
    fail "the program polls $(grep -o '/.*quellvanz.dll' "/proc/$app/maps" | head -n1), not $library"
fi

wait_for 20 "$xclose" "Beispiel Programm" || fail "the main window was not found"
wait_for 20 bash -c "! kill -0 $app 2>/dev/null" || fail "the program did not end after its window closed"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || fail "the program exited with $status"

closes=$(grep -c ' USBClose ' "$work/sim.log" || true)
[ "$closes" -eq 1 ] || fail "USBClose was called $closes times"
last=$(tail -n1 "$work/sim.log")
case "$last" in
  *" USBClose "*) ;;
  *) fail "a library call followed USBClose: $last" ;;
esac
reads=$(sed -n 's/.* USBClose sensorwert=\([0-9]*\).*/\1/p' "$work/sim.log")
echo "polled $reads times, closed once, exit status 0"
echo "1 passed, 0 failed"
