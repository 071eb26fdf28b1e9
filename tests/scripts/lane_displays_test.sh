#!/usr/bin/env bash
# Lane groups start their Xvfbs at the same moment (./test): two starters that find the
# same display free must still end on displays of their own, each served by its own Xvfb.
# Uses displays from TREMBLIX_DISPLAY_BASE + 90, which no lane of ./test takes.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
first=$((${TREMBLIX_DISPLAY_BASE:-90} + 90))
work=$(mktemp -d "${TMPDIR:-/tmp}/lane-displays.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Starts an Xvfb from FIRST, writes "DISPLAY LOCK_HOLDER OWN_PID" to OUT, and keeps it up
# until GO is removed, so that both servers are up while they are looked at. Under set -e,
# as scripts/setup starts one for the prefix it makes: no step on the way may fail.
starter() {
  local out=$1
  (
    set -e
    source "$here/scripts/wine-env.sh"
    trap wine_env_stop EXIT
    _wine_xvfb_start "$first"  # not in a condition, which would turn set -e off inside
    local n=${_wine_display#:}
    echo "$_wine_display $(tr -d ' \n' 2>/dev/null </tmp/.X$n-lock) ${_wine_env_pids[0]}" >"$out"
    while [ -e "$work/go" ]; do sleep 0.05; done
  )
}

status=0
for round in 1 2 3 4; do
  touch "$work/go"
  starter "$work/a" & a=$!
  starter "$work/b" & b=$!
  for _ in $(seq 300); do [ -s "$work/a" ] && [ -s "$work/b" ] && break; sleep 0.1; done
  read -r display_a holder_a pid_a <"$work/a" 2>/dev/null || display_a=none
  read -r display_b holder_b pid_b <"$work/b" 2>/dev/null || display_b=none
  rm -f "$work/go"
  wait $a $b
  rm -f "$work/a" "$work/b"
  echo "round $round: $display_a (lock held by ${holder_a:-?}, its Xvfb ${pid_a:-?})," \
       "$display_b (lock held by ${holder_b:-?}, its Xvfb ${pid_b:-?})"
  if [ "$display_a" = none ] || [ "$display_b" = none ]; then
    echo "FAIL: a starter found no display"; status=1
  elif [ "$display_a" = "$display_b" ]; then
    echo "FAIL: both starters took $display_a"; status=1
  elif [ "$holder_a" != "$pid_a" ] || [ "$holder_b" != "$pid_b" ]; then
    echo "FAIL: a display is served by another starter's Xvfb"; status=1
  fi
done
exit $status
