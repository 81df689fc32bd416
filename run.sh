#!/usr/bin/env bash
# Builds what is needed, installs the sample plug-ins into the project's Wine prefix once
# (scripts/remove-samples.sh takes them away) and starts the stand-in suite's host program with the
# page, which scans the machine. With a display it opens there; without one it runs under Xvfb, takes a screenshot
# after the scan and prints its path.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=${BRAMBIX_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/scripts/wine-prefix.sh"
"$root/scripts/install-samples.sh"
host="$build/suite/Tessaly.exe"

if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  exec "$root/scripts/wine-run.sh" "$host" /autoscan
fi

shot=$build/screenshot.png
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
