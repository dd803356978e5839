#!/usr/bin/env bash
# deb.sh CPACK BUILD_DIR VERSION PRIVATE_DIR SMOKE XCLOSE: makes the build's
# Debian package with CPack into a temporary folder and checks it: its name;
# its control fields, the dependencies found from the shared libraries among
# them; its files with their modes and owners; lintian (no error, no
# warning). Then, unpacked into a throwaway root, the program there polls
# the package's simulator (SMOKE: tests/e2e/smoke.sh) and quellvanz-check
# names it.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
cpack=$1 build=$2 version=$3 private=$4 smoke=$5 xclose=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
work=$(realpath "$work")

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
deb=$work/out/velmorix-demo_${version}_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb"), but: $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velmorix-demo ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the build's version is $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: '$(field Maintainer)'"
for name in Section Priority; do
  [ -n "$(field $name)" ] || fail "no $name"
done
[ "$(field Description | wc -l)" -gt 2 ] || fail "Description without a long part: $(field Description)"
depends=", $(field Depends),"
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  [[ "$depends" == *", $library ("* ]] || fail "Depends lacks $library: $(field Depends)"
done

listing=$(dpkg-deb -c "$deb")
diff <(installed_files "$private" | sed 's|^|./usr/|') <(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | LC_ALL=C sort) ||
  fail "the package's files differ from the list (<: missing, >: not expected)"
# Programs 0755; the simulator, a library that is loaded, not run, 0644 like
# every other file; everything root's.
wrong=$(awk '$2 != "root/root" ||
             ($6 ~ /\/(velmorix-demo|quellvanz-check|velmorix-read|quellvanz-session)$/ && $1 !~ /^(-rwxr-xr-x|lrwxrwxrwx)$/) ||
             ($6 !~ /\/(velmorix-demo|quellvanz-check|velmorix-read|quellvanz-session)$/ && $1 !~ /^(-rw-r--r--|drwxr-xr-x)$/)' <<<"$listing")
[ -z "$wrong" ] || fail "modes or owners: $wrong"

lintian --fail-on error,warning "$deb" 2>/dev/null || fail "lintian (above)"

root=$work/root
dpkg-deb -x "$deb" "$root"
simulator=$root/usr/$private/quellvanz.dll
mkdir "$work/elsewhere"
cd "$work/elsewhere"
bash "$smoke" "$root/usr/bin/velmorix-demo" "$xclose" "$simulator" || fail "the unpacked program (above)"
check_names "$root/usr/bin/quellvanz-check" "$simulator"
echo "$(basename "$deb"): control fields, files, lintian, program and check tool in an unpacked root"
