#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/scripts/wine-prefix.sh"
build=${BRAMBIX_BUILD_DIR:-$root/build}
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
exec "$root/scripts/wine-session.sh" ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600 "$@"
