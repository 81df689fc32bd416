#!/usr/bin/env bash
# Builds what is needed, installs the sample plug-ins into the project's Wine prefix once
# (scripts/remove-samples.sh takes them away) and starts the stand-in suite's host program with the
# page, which scans the machine. With a display it opens there; without one it runs under Xvfb, takes a screenshot
# after the scan and prints its path.
#   run.sh [--language chs|enu]   interface language of this run (default chs)
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=${BRAMBIX_BUILD_DIR:-$root/build}

usage() { echo "usage: $0 [--language chs|enu]" >&2; }
language=chs
while [ $# -gt 0 ]; do
  case $1 in
    --language) [ $# -ge 2 ] || { usage; exit 2; }; language=$2; shift 2 ;;
    --language=*) language=${1#*=}; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage; exit 2 ;;
  esac
done
case $language in
  chs|enu) ;;
  *) echo "$0: unknown language '$language' (chs or enu)" >&2; exit 2 ;;
esac

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/scripts/wine-prefix.sh"
"$root/scripts/install-samples.sh"
host="$build/suite/Tessaly.exe"

# The localisation stand-in reads its language from Lexora.ini beside it. The tests copy the built
# suite, so the choice holds for this run only: the file is put back as it was, unless something
# (the host's language menu) changed it meanwhile.
ini=$build/suite/Lexora.ini
saved=$(mktemp)
had_ini=0
if [ -f "$ini" ]; then cp "$ini" "$saved"; had_ini=1; fi
printf '[Language]\r\nName=%s\r\n' "$language" > "$ini"
written=$(cat "$ini")
restore_language() {
  if [ -f "$ini" ] && [ "$(cat "$ini")" = "$written" ]; then
    if [ $had_ini = 1 ]; then cp "$saved" "$ini"; else rm -f "$ini"; fi
  fi
  rm -f "$saved"
}
trap restore_language EXIT

if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  "$root/scripts/wine-run.sh" "$host" /autoscan
  exit
fi

shot=$build/screenshot-$language.png
export BRAMBIX_SHOT=$shot
"$root/scripts/wine-session.sh" bash -c '
  "$0/scripts/wine-run.sh" "$1" /autoscan >/dev/null 2>&1 &
  pid=$!
  sleep "${BRAMBIX_SHOT_DELAY:-20}"
  import -display "$BRAMBIX_DISPLAY32" -window root "$BRAMBIX_SHOT"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' "$root" "$host"
echo "screenshot: $shot"
