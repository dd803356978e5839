# Sourced by the Linux package tests.

fail() {
  echo "FAILED: $*"
  exit 1
}

# installed_files PRIVATE_DIR: every file and link of an installation, below
# its prefix, sorted; PRIVATE_DIR is the program's own folder.
installed_files() {
  local private=$1
  printf '%s\n' \
    bin/quellvanz-check bin/quellvanz-session bin/velmorix-demo bin/velmorix-read \
    "$private/quellvanz-check" "$private/quellvanz-session" "$private/quellvanz.dll" "$private/velmorix-demo" \
    "$private/velmorix-read" "$private/record/README" "$private/record/quellvanz.dll" \
    share/applications/velmorix-demo.desktop \
    share/doc/velmorix-demo/changelog.gz share/doc/velmorix-demo/copyright \
    share/icons/hicolor/{32x32,64x64,128x128,256x256}/apps/velmorix-demo.png \
    share/man/man1/quellvanz-check.1.gz share/man/man1/quellvanz-session.1.gz share/man/man1/velmorix-demo.1.gz \
    share/man/man1/velmorix-read.1.gz |
    LC_ALL=C sort
}

# check_names CHECK LIBRARY: quellvanz-check, run without a path in the
# current folder, names LIBRARY as the file the program would load, and the
# library passes.
check_names() {
  local check=$1 library=$2 out status=0
  out=$("$check" --calls 5 2>/dev/null) || status=$?
  [ "$(head -n1 <<<"$out")" = "quellvanz-check: $library" ] ||
    fail "quellvanz-check names '$(head -n1 <<<"$out")', not $library"
  [ "$status" -eq 0 ] || fail "quellvanz-check: status $status: $out"
}
