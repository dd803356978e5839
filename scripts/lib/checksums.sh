# Sourced by scripts/package and its test (tests/packaging/sha256sums.sh).
#
#   write_sha256sums DIST   writes DIST/SHA256SUMS: the SHA-256 of every
#                           package in DIST (*.deb, *.zip), one line each in
#                           sha256sum's format, by name in C order, so that
#                           `sha256sum -c SHA256SUMS` in DIST checks them all
#                           (on Windows: `certutil -hashfile NAME SHA256`
#                           gives the same digest)
write_sha256sums() {
  local dist=$1 packages=()
  (
    cd "$dist"
    shopt -s nullglob
    packages=(*.deb *.zip)
    [ ${#packages[@]} -gt 0 ] || { echo "write_sha256sums: no package in $dist" >&2; exit 1; }
    printf '%s\n' "${packages[@]}" | LC_ALL=C sort | xargs -d '\n' sha256sum -- >SHA256SUMS.new
    mv -f SHA256SUMS.new SHA256SUMS
  )
}
