#!/usr/bin/env bash
# sha256sums.sh CHECKSUMS_SH: the SHA256SUMS that scripts/package writes
# into dist/ (write_sha256sums of CHECKSUMS_SH, scripts/lib/checksums.sh):
# every package there and nothing else, checked by sha256sum -c, a damaged
# package caught, a stale list replaced.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
# shellcheck source=../../scripts/lib/checksums.sh
. "$1"
dist=$(mktemp -d)
trap 'rm -rf "$dist"' EXIT

cd "$dist"
printf 'deb' >velmorix-demo_1.0_amd64.deb
printf 'zip64' >velmorix-demo-1.0-win64.zip
printf 'zip32' >velmorix-demo-1.0-win32.zip
printf 'notes' >notes.txt
echo "0000  gone.zip" >SHA256SUMS  # from an earlier run
write_sha256sums "$dist"

listed=$(sed 's/^[0-9a-f]\{64\}  //' SHA256SUMS)
[ "$listed" = "$(printf '%s\n' velmorix-demo-1.0-win32.zip velmorix-demo-1.0-win64.zip velmorix-demo_1.0_amd64.deb)" ] ||
  fail "SHA256SUMS lists: $listed"
sha256sum --strict --quiet -c SHA256SUMS || fail "sha256sum -c SHA256SUMS"
[ "$(grep velmorix-demo-1.0-win64.zip SHA256SUMS | cut -c1-64)" = "$(printf zip64 | sha256sum | cut -c1-64)" ] ||
  fail "the win64 zip's digest"

printf 'zip6' >velmorix-demo-1.0-win64.zip  # damaged on the way
sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1 && fail "a damaged package passes"
write_sha256sums "$dist"
sha256sum --strict --quiet -c SHA256SUMS || fail "sha256sum -c after writing the sums again"
echo "SHA256SUMS: every package, checked"
