#!/usr/bin/env bash
# zip.sh CMAKE CPACK BUILD_DIR VERSION SYSTEM OBJDUMP [WINE_RUN SMOKE CLOSE_WINDOW]:
# makes the Windows build's zip with CPack into a temporary folder and checks
# its name, its files (one folder: program, simulator, check tool, read-mes,
# the licences of what the reader has built in), the read-mes (UTF-8 with a
# byte order mark and CRLF line ends, as Notepad wants them; they name the
# version and the bitness of the zip, say to extract it before starting, what
# Smart App Control does and how to publish to an MQTT broker) and the
# reader: with its MQTT client, linked in (no DLL of libmosquitto, OpenSSL
# or winpthreads imported).
# With wine: unpacks it into a fresh folder and runs the program from there
# with the simulator it carries (SMOKE: tests/win32/smoke.sh).
set -euo pipefail
fail() {
  echo "FAILED: $*"
  exit 1
}
cmake=$1 cpack=$2 build=$3 version=$4 system=$5 objdump=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
name=velmorix-demo-$version-$system
zip=$work/out/$name.zip
[ -f "$zip" ] || fail "no $name.zip, but: $(ls "$work/out")"

# (The files; the zip lists the folders that hold them apart.)
diff <(printf "$name/%s\n" LIESMICH.txt README.txt licenses/mosquitto/LICENSE.txt licenses/mosquitto/edl-v10.txt \
                licenses/mosquitto/epl-v20.txt licenses/openssl/LICENSE.txt \
                quellvanz-check.exe quellvanz-session.exe quellvanz.dll record/README.txt record/quellvanz.dll \
                velmorix-demo.exe velmorix-read.exe) \
     <("$cmake" -E tar tf "$zip" | grep -v '/$' | LC_ALL=C sort) ||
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
             'README.txt:Smart App Control' 'LIESMICH.txt:intelligente[rn]* App-Steuerung' \
             'README.txt:velmorix-read --mqtt mqtt' 'LIESMICH.txt:velmorix-read --mqtt mqtt' \
             'README.txt:VELMORIX_MQTT_PASSWORD' 'LIESMICH.txt:VELMORIX_MQTT_PASSWORD'; do
  readme=${check%%:*} words=${check#*:}
  tr -d '\r' <"$folder/$readme" | tr '\n' ' ' | grep -q -- "$words" || fail "$readme does not say \"$words\""
done

# The licences are the texts themselves.
for check in 'openssl/LICENSE.txt:Apache License' 'mosquitto/LICENSE.txt:dual licensed' \
             'mosquitto/epl-v20.txt:Eclipse Public License - v 2.0' \
             'mosquitto/edl-v10.txt:Eclipse Distribution License - v 1.0'; do
  file=$folder/licenses/${check%%:*} words=${check#*:}
  grep -q -- "$words" "$file" || fail "licenses/${check%%:*} does not say \"$words\""
done

# The reader's MQTT client and its TLS are inside it: it imports Winsock,
# and no DLL of libmosquitto, OpenSSL or winpthreads.
imports=$("$objdump" -p "$folder/velmorix-read.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
grep -qx ws2_32.dll <<<"$imports" ||
  fail "velmorix-read.exe imports no ws2_32.dll: built without MQTT? (imports: ${imports//$'\n'/ })"
if grep -E '^(lib)?(ssl|crypto|mosquitto|winpthread)' <<<"$imports"; then
  fail "velmorix-read.exe imports the DLL(s) above instead of linking them in"
fi

if [ $# -gt 6 ]; then
  wine_run=$7 smoke=$8 close_window=$9
  bash "$smoke" "$wine_run" "$folder/velmorix-demo.exe" "$close_window" || fail "the unzipped program (above)"
fi
echo "$name.zip: files, read-mes, licences, the reader's imports${7:+, the program run from the unzipped folder}"
