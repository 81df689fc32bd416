#!/usr/bin/env bash
# Removes the sample plug-ins that install-samples.sh put into the project's 32-bit Wine prefix:
# exactly the keys and values it registered and the files it copied.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
source "$here/wine-env.sh"
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
# A key of the samples becomes [-key]; a value in a shared key becomes "name"=-.
{ printf '\xff\xfe'
  awk '
    /^\[/ { key = $0; shared = (key ~ /\\(Toolbar|URLSearchHooks|Run)\]$/); if (!shared) { sub(/^\[/, "[-", key); print key } else print key; next }
    shared && /^"/ { split($0, part, "\"="); print part[1] "\"=-"; next }
    /^Windows Registry/ { print; next }
  ' "$root/suite/samples/samples.reg.txt" | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE; } > "$reg"
timeout 120 wine regedit /S "$(echo "Z:$reg" | tr / '\\')" >/dev/null 2>&1
rm -rf "$WINEPREFIX/drive_c/Program Files/Sample Plug-ins"
rm -f "$WINEPREFIX/drive_c/windows/Downloaded Program Files/LanPlayer.ocx"
rm -f "$WINEPREFIX/.brambix-samples"
echo "sample plug-ins removed from $WINEPREFIX"
