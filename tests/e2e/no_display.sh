#!/usr/bin/env bash
# no_display.sh PROGRAM RUN_SCRIPT: started where there is no display, the
# program and scripts/run each say so in one line on standard error, with
# what to do, and end with status 1 (not Qt's abort, which dumps core).
set -uo pipefail

program=$1
run_script=$2
failures=0

# check NAME COMMAND...: runs COMMAND without any display and checks what it says.
check() {
  local name=$1
  shift
  local err status
  err=$(mktemp)
  env -i PATH="$PATH" HOME="${HOME:-/tmp}" "$@" >/dev/null 2>"$err"
  status=$?
  local lines
  lines=$(wc -l <"$err")
  if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -q 'QT_QPA_PLATFORM=vnc' "$err" ||
     ! grep -q 'display' "$err"; then
    echo "FAILED: $name: exit status $status, $lines line(s) on standard error:"
    cat "$err"
    failures=$((failures + 1))
  else
    echo "ok: $name: $(cat "$err")"
  fi
  rm -f "$err"
}

check program "$program"
check "display that cannot be reached" env DISPLAY=:999 "$program"
check scripts/run "$run_script"

[ "$failures" -eq 0 ]
