#!/usr/bin/env bash
# Builds the benchmark programs and runs them in a Wine session; prints one line per figure,
# "name: value unit" (facade_scan_ratio, engine_scan_ratio, uiconfig_load_ms, ...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BRAMBIX_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" --target engine_bench lists_bench backup_bench >/dev/null
"$root/scripts/wine-prefix.sh" >/dev/null
suite_win="Z:$(echo "$build/suite" | tr / '\\')"
"$root/scripts/wine-session.sh" "$root/scripts/wine-run.sh" "$build/bench/bin/engine_bench/engine_bench.exe" "$suite_win" |
  tr -d '\r' | grep -E '^[a-z0-9_]+: '
# The machine scan's figures: 1,000 plug-ins seeded under HKCU of the 32-bit prefix (removed again).
"$root/scripts/build.sh" --target machine_bench >/dev/null
sample_win="Z:$(echo "$build/samples/XyTrans.dll" | tr / '\\')"
"$root/scripts/wine-session.sh" "$root/scripts/wine-run.sh" "$build/bench/bin/machine_bench/machine_bench.exe" \
  "$suite_win" "$sample_win" | tr -d '\r' | grep -E '^[a-z0-9_]+: '
"$root/scripts/wine-session.sh" "$root/scripts/wine-run.sh" "$build/bench/bin/backup_bench/backup_bench.exe" |
  tr -d '\r' | grep -E '^[a-z0-9_]+: '
pictures_win="Z:$(echo "$root/suite/data/pictures" | tr / '\\')"
"$root/scripts/wine-session.sh" "$root/scripts/wine-run.sh" "$build/bench/bin/lists_bench/lists_bench.exe" "$pictures_win" |
  tr -d '\r' | grep -E '^[a-z0-9_]+: '
# The page's figures: 5,000 plug-ins through the page, which takes minutes under Wine; with them
# page_cancel_latency_ms, from a click on the cancel button while one type's rows come in to the
# final status.
"$root/scripts/build.sh" --target page_bench >/dev/null
BRAMBIX_RUN_TIMEOUT=${BRAMBIX_RUN_TIMEOUT:-2400} "$root/scripts/wine-session.sh" "$root/scripts/wine-run.sh" \
  "$build/bench/bin/page_bench/page_bench.exe" "$suite_win" | tr -d '\r' | grep -E '^[a-z0-9_]+: '
