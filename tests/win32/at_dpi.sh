#!/usr/bin/env bash
# at_dpi.sh DPI WINE_RUN PROGRAM [ARGS...]: runs PROGRAM under WINE_RUN in
# $WINEPREFIX with the display scaling DPI (the LogPixels of the prefix),
# telling the program which it is asked for in VELMORIX_TEST_DPI.
# at_dpi.sh --fresh WINE_RUN: makes $WINEPREFIX anew.
set -euo pipefail
dpi=$1 wine_run=$2
shift 2
: "${WINEPREFIX:?at_dpi.sh needs WINEPREFIX}"
export WINEDEBUG=-all
if [ "$dpi" = --fresh ]; then
  rm -rf "$WINEPREFIX"
  exec "$wine_run" --init
fi
"$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
# The registry is read again by the next wine server of this prefix.
wineserver -w
VELMORIX_TEST_DPI=$dpi exec "$wine_run" "$@"
