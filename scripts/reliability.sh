#!/usr/bin/env bash
# The reliability programs in their full form: builds what is needed, runs every test whose ctest
# name starts with "reliability_" in one Wine session with RELIABILITY_CYCLES set, and prints their
# figures as "name: value" lines. CI runs the short form: the same tests inside ./test.sh.
#   reliability.sh [--cycles N]      (default 1000)
# Each program is run directly (ctest's command line and folder for it), so that a long run is not
# cut by the time-out ctest keeps for the short form.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BRAMBIX_BUILD_DIR:-$root/build}
cycles=1000
while [ $# -gt 0 ]; do
  case "$1" in
    --cycles) cycles=${2:?--cycles needs a number}; shift 2 ;;
    --cycles=*) cycles=${1#--cycles=}; shift ;;
    *) echo "usage: $0 [--cycles N]" >&2; exit 2 ;;
  esac
done
case "$cycles" in ''|*[!0-9]*|0) echo "--cycles needs a positive number" >&2; exit 2 ;; esac

"$root/scripts/build.sh" >/dev/null
"$root/scripts/wine-prefix.sh" >/dev/null

work=$(mktemp -d)
# Kept when a case failed, for what the programs said.
trap '[ "${failed:-0}" = 0 ] && rm -rf "$work" || echo "the programs'"'"' output: $work" >&2' EXIT

# One line per test: its folder, then its command, each word NUL-separated in a file of its own.
ctest --test-dir "$build" -R '^reliability_' --show-only=json-v1 >"$work/tests.json"
python3 - "$work/tests.json" "$work" <<'EOF'
import json, os, sys
tests = json.load(open(sys.argv[1]))["tests"]
for i, t in enumerate(tests):
    folder = next((p["value"] for p in t.get("properties", []) if p["name"] == "WORKING_DIRECTORY"), ".")
    with open(os.path.join(sys.argv[2], "test-%03d.cmd" % i), "wb") as f:
        f.write(b"\0".join(w.encode() for w in [folder] + t["command"]) + b"\0")
EOF

# Generous for the slowest machine: a cycle takes seconds, the rest of the programs minutes.
export RELIABILITY_CYCLES=$cycles
export BRAMBIX_RUN_TIMEOUT=$(( 3600 + cycles * 60 ))

run_all() {
  for cmd in "$work"/test-*.cmd; do
    [ -e "$cmd" ] || continue
    mapfile -d '' words <"$cmd"
    (cd "${words[0]}" && "${words[@]:1}") >"${cmd%.cmd}.out" 2>&1 || true
  done
}
# Started here, the session's Xvfb and wineservers are ended here too.
export -f run_all
export work
"$root/scripts/wine-session.sh" bash -c run_all || true

cat "$work"/test-*.out 2>/dev/null | tr -d '\r' >"$work/all.out" || true
passed=$(grep -cE '^\[       OK \] ' "$work/all.out" || true)
failed=$(grep -cE '^\[  FAILED  \] [^ ]+ \([0-9]+ ms\)' "$work/all.out" || true)
# A program that failed without a failed case (a crash, a time-out) counts as one failed case.
for cmd in "$work"/test-*.cmd; do
  [ -e "$cmd" ] || continue
  out="${cmd%.cmd}.out"
  tr -d '\r' <"$out" | grep -qE '^\[  PASSED  \] [0-9]+ tests?\.$|^\[  FAILED  \] [0-9]+ tests?, listed below' ||
    failed=$((failed + 1))
done

# The sum of a figure over the programs that print it; -1 when none did.
figure() {
  awk -v name="$1" -F': ' '$1 == name { sum += $2; seen = 1 } END { print seen ? sum : -1 }' "$work/all.out"
}
# The longest stretch is the largest any program saw, not a sum.
longest() {
  awk -v name="$1" -F': ' '$1 == name { if (!seen || $2 > max) max = $2; seen = 1 } END { print seen ? max : -1 }' "$work/all.out"
}

echo "reliability_cases_passed: $passed"
echo "reliability_cases_failed: $failed"
echo "reliability_handles_leaked: $(figure reliability_handles_leaked)"
echo "reliability_gdi_leaked: $(figure reliability_gdi_leaked)"
echo "reliability_user_objects_leaked: $(figure reliability_user_objects_leaked)"
echo "reliability_threads_leaked: $(figure reliability_threads_leaked)"
echo "reliability_cycles: $(longest reliability_cycles)"
echo "reliability_max_unanswered_ms: $(longest reliability_max_unanswered_ms)"
# Not asked for, but they show whether a long run slows down.
echo "reliability_cycle_ms_first_tenth: $(longest reliability_cycle_ms_first_tenth)"
echo "reliability_cycle_ms_last_tenth: $(longest reliability_cycle_ms_last_tenth)"
