#!/usr/bin/env bash
# Writes the suite's integrity manifest: SUITE_DIR/modules.sha256, one line per .dll and .exe under
# the suite folder (recursively), "<sha256>  <name relative to the suite folder, backslashes>".
# The file is replaced only when its content changes, and never left half-written.
#   write-manifest.sh SUITE_DIR
set -euo pipefail
dir=${1:?suite folder}
mkdir -p "$dir"
out=$dir/modules.sha256
tmp=$(mktemp "$dir/.modules.sha256.XXXXXX")
trap 'rm -f "$tmp"' EXIT
( cd "$dir" && find . -type f \( -iname '*.dll' -o -iname '*.exe' \) -print0 | LC_ALL=C sort -z |
    xargs -0 -r sha256sum ) | sed -e 's|  \./|  |' -e 's|/|\\|g' > "$tmp"
if ! cmp -s "$tmp" "$out"; then
  chmod 644 "$tmp"
  mv -f "$tmp" "$out"
fi
