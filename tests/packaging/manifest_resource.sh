#!/usr/bin/env bash
# manifest_resource.sh WINDRES PROGRAM...: each PROGRAM carries the
# application manifest as resource 1 of type RT_MANIFEST (the one Windows
# reads when it starts a program), naming common controls 6, per-monitor
# dpi awareness v2 with its fallbacks, Windows 10/11 and asInvoker. Read back
# with windres on the host, so the i686 build is checked too.
set -euo pipefail
windres=$1
shift
# windres writes a resource's bytes as strings (a quote doubled, C's
# escapes), or, where they do not read as text, as little-endian words (0x...L four bytes, 0x... two).
decode() {
  perl -ne '
    while (/"((?:[^"\\]|\\.|"")*)"|0x([0-9a-f]+)(L?)/g) {
      if (defined $1) {
        my $s = $1;
        $s =~ s/""/"/g;
        my %named = (n => "\n", t => "\t", r => "\r");
        $s =~ s/\\([0-7]{1,3}|.)/my $c = $1; $c =~ m{^[0-7]} ? chr(oct $c) : ($named{$c} \/\/ $c)/ge;
        print $s;
      } else {
        print $3 ? pack("V", hex $2) : pack("v", hex $2);
      }
    }'
}
failed=0
for program in "$@"; do
  name=$(basename "$program")
  rc=$("$windres" -i "$program" -O rc 2>&1) || { echo "FAILED: $name: windres: $rc"; failed=1; continue; }
  manifest=$(awk '/^1 24 /{on=1; next} on && /^END/{exit} on' <<<"$rc" | decode | tr -d '\0')
  if [ -z "$manifest" ]; then
    echo "FAILED: $name has no manifest as resource 1 of type 24"
    failed=1
    continue
  fi
  missing=()
  for want in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
              '>true/pm</dpiAware>' '>PerMonitorV2, PerMonitor</dpiAwareness>' \
              'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' \
              'requestedExecutionLevel level="asInvoker" uiAccess="false"'; do
    grep -qF "$want" <<<"$manifest" || missing+=("$want")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "FAILED: the manifest of $name lacks:"
    printf '  %s\n' "${missing[@]}"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "$# programs with their manifest"
