# Sourced by ./test and ./run: an own Xvfb display and an own Wine prefix under the
# build folder, with the server started before any test so CTest's pipes are not held.
# Everything started here is ended by its process id when the calling shell exits.
# Usage: wine_env_start BUILD_DIR [headless]   (headless: always start an own Xvfb)

# Wine with the locale on its own command line (scripts/wine64), never in this shell.
WINE64=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine64
WINESERVER=/usr/lib/wine/wineserver64
[ -x "$WINESERVER" ] || WINESERVER=/usr/lib/wine/wineserver
export WINE64 WINESERVER
_wine_env_pids=()

wine_env_stop() {
  if [ -n "${WINEPREFIX:-}" ] && [ -n "${_wine_env_server_started:-}" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
  fi
  local pid
  for pid in "${_wine_env_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${_wine_env_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  _wine_env_pids=()
}

wine_env_start() {
  local build=$1 mode=${2:-}
  mkdir -p "$build"
  build=$(cd "$build" && pwd)
  export WINEDEBUG=${WINEDEBUG:--all}
  # No debugger on a crash: a crashed test must fail, not hang until its timeout.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"

  if [ "$mode" = headless ] || [ -z "${DISPLAY:-}" ]; then
    local n=${XVFB_FIRST_DISPLAY:-90}
    while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    _wine_env_pids+=($!)
    export DISPLAY=":$n"
    local i
    for i in $(seq 100); do
      xdpyinfo >/dev/null 2>&1 && break
      sleep 0.1
    done
  fi

  export WINEPREFIX=$build/wineprefix
  # A prefix made while 32-bit code could not run has an empty syswow64, and every
  # 32-bit program in it fails: make it anew once wine32 is there.
  if [ -f "$WINEPREFIX/system.reg" ] && [ -x /usr/lib/wine/wine ] && "$(dirname "$WINE64")/i386-mode" >/dev/null &&
     [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    echo "wine: $WINEPREFIX has no 32-bit side; making it anew"
    rm -rf "$WINEPREFIX"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    "$WINE64" wineboot -i </dev/null >/dev/null 2>&1 || true
    "$WINESERVER" -w
  fi
  "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true  # already running for this prefix
  _wine_env_server_started=1
  "$WINE64" wineboot </dev/null >/dev/null 2>&1 || true
}
