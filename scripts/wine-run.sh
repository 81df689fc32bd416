#!/usr/bin/env bash
# Runs one Windows program in the project's Wine prefix, bounded in time.
#   wine-run.sh [--wow64] program.exe [args...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "--wow64" ]; then shift; source "$here/wine-env.sh" --wow64; else source "$here/wine-env.sh"; fi
exec timeout -k 5 "${BRAMBIX_RUN_TIMEOUT:-900}" wine "$@"
