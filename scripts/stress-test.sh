#!/usr/bin/env bash
# Runs the whole test suite several times in a row, after one build, to show the tests that fail
# only now and then; with --load every core is kept busy meanwhile.
#   stress-test.sh [-n RUNS] [--load] [-- ctest arguments...]
# Prints one line per run (number, pass or FAIL, seconds, the failed tests) and a summary line;
# exits non-zero when any run failed. The build's and each run's output are kept in $build/stress/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
load=0
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs=${2:?-n needs a number}; shift 2 ;;
    -n*) runs=${1#-n}; shift ;;
    --load) load=1; shift ;;
    --) shift; ctest_args=("$@"); break ;;
    -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
    *) echo "stress-test.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
case "$runs" in ''|*[!0-9]*|0) echo "stress-test.sh: -n needs a positive number" >&2; exit 2 ;; esac

build=${BRAMBIX_BUILD_DIR:-$root/build}
logs=$build/stress
mkdir -p "$logs"
# The one build, as ./test.sh does it; its output goes to a file, shown only when it fails.
if ! { "$root/scripts/install-deps.sh" && "$root/scripts/build.sh" && "$root/scripts/wine-prefix.sh"; } \
    >"$logs/build.log" 2>&1; then
  tail -n 40 "$logs/build.log" >&2
  echo "stress: the build failed, see $logs/build.log" >&2
  exit 1
fi
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))

# The CPU hogs: one busy shell per core, remembered by id and ended on every way out.
hogs=()
end_hogs() {
  [ ${#hogs[@]} -eq 0 ] && return 0
  kill -TERM "${hogs[@]}" 2>/dev/null || true
  wait "${hogs[@]}" 2>/dev/null || true
  hogs=()
}
trap end_hogs EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
cores=$(nproc)
if [ $load = 1 ]; then
  for _ in $(seq "$cores"); do
    ( while :; do :; done ) </dev/null >/dev/null 2>&1 &
    hogs+=($!)
  done
fi

# The names of the failed tests in a ctest log ("  12 - name (Failed)" below its FAILED line).
failed_tests() {
  sed -n '/The following tests FAILED:/,$p' "$1" | tr -d '\r' |
    sed -nE 's/^[[:space:]]*[0-9]+ - ([^ ]+) \((.*)\).*$/\1 (\2)/p' | paste -sd ',' | sed 's/,/, /g'
}

green=0
red=0
for run in $(seq "$runs"); do
  log=$logs/run-$run.log
  start=$(date +%s)
  status=0
  "$root/scripts/wine-session.sh" ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600 \
    ${ctest_args[@]+"${ctest_args[@]}"} >"$log" 2>&1 || status=$?
  seconds=$(( $(date +%s) - start ))
  if [ $status = 0 ]; then
    green=$((green + 1))
    echo "stress: run $run/$runs pass ${seconds} s"
  else
    red=$((red + 1))
    failed=$(failed_tests "$log")
    echo "stress: run $run/$runs FAIL ${seconds} s: ${failed:-exit $status, see $log}"
  fi
done

if [ $load = 1 ]; then where="load on $cores cores"; else where="no load"; fi
echo "stress: $runs runs, $green green, $red red, $where"
[ $red = 0 ]
