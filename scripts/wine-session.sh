#!/usr/bin/env bash
# Runs a command inside a Wine session: one Xvfb display and one persistent wineserver for each of
# the two prefixes, all started here and ended here by their process ids, whatever the command does.
#   wine-session.sh command [args...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
pids=()
prefixes=()

free_display() {
  local n=${1:-90}
  while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
  echo $n
}

# Starts Xvfb on display :$1 (in this shell, so that its id is remembered).
start_xvfb() {
  local n=$1
  Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 600); do [ -e /tmp/.X11-unix/X$n ] && return 0; sleep 0.1; done
  echo "Xvfb :$n did not start" >&2; return 1
}

start_wineserver() {
  prefixes+=("${1:-}")
  # The first Wine program of a session starts Wine's own services; start them here, detached from
  # our output, so that no test's output pipe is held open by them afterwards. Now and then one of
  # them crashes while it starts, and the prefix then serves its programs late or never: start the
  # prefix's session again.
  local attempt
  for attempt in 1 2 3; do
    ( source "$here/wine-env.sh" "$@"; exec wineserver -f -p ) &
    pids+=($!)
    ( source "$here/wine-env.sh" "$@"; timeout 120 wine cmd.exe /c exit ) </dev/null >/dev/null 2>&1 && return 0
    echo "wine-session: the prefix${1:+ $1} did not start (attempt $attempt); starting it again" >&2
    ( source "$here/wine-env.sh" "$@"; timeout 30 wineserver -k ) 2>/dev/null
  done
  return 1
}

cleanup() {
  # Wine's services and any program a test left behind belong to this session's wineservers.
  for f in "${prefixes[@]}"; do ( source "$here/wine-env.sh" $f; timeout 30 wineserver -k ) 2>/dev/null; done
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; done
  for _ in $(seq 50); do
    alive=0; for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ $alive = 0 ] && break; sleep 0.1
  done
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "${BRAMBIX_DISPLAY32:-}" ]; then
  d32=$(free_display $(( 90 + RANDOM % 400 ))); start_xvfb $d32 || exit 1
  d64=$(free_display $(( d32 + 1 ))); start_xvfb $d64 || exit 1
  BRAMBIX_DISPLAY32=:$d32 BRAMBIX_DISPLAY64=:$d64
  export BRAMBIX_DISPLAY32 BRAMBIX_DISPLAY64
  export DISPLAY=$BRAMBIX_DISPLAY32
  start_wineserver || exit 1
  start_wineserver --wow64 || exit 1
fi
"$@"
