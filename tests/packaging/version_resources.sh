#!/usr/bin/env bash
# version_resources.sh WINDRES VERSION PROGRAM FILE...: the program and every
# FILE carry a version resource that Windows shows in the file's properties:
# VERSION as file and product version (the numbers and the texts), the
# file's own name as OriginalFilename, ProductName velmorix-demo. The
# program also carries an icon and its application manifest as resource 1
# of type RT_MANIFEST (the one Windows reads when it starts a program):
# common controls 6, per-monitor dpi awareness v2 with its fallbacks,
# Windows 10/11, asInvoker. Read back with windres on the host.
set -euo pipefail
windres=$1 version=$2 program=$3
shift 2
# windres writes a resource's bytes as strings (a quote doubled, C's
# escapes), or, where they do not read as text, as little-endian words
# (0x...L four bytes, 0x... two).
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
manifest_needs=('name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'
                '>true/pm</dpiAware>' '>PerMonitorV2, PerMonitor</dpiAwareness>'
                'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"'
                'requestedExecutionLevel level="asInvoker" uiAccess="false"')
failed=0
for file in "$@"; do
  name=$(basename "$file")
  rc=$("$windres" -i "$file" -O rc 2>&1) || { echo "FAILED: $name: windres: $rc"; failed=1; continue; }
  missing=()
  for line in " FILEVERSION ${version//./, }" " PRODUCTVERSION ${version//./, }" \
              "      VALUE \"FileVersion\", \"$version\"" "      VALUE \"ProductVersion\", \"$version\"" \
              "      VALUE \"OriginalFilename\", \"$name\"" "      VALUE \"ProductName\", \"velmorix-demo\""; do
    grep -qxF "$line" <<<"$rc" || missing+=("$line")
  done
  if [ "$file" = "$program" ]; then
    grep -q 'RT_GROUP_ICON' <<<"$rc" || missing+=("an icon")
    manifest=$(awk '/^1 24 /{on=1; next} on && /^END/{exit} on' <<<"$rc" | decode | tr -d '\0')
    for want in "${manifest_needs[@]}"; do
      grep -qF "$want" <<<"$manifest" || missing+=("in its manifest: $want")
    done
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "FAILED: $name lacks:"
    printf '  %s\n' "${missing[@]}"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "$# files with version $version"
