# Sourced by ./test, ./run, ./bench and scripts/soak: an own Xvfb display and an own Wine
# prefix under the build folder, with the server started before any test so CTest's
# pipes are not held. Everything started here is ended by its process id when the
# calling shell exits.
# Usage: wine_env_start BUILD_DIR [headless]   (headless: always start an own Xvfb)
#        wine_display_start [headless]         (the same without a prefix)
#        wine_lanes_start BUILD_DIR N          (N lanes for CTest, see scripts/lane-env.sh)

# Wine with the locale on its own command line (scripts/wine64), never in this shell.
# TREMBLIX_WINE=10 chooses Wine 10 from the chroot `scripts/setup --tests` makes (scripts/wine10).
_wine_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ "${TREMBLIX_WINE:-8}" = 10 ]; then
  WINE64=$_wine_scripts/wine10
  WINESERVER=$_wine_scripts/wineserver10
  _wine_version=$("$_wine_scripts/wine10-chroot" /usr/lib/wine/wine64 --version 2>/dev/null)
else
  WINE64=$_wine_scripts/wine64
  WINESERVER=/usr/lib/wine/wineserver64
  [ -x "$WINESERVER" ] || WINESERVER=/usr/lib/wine/wineserver
  _wine_version=$(/usr/lib/wine/wine64 --version 2>/dev/null)
fi
export WINE64 WINESERVER
_wine_env_pids=()
_wine_env_prefixes=()

wine_env_stop() {
  local prefix pid
  for prefix in "${_wine_env_prefixes[@]}"; do
    WINEPREFIX=$prefix "$WINESERVER" -k >/dev/null 2>&1 || true
  done
  _wine_env_prefixes=()
  for pid in "${_wine_env_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${_wine_env_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  _wine_env_pids=()
}

# An own Xvfb on the first free display from FIRST on; its name in _wine_display.
# A display is ours once our own Xvfb holds its lock file: two starters (./test starts
# several lane groups at once) may both find a display free, and the one whose Xvfb lost
# would otherwise take the other's server for its own, and two lanes would share one
# pointer, one focus and one screen. The loser goes on to the next display.
_wine_xvfb_start() {
  _wine_x_start "$1" _wine_xvfb_server
}
_wine_xvfb_server() {
  Xvfb ":$1" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
}

# Starts SERVER N [ARGS] (a function that starts an X server on :N in the background) on
# the first free display from FIRST on, as _wine_xvfb_start says; its name in _wine_display.
# Callers under set -e (scripts/setup) must see no failed step here: the lock file that
# is not there yet, a server that already ended.
_wine_x_start() {
  local first=$1 server=$2 n=$1 i pid holder tries=0
  shift 2
  for (( ; ; n++ )); do
    { [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; } && continue
    if [ $((tries++)) -ge 10 ]; then
      echo "wine-env: no X server of ours came up on displays from :$first to :$n" >&2
      return 1
    fi
    "$server" "$n" "$@"
    pid=$!
    for i in $(seq 100); do
      holder=$(tr -d ' \n' 2>/dev/null </tmp/.X$n-lock) || holder=""
      [ -n "$holder" ] && [ "$holder" != "$pid" ] && break
      if [ "$holder" = "$pid" ] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        _wine_env_pids+=("$pid")
        _wine_display=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

# Xorg of the dummy driver on :N, its configuration and log in DIR.
_wine_xorg_server() {
  local n=$1 dir=$2
  # No input devices of the machine: the tests' input is Wine's own.
  printf '%s\n' 'Section "ServerFlags"' '  Option "AutoAddDevices" "false"' \
    '  Option "AutoEnableDevices" "false"' 'EndSection' \
    'Section "Device"' '  Identifier "dummy"' '  Driver "dummy"' '  VideoRam 262144' 'EndSection' \
    'Section "Screen"' '  Identifier "screen"' '  Device "dummy"' '  DefaultDepth 24' \
    '  SubSection "Display"' '    Depth 24' '    Virtual 4096 2048' '  EndSubSection' 'EndSection' \
    >"$dir/xorg-$n.conf"
  Xorg ":$n" -config "$dir/xorg-$n.conf" -logfile "$dir/xorg-$n.log" -noreset -nolisten tcp \
    -novtswitch -sharevts >/dev/null 2>&1 &
}

# An own Xorg of the dummy driver on the first free display from FIRST on, with three
# monitors: the primary 1280x1024 at (0,0), one 1024x768 left of it and one 1024x768
# above it, so that screen coordinates run from (-1024,-768). Xvfb cannot give Wine more
# than one monitor. Its configuration and log go to DIR; its name in _wine_display.
_wine_monitors_start() {
  local dir=$2 n
  mkdir -p "$dir"
  _wine_x_start "$1" _wine_xorg_server "$dir" || return 1
  n=${_wine_display#:}
  # X puts the virtual screen's top-left at its (0,0): the primary lies at (1024,768) there.
  DISPLAY=":$n" xrandr --newmode 1280x1024 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync &&
    DISPLAY=":$n" xrandr --addmode DUMMY0 1280x1024 --addmode DUMMY1 1024x768 --addmode DUMMY2 1024x768 &&
    DISPLAY=":$n" xrandr --fb 2304x1792 \
      --output DUMMY0 --mode 1280x1024 --pos 1024x768 --primary \
      --output DUMMY1 --mode 1024x768 --pos 0x768 \
      --output DUMMY2 --mode 1024x768 --pos 1024x0 ||
    echo "wine: the monitors of Xorg :$n could not be set up (see $dir/xorg-$n.log)" >&2
  # One more query, which has X probe its outputs: without it Wine's desktop, started
  # next, counts the primary alone until X reports a change.
  DISPLAY=":$n" xrandr -q >/dev/null
  _wine_display=":$n"
}

# One prefix made once per machine and Wine version (by scripts/setup, or on first use)
# and copied wherever a prefix is wanted: a copy takes seconds, a new prefix much more,
# above all where Wine's 32-bit side runs emulated.
WINE_TEMPLATE=${TREMBLIX_CACHE:-$HOME/.cache/tremblix}/wineprefix-$(echo "$_wine_version" |
  head -n 1 | tr -c 'A-Za-z0-9.+\n-' '_')

# Whether PREFIX is a finished prefix. One made while 32-bit code could not run has an
# empty syswow64, and every 32-bit program in it fails: it is not sound once wine32 runs.
_wine_prefix_sound() {
  [ -f "$1/system.reg" ] || return 1
  if [ -x /usr/lib/wine/wine ] && "$(dirname "$WINE64")/i386-mode" >/dev/null &&
     [ ! -f "$1/drive_c/windows/syswow64/kernel32.dll" ]; then
    echo "wine: $1 has no 32-bit side; making it anew"
    return 1
  fi
}

# Makes the template unless a sound one is there, one maker at a time. Needs a DISPLAY.
wine_template_make() {
  mkdir -p "$(dirname "$WINE_TEMPLATE")"
  (
    flock 9
    _wine_prefix_sound "$WINE_TEMPLATE" && exit 0
    echo "wine: creating the prefix $WINE_TEMPLATE, which every prefix here copies"
    rm -rf "$WINE_TEMPLATE" "$WINE_TEMPLATE.part"
    WINEPREFIX=$WINE_TEMPLATE.part "$WINE64" wineboot -i </dev/null >/dev/null 2>&1 || true
    WINEPREFIX=$WINE_TEMPLATE.part "$WINESERVER" -w
    mv "$WINE_TEMPLATE.part" "$WINE_TEMPLATE"
  ) 9>"$WINE_TEMPLATE.lock"
}

# Makes PREFIX, a copy of the template that shares its read-only files
# (scripts/prefix-copy), unless a sound one is there.
_wine_prefix_make() {
  local prefix=$1
  _wine_prefix_sound "$prefix" && return 0
  wine_template_make
  rm -rf "$prefix"
  "$_wine_scripts/prefix-copy" "$WINE_TEMPLATE" "$prefix"
}

# Sets the display scale of PREFIX, whose server is not running: LogPixels, in dots per
# inch (96 is 100 %), for every program started in it.
_wine_prefix_dpi() {
  local prefix=$1 dpi=$2
  [ "$dpi" = 96 ] && return 0
  sed -i "/^\\[Control Panel\\\\\\\\Desktop\\] /a \"LogPixels\"=dword:$(printf '%08x' "$dpi")" "$prefix/user.reg"
  grep -qx "\"LogPixels\"=dword:$(printf '%08x' "$dpi")" "$prefix/user.reg"
}

# Starts the server of PREFIX, so that no test's pipes are held by it. Given a file READY,
# with TREMBLIX_DESKTOP_KEEPER set, the keeper holds the desktop first (_wine_desktop_keep).
_wine_server_start() {
  WINEPREFIX=$1 "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true  # already running for it
  _wine_env_prefixes+=("$1")
  [ -z "${2:-}" ] || [ -z "${TREMBLIX_DESKTOP_KEEPER:-}" ] || _wine_desktop_keep "$1" "$2"
  WINEPREFIX=$1 "$WINE64" wineboot </dev/null >/dev/null 2>&1 || true
}

# Wine closes a desktop a second after its last program ends, and a test started in that
# second can join the one going away: desktop_keeper.exe holds PREFIX's desktop open until
# the server ends. It is the desktop's first program, so explorer, which the first one
# starts, inherits no test's output (CTest would wait for its end), and it writes READY
# once its window is on the desktop.
_wine_desktop_keep() {
  local prefix=$1 ready=$2 pid i how="was still starting after 60 s" code=0
  rm -f "$ready"
  WINEPREFIX=$prefix "$WINE64" "$TREMBLIX_DESKTOP_KEEPER" "Z:$ready" </dev/null >/dev/null 2>&1 &
  pid=$!
  for i in $(seq 600); do
    [ -e "$ready" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  # Then the lane goes on as it was without one: a keeper that came up later, on a
  # desktop a test started, would have that desktop's explorer hold the test's output.
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || code=$?
    how="ended with code $code"
  fi
  echo "wine-env: the desktop keeper of $prefix did not come up: it $how;" \
       "the lane goes on without it" >&2
  WINEPREFIX=$prefix "$WINESERVER" -k >/dev/null 2>&1 || true
  WINEPREFIX=$prefix "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true
}

# Wine's environment and a display: this one, or with no display or when headless, an
# own Xvfb. Needs no prefix: wine_env_start makes one, scripts/demo its own.
wine_display_start() {
  local mode=${1:-}
  export WINEDEBUG=${WINEDEBUG:--all}
  # No debugger on a crash: a crashed test must fail, not hang until its timeout.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
  if [ "$mode" = headless ] || [ -z "${DISPLAY:-}" ]; then
    _wine_xvfb_start "${XVFB_FIRST_DISPLAY:-90}"
    export DISPLAY=$_wine_display
  fi
}

wine_env_start() {
  local build=$1 mode=${2:-}
  mkdir -p "$build"
  build=$(cd "$build" && pwd)
  wine_display_start "$mode"
  export WINEPREFIX=$build/wineprefix
  _wine_prefix_make "$WINEPREFIX"
  _wine_server_start "$WINEPREFIX"
}

# N lanes for one CTest run: each an own Xvfb (with TREMBLIX_LANE_DISPLAY=monitors, an own
# Xorg of three monitors) and an own copy of the template prefix,
# described for scripts/lane-env.sh in BUILD_DIR/lanes (TREMBLIX_LANES) and for CTest in
# BUILD_DIR/lanes/lanes.json, as resource "lane". Given DPIs instead of a count, there is
# one lane per display scale, each its resource "dpi<N>" (dpi96 is 100 %, dpi144 150 %).
# TREMBLIX_DESKTOP_KEEPER names the build's desktop_keeper.exe, run in every lane.
wine_lanes_start() {
  local build=$1 count=$2 lane dpis=()
  case $count in
    dpi*) dpis=("${@:2}"); count=${#dpis[@]} ;;
  esac
  mkdir -p "$build"
  build=$(cd "$build" && pwd)
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
  export TREMBLIX_LANES=$build/lanes
  mkdir -p "$TREMBLIX_LANES"
  # The lanes are made side by side: a prefix's copy and its first start take seconds.
  local ids=() starts=()
  for lane in $(seq "$count"); do
    local prefix=$TREMBLIX_LANES/$lane/wineprefix
    if [ "${TREMBLIX_LANE_DISPLAY:-}" = monitors ]; then
      _wine_monitors_start $((${XVFB_FIRST_DISPLAY:-90} + 10 * (lane - 1))) "$TREMBLIX_LANES"
    else
      _wine_xvfb_start $((${XVFB_FIRST_DISPLAY:-90} + 10 * (lane - 1)))
    fi
    [ "$lane" = 1 ] && DISPLAY=$_wine_display wine_template_make
    printf 'DISPLAY=%s\nWINEPREFIX=%s\n' "$_wine_display" "$prefix" >"$TREMBLIX_LANES/$lane.env"
    _wine_env_prefixes+=("$prefix")
    local dpi=96 type=lane
    if [ ${#dpis[@]} -gt 0 ]; then type=${dpis[lane - 1]}; dpi=${type#dpi}; fi
    # Each run starts from a clean copy: nothing a test left in a prefix carries over.
    (
      rm -rf "$TREMBLIX_LANES/$lane"
      _wine_prefix_make "$prefix"
      _wine_prefix_dpi "$prefix" "$dpi"
      DISPLAY=$_wine_display _wine_server_start "$prefix" "$TREMBLIX_LANES/$lane/desktop-kept"
    ) &
    starts+=($!)
    ids+=("\"$type\": [{\"id\": \"$lane\", \"slots\": 1}]")
  done
  wait "${starts[@]}"
  # Lanes of one kind are one resource with several ids; of several kinds, one each.
  local IFS=,
  if [ ${#dpis[@]} -eq 0 ]; then
    ids=("${ids[@]#\"lane\": [}")
    ids=("${ids[@]%]}")
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"lane": [%s]}]}\n' "${ids[*]}"
  else
    printf '{"version": {"major": 1, "minor": 0}, "local": [{%s}]}\n' "${ids[*]}"
  fi >"$TREMBLIX_LANES/lanes.json"
}

# Removes the lanes' prefixes once their servers have ended: each run makes them anew.
wine_lanes_remove() {
  [ -n "${TREMBLIX_LANES:-}" ] || return 0
  wine_env_stop
  rm -rf "$TREMBLIX_LANES"/[0-9]*
}
