#include "tests/helpers/dpi.h"

#include <cmath>
#include <optional>

#include "tests/helpers/harness.h"

namespace harness {

UnawareWindows ProbeUnawareWindows() {
  // The system's answer does not change while a test program runs.
  static std::optional<UnawareWindows> known;
  if (known) return *known;
  UnawareWindows& result = known.emplace();
  Process probe(BuiltDpiProbe());
  const std::optional<DWORD> code = probe.WaitForExit();
  const int owner = code ? static_cast<int>(*code >> 16) : 0, other = code ? static_cast<int>(*code & 0xFFFF) : 0;
  result.details = "a window 200 pixels wide of a program that is not DPI-aware reads, in a "
                   "per-monitor-aware context, as " + std::to_string(owner) + " pixels wide on its own thread and " +
                   std::to_string(other) + " on another (tests/helpers/dpi_probe.cpp)";
  if (other <= 0) return result;  // the probe did not run: the system as it is shown
  result.stretch = other / 200.0;
  result.ownerReadsPhysical = owner == other;
  return result;
}

int Stretched(int length, double stretch) { return static_cast<int>(std::lround(length * stretch)); }

}  // namespace harness
