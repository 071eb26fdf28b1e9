#include "picker/physical_pixels.h"

#include <cstdint>

#include "runtime/dpi.h"

namespace picker {
namespace {

// The per-monitor awareness contexts: version 2 from Windows 10 1703, the first
// version from 1607.
const HANDLE kPerMonitorV2 = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4));
const HANDLE kPerMonitor = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-3));

}  // namespace

SetThreadDpiContextFn SetThreadDpiContextIfPresent() {
  // Not an entry of the system-function table: there a missing export is fatal, and
  // this one is missing on Windows 7 and 8.1, where the program runs as it always has.
  static const auto found = rt::User32Function<SetThreadDpiContextFn>("SetThreadDpiAwarenessContext");
  return found;
}

PhysicalPixels::PhysicalPixels(SetThreadDpiContextFn set) : set_(set) {
  if (!set_) return;
  previous_ = set_(kPerMonitorV2);
  if (!previous_) previous_ = set_(kPerMonitor);
}

PhysicalPixels::~PhysicalPixels() {
  if (set_ && previous_) set_(previous_);
}

}  // namespace picker
