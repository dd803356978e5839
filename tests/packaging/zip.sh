#!/usr/bin/env bash
# zip.sh CMAKE CPACK BUILD_DIR VERSION SYSTEM [WINE_RUN SMOKE CLOSE_WINDOW]:
# makes the Windows build's zip with CPack into a temporary folder and checks
# its name, its files (one folder: program, simulator, check tool, read-mes)
# and the read-mes (UTF-8 with a byte order mark and CRLF line ends, as
# Notepad wants them; they name the version and the bitness of the zip, say
# to extract it before starting and what Smart App Control does).
# With wine: unpacks it into a fresh folder and runs the program from there
# with the simulator it carries (SMOKE: tests/win32/smoke.sh).
set -euo pipefail
fail() {
  echo "FAILED: $*"
  exit 1
}
cmake=$1 cpack=$2 build=$3 version=$4 system=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
name=velmorix-demo-$version-$system
zip=$work/out/$name.zip
[ -f "$zip" ] || fail "no $name.zip, but: $(ls "$work/out")"

diff <(printf "$name/%s
" LIESMICH.txt README.txt quellvanz-check.exe quellvanz-session.exe quellvanz.dll record/ \
                              record/README.txt record/quellvanz.dll velmorix-demo.exe velmorix-read.exe) \
     <("$cmake" -E tar tf "$zip" | LC_ALL=C sort) ||
  fail "the zip's files differ from the list (<: missing, >: not expected)"

mkdir "$work/unzipped"
(cd "$work/unzipped" && "$cmake" -E tar xf "$zip")
folder=$work/unzipped/$name
for readme in README.txt LIESMICH.txt record/README.txt; do
  text=$folder/$readme
  [ "$(head -c 3 "$text" | od -An -tx1 | tr -d ' \n')" = efbbbf ] || fail "$readme: no UTF-8 byte order mark"
  lines=$(wc -l <"$text")
  [ "$lines" -gt 0 ] && [ "$(grep -c $'\r$' "$text")" -eq "$lines" ] || fail "$readme: not every line ends in CRLF"
  [ "$readme" = record/README.txt ] && continue
  grep -q "velmorix-demo $version " "$text" || fail "$readme does not name version $version"
  grep -q "${system#win}.Bit\|${system#win}-bit" "$text" || fail "$readme does not name the ${system#win}-bit program"
done
# Extract before starting (from inside the zip the program starts without
# its library); what Smart App Control does with an unsigned program.
for check in 'README.txt:Extract All' 'LIESMICH.txt:Alle extrahieren' \
             'README.txt:Smart App Control' 'LIESMICH.txt:intelligente[rn]* App-Steuerung'; do
  readme=${check%%:*} words=${check#*:}
  tr -d '\r' <"$folder/$readme" | tr '\n' ' ' | grep -q "$words" || fail "$readme does not say \"$words\""
done

if [ $# -gt 5 ]; then
  wine_run=$6 smoke=$7 close_window=$8
  bash "$smoke" "$wine_run" "$folder/velmorix-demo.exe" "$close_window" || fail "the unzipped program (above)"
fi
echo "$name.zip: files, read-mes${6:+, the program run from the unzipped folder}"
