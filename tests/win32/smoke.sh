#!/usr/bin/env bash
# smoke.sh WINE_RUN PROGRAM.exe CLOSE_WINDOW.exe: starts the Windows program
# under wine with the device simulator beside it, waits until it has read the
# device at least 100 times, closes its window as an operator would, and
# checks that the device connection was closed exactly once and last and that
# the program exited 0.
set -euo pipefail

wine_run=$1
program=$2
closer=$3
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
"$wine_run" "$program" &
app=$!

# A bound on the wait only: a cold start under an emulated wine (the 32-bit
# build) on a busy machine can take many seconds.
for _ in $(seq 1 1200); do
  grep -q ' sensorwert 100 ' "$work/sim.log" 2>/dev/null && break
  kill -0 "$app" 2>/dev/null || fail "the program ended by itself"
  sleep 0.1
done
grep -q ' sensorwert 100 ' "$work/sim.log" || fail "fewer than 100 reads in 120 s"

"$wine_run" "$closer" || fail "close_window: status $?"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || fail "the program exited with status $status"

closes=$(grep -c ' USBClose ' "$work/sim.log" || true)
[ "$closes" -eq 1 ] || fail "USBClose called $closes times"
tail -n 1 "$work/sim.log" | grep -q ' USBClose ' || fail "a call followed USBClose"
reads=$(sed -n 's/.* USBClose sensorwert=\([0-9]*\).*/\1/p' "$work/sim.log")
echo "ok: $reads reads, USBClose once and last, exit status 0"
