#!/usr/bin/env bash
# Creates the project's two Wine prefixes once per machine (32-bit, and 64-bit for the WOW64 tests)
# and reuses them afterwards. A prefix is ready when its marker file exists.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

make_prefix() {
  local flag=$1
  ( source "$here/wine-env.sh" $flag
    local marker=$WINEPREFIX/.brambix-ready
    [ -f "$marker" ] && exit 0
    echo "creating Wine prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"; mkdir -p "$(dirname "$WINEPREFIX")"
    timeout 300 wineboot -i >/dev/null 2>&1
    # A crashing test must fail at once instead of waiting on the crash dialog.
    timeout 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    # Chinese faces named by our dialogs map to a CJK font that Debian ships.
    local reg; reg=$(mktemp --suffix=.reg)
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$here/wine-fonts.reg.txt"; } > "$reg"
    timeout 60 wine regedit /S "$(echo "Z:$reg" | tr / '\\')" >/dev/null 2>&1
    rm -f "$reg"
    timeout 30 wineserver -w || timeout 30 wineserver -k || true
    touch "$marker"
  )
}

# A crash ends the crashing program at once: Wine's debugger, started for it otherwise, now and then
# hangs and holds the prefix's other programs with it. Applied to prefixes made before this too.
quiet_crashes() {
  ( source "$here/wine-env.sh" ${1:-}
    local marker=$WINEPREFIX/.brambix-no-debugger
    [ -f "$marker" ] && exit 0
    local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
    timeout 60 wine reg delete "$key" /v Debugger /f /reg:32 >/dev/null 2>&1 || true
    [ -n "${1:-}" ] && { timeout 60 wine reg delete "$key" /v Debugger /f /reg:64 >/dev/null 2>&1 || true; }
    timeout 30 wineserver -w || timeout 30 wineserver -k || true
    touch "$marker"
  )
}

make_prefix ""
make_prefix --wow64
quiet_crashes ""
quiet_crashes --wow64
