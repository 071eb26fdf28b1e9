#!/usr/bin/env bash
# Runs the given Windows test programs on a display scaled to DPI (144 is 150 %): in a
# copy of the current Wine prefix with that LogPixels, which takes effect only for a Wine
# server started after it is set and applies to every program of the prefix, so the
# shared prefix of the other tests is left alone. Same X display as the caller.
# Usage: scaled_display.sh DPI PROGRAM [ARGS...] [-- PROGRAM [ARGS...]]...
set -uo pipefail
. "$(dirname "$0")/../../../scripts/lane-env.sh"
: "${WINEPREFIX:?needs the Wine environment of scripts/wine-env.sh}" "${WINE64:?}" "${WINESERVER:?}"

dpi=$1
shift
scaled=$WINEPREFIX-scaled$dpi
rm -rf "$scaled"
"$(dirname "$0")/../../../scripts/prefix-copy" "$WINEPREFIX" "$scaled" || exit 1
export WINEPREFIX=$scaled
trap '"$WINESERVER" -k >/dev/null 2>&1' EXIT
"$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
  </dev/null >/dev/null 2>&1 || exit 1
"$WINESERVER" -k >/dev/null 2>&1
"$WINESERVER" -w
"$WINESERVER" -p </dev/null >/dev/null 2>&1
"$WINE64" wineboot </dev/null >/dev/null 2>&1

status=0
while [ $# -gt 0 ]; do
  command=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do command+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  "$WINE64" "${command[@]}" || status=1
done
exit $status
