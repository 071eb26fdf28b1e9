#!/usr/bin/env bash
# The mingw presets find libjpeg in the cache the scripts use: TREMBLIX_CACHE when set,
# ~/.cache/tremblix without it. Configures the win32 preset in a scratch folder against
# a cache holding a copy of libjpeg's headers and an empty library.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
real=${TREMBLIX_CACHE:-$HOME/.cache/tremblix}/jpeg-lean-nounwind-i686/include
work=$(mktemp -d "${TMPDIR:-/tmp}/presets-cache.XXXXXX")
trap 'rm -rf "$work"' EXIT

fake_cache() {
  mkdir -p "$1/jpeg-lean-nounwind-i686/lib"
  cp -r "$real" "$1/jpeg-lean-nounwind-i686/include"
  : >"$1/jpeg-lean-nounwind-i686/lib/libjpeg.a"
}
fake_cache "$work/elsewhere"
fake_cache "$work/home/.cache/tremblix"

status=0
check() {  # NAME WANTED ENV...
  local name=$1 wanted=$2
  shift 2
  rm -rf "$work/build"
  if ! (cd "$here" && env "$@" cmake --preset win32 -B "$work/build" >"$work/log" 2>&1); then
    echo "FAIL $name: configure failed:"; cat "$work/log"; status=1; return
  fi
  local got
  got=$(sed -n 's/^JPEG_LIBRARY:[A-Z]*=//p' "$work/build/CMakeCache.txt")
  if [ "$got" = "$wanted" ]; then echo "ok   $name: $got"; else echo "FAIL $name: $got, not $wanted"; status=1; fi
}
check "with TREMBLIX_CACHE" "$work/elsewhere/jpeg-lean-nounwind-i686/lib/libjpeg.a" \
  TREMBLIX_CACHE="$work/elsewhere" HOME="$work/home"
check "without it" "$work/home/.cache/tremblix/jpeg-lean-nounwind-i686/lib/libjpeg.a" \
  -u TREMBLIX_CACHE HOME="$work/home"
exit $status
