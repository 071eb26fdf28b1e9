# Sourced by scripts/wine64 and the Windows tests' own scripts. ./test runs the Windows
# tests of a build in several lanes, each an own Xvfb display and an own Wine prefix (a
# separate Windows: no test sees another lane's windows, pointer or screen), and CTest
# hands each test one lane as its resource "lane". This puts the process in that lane,
# once: a script that then moves to a prefix of its own keeps it for what it starts.
# Outside such a run the caller's own DISPLAY and WINEPREFIX stand.
# The resource is "lane", or "dpi<N>" where the lanes differ in display scale; CTest
# names it in CTEST_RESOURCE_GROUP_0 and gives its id in CTEST_RESOURCE_GROUP_0_<NAME>.
if [ -n "${CTEST_RESOURCE_GROUP_0:-}" ] && [ -n "${TREMBLIX_LANES:-}" ] &&
   [ -z "${TREMBLIX_LANE:-}" ]; then
  case ${CTEST_RESOURCE_GROUP_0%%,*} in
    lane) TREMBLIX_LANE=${CTEST_RESOURCE_GROUP_0_LANE:-} ;;
    dpi[0-9]*) eval "TREMBLIX_LANE=\${CTEST_RESOURCE_GROUP_0_DPI${CTEST_RESOURCE_GROUP_0#dpi}:-}" ;;
  esac
  TREMBLIX_LANE=${TREMBLIX_LANE#id:}
  TREMBLIX_LANE=${TREMBLIX_LANE%%,*}
  . "$TREMBLIX_LANES/$TREMBLIX_LANE.env"
  export DISPLAY WINEPREFIX TREMBLIX_LANE
fi
