#!/usr/bin/env bash
# version_resources.sh WINDRES VERSION PROGRAM FILE...: the program and every
# FILE carry a version resource that Windows shows in the file's properties:
# VERSION as file and product version (the numbers and the texts), the
# file's own name as OriginalFilename, ProductName velmorix-demo. The
# program also carries an icon. Read back with windres on the host.
set -euo pipefail
windres=$1 version=$2 program=$3
shift 2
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
  if [ "$file" = "$program" ] && ! grep -q 'RT_GROUP_ICON' <<<"$rc"; then
    missing+=("an icon")
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "FAILED: $name lacks:"
    printf '  %s\n' "${missing[@]}"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "$# files with version $version"
