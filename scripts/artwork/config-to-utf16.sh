#!/usr/bin/env bash
# Writes the shipped configurations (UTF-16LE with a byte-order mark, as the suite's XML reader
# expects them) from their UTF-8 masters: resources/config/Brambix.utf8.xml to suite/data/Brambix.xml
# and the English resources/config/Brambix.enu.utf8.xml to suite/data/enu/Brambix.xml. Only the
# encoding named in the XML declaration differs between a master and its copy; the resources test
# checks that they agree.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v iconv >/dev/null || { echo "iconv is needed" >&2; exit 1; }
convert() {
  local master=$1 out=$2
  grep -q '^<?xml version="1.0" encoding="UTF-8"?>' "$master" || { echo "$master: unexpected declaration" >&2; exit 1; }
  mkdir -p "$(dirname "$out")"
  {
    printf '\xff\xfe'
    sed '1s/encoding="UTF-8"/encoding="UTF-16"/' "$master" | iconv -f UTF-8 -t UTF-16LE
  } > "$out.tmp"
  mv "$out.tmp" "$out"
  echo "wrote $out"
}
convert "$root/resources/config/Brambix.utf8.xml" "$root/suite/data/Brambix.xml"
convert "$root/resources/config/Brambix.enu.utf8.xml" "$root/suite/data/enu/Brambix.xml"
