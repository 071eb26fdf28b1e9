# Sourced by scripts/wine64 and the Windows tests' own scripts. ./test runs the Windows
# tests of a build in several lanes, each an own Xvfb display and an own Wine prefix (a
# separate Windows: no test sees another lane's windows, pointer or screen), and CTest
# hands each test one lane as its resource "lane". This puts the process in that lane,
# once: a script that then moves to a prefix of its own keeps it for what it starts.
# Outside such a run the caller's own DISPLAY and WINEPREFIX stand.
if [ -n "${CTEST_RESOURCE_GROUP_0_LANE:-}" ] && [ -n "${TREMBLIX_LANES:-}" ] &&
   [ -z "${TREMBLIX_LANE:-}" ]; then
  TREMBLIX_LANE=${CTEST_RESOURCE_GROUP_0_LANE#id:}
  TREMBLIX_LANE=${TREMBLIX_LANE%%,*}
  . "$TREMBLIX_LANES/$TREMBLIX_LANE.env"
  export DISPLAY WINEPREFIX TREMBLIX_LANE
fi
