#!/usr/bin/env bash
# start_minimised.sh WINE_RUN PROGRAM.exe WINDOW_STATE.exe CLOSE_WINDOW.exe:
# starts the Windows program minimised (wine's start /min, as a shortcut set
# to "Minimised" starts it) with the device simulator beside it, and checks
# that it shows minimised and not active and has not called install; then
# restores it as the operator does and checks that it opens maximised and
# active and reads the device; closes it and checks one USBClose and exit
# status 0.
set -euo pipefail

wine_run=$1
program=$2
state=$3
closer=$4
# shellcheck source=program_run.sh
. "$(dirname "$0")/program_run.sh"

"$wine_run" start /wait /min /unix "$program" &
app=$!

seen=$("$wine_run" "$state" | tr -d '\r') || fail "window_state: status $?"
[ "$seen" = "minimised inactive" ] || fail "started minimised, the window shows $seen"
# A while for an activation that should not come.
sleep 1
seen=$("$wine_run" "$state" | tr -d '\r')
[ "$seen" = "minimised inactive" ] || fail "a second later, the window shows $seen"
grep -q ' install ' "$work/sim.log" 2>/dev/null && fail "install called while minimised"

seen=$("$wine_run" "$state" restore | tr -d '\r') || fail "window_state restore: status $?"
[ "$seen" = "maximised active" ] || fail "restored, the window shows $seen"
wait_for_reads 60
grep -q ' install ' "$work/sim.log" || fail "no install after the restore"

close_and_check_one_usbclose "$closer"
echo "ok: minimised and inactive without install until restored, then maximised, active and reading"
