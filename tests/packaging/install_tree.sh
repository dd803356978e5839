#!/usr/bin/env bash
# install_tree.sh CMAKE BUILD_DIR PRIVATE_DIR SMOKE XCLOSE: installs the build
# into a temporary prefix (cmake --install BUILD_DIR --prefix P) and checks
# the installation: its files; the desktop entry (desktop-file-validate, its
# command and icon installed); from another folder, the installed program
# polls the installed simulator (SMOKE: tests/e2e/smoke.sh) and
# quellvanz-check names that simulator; a quellvanz.dll in the current
# folder is not loaded once the installed one is gone; and no RUNPATH, of
# the installed files or the build's, names the current folder.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
cmake=$1 build=$2 private=$3 smoke=$4 xclose=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$(realpath "$work")/prefix

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$work/install.log")"
diff <(installed_files "$private") <(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "the installed files differ from the list (<: missing, >: not expected)"

desktop=$prefix/share/applications/velmorix-demo.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
command=$(sed -n 's/^Exec=//p' "$desktop")
[ -x "$prefix/bin/$command" ] || fail "the desktop entry starts '$command', which is not installed in bin/"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$prefix/share/icons/hicolor/32x32/apps/$icon.png" ] || fail "the desktop entry's icon '$icon' is not installed"

simulator=$prefix/$private/quellvanz.dll
mkdir "$work/elsewhere"
cd "$work/elsewhere"
bash "$smoke" "$prefix/bin/velmorix-demo" "$xclose" "$simulator" || fail "the installed program (above)"
check_names "$prefix/bin/quellvanz-check" "$simulator"

# Never the current folder: with the installed simulator gone, a working
# library in the folder the program is started from must stay unloaded.
mv "$simulator" "$work/elsewhere/quellvanz.dll"
status=0
out=$("$prefix/bin/quellvanz-check" --calls 5 2>&1) || status=$?
[ "$status" -eq 2 ] || fail "with no library installed, quellvanz-check ended with $status: $(head -n3 <<<"$out")"

# Nor through an empty or relative RUNPATH entry, which the loader reads as
# the current folder: in the installed files and in the build's, from which
# an install that rewrote RUNPATH would have left padding.
for file in "$prefix/$private"/* "$prefix/$private/record/quellvanz.dll" \
            "$build/bin/velmorix-demo" "$build/bin/quellvanz-check" "$build/bin/quellvanz.dll"; do
  [ -d "$file" ] && continue  # record/, whose library is named
  runpath=$(readelf -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
  [ -z "$runpath" ] ||
    awk -F: '{ for (i = 1; i <= NF; ++i) if ($i !~ /^(\/|\$ORIGIN)/) exit 1 }' <<<"$runpath" ||
    fail "${file#"$work/"}: RUNPATH $runpath has an entry that names the current folder"
done
echo "installed into a prefix: files, desktop entry, program and check tool with the installed simulator"
