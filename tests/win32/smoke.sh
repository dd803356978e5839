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
# shellcheck source=program_run.sh
. "$(dirname "$0")/program_run.sh"

"$wine_run" "$program" &
app=$!
wait_for_reads 120
close_and_check_one_usbclose "$closer"
tail -n 1 "$work/sim.log" | grep -q ' USBClose ' || fail "a call followed USBClose"
reads=$(sed -n 's/.* USBClose sensorwert=\([0-9]*\).*/\1/p' "$work/sim.log")
echo "ok: $reads reads, USBClose once and last, exit status 0"
