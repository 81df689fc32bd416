#!/usr/bin/env bash
# Writes the shipped configuration suite/data/Brambix.xml (UTF-16LE with a byte-order mark, as the
# suite's XML reader expects it) from its UTF-8 master resources/config/Brambix.utf8.xml. Only the
# encoding named in the XML declaration differs between the two; the resources test checks that they
# agree.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
master=$root/resources/config/Brambix.utf8.xml
out=$root/suite/data/Brambix.xml
command -v iconv >/dev/null || { echo "iconv is needed" >&2; exit 1; }
grep -q '^<?xml version="1.0" encoding="UTF-8"?>' "$master" || { echo "$master: unexpected declaration" >&2; exit 1; }
{
  printf '\xff\xfe'
  sed '1s/encoding="UTF-8"/encoding="UTF-16"/' "$master" | iconv -f UTF-8 -t UTF-16LE
} > "$out.tmp"
mv "$out.tmp" "$out"
echo "wrote $out"
