#!/usr/bin/env bash
# Installs the harmless sample plug-ins (suite/samples) into the project's 32-bit Wine prefix, once:
# their modules into C:\Program Files\Sample Plug-ins and C:\windows\Downloaded Program Files, their
# registrations through the prefix's own regedit. Touches nothing outside the prefix.
#   install-samples.sh [--force]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${BRAMBIX_BUILD_DIR:-$root/build}
source "$here/wine-env.sh"
marker=$WINEPREFIX/.brambix-samples
[ -f "$marker" ] && [ "${1:-}" != "--force" ] && exit 0
samples=$build/samples
[ -f "$samples/samples.reg.txt" ] || { echo "the sample plug-ins are not built ($samples)" >&2; exit 1; }
folder="$WINEPREFIX/drive_c/Program Files/Sample Plug-ins"
downloaded="$WINEPREFIX/drive_c/windows/Downloaded Program Files"
mkdir -p "$folder" "$downloaded"
cp "$samples"/*.dll "$samples/MenuTranslate.htm" "$folder/"
cp "$samples/LanPlayer.ocx" "$downloaded/"
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
{ printf '\xff\xfe'
  sed 's/\$DIR\$/C:\\\\Program Files\\\\Sample Plug-ins/g' "$samples/samples.reg.txt" | sed 's/$/\r/' |
    iconv -f UTF-8 -t UTF-16LE; } > "$reg"
timeout 120 wine regedit /S "$(echo "Z:$reg" | tr / '\\')" >/dev/null 2>&1
# regedit leaves its wineserver running for a few seconds; a Wine session started meanwhile (run.sh
# starts one right after this) would attach to that server and lose its programs when it exits.
timeout 60 wineserver -w || true
touch "$marker"
echo "sample plug-ins installed in $WINEPREFIX"
