// The display read back as a user sees it: a block of screen pixels, and what the
// crosshair shows. Part of the harness; the tests and the demo read the screen here.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "tests/helpers/harness.h"

namespace harness {

// A block of screen pixels as 0x00RRGGBB, row by row.
struct Pixels {
  RECT area{};
  std::vector<uint32_t> data;
  uint32_t At(int x, int y) const {
    return data[static_cast<size_t>((y - area.top) * (area.right - area.left) + (x - area.left))];
  }
  bool operator==(const Pixels& other) const {
    return EqualRect(&area, &other.area) && data == other.data;
  }
};

// Reads the display through a screen DC into a 32-bit DIB, after this process's own
// pending drawing has reached it.
Pixels Capture(const RECT& area);
RECT WholeScreen();
RECT Inflated(RECT rect, int by);
RECT WindowRect(HWND window);

// What the crosshair shows: both pictures are mostly white, only the arrow picture has
// a black arrow.
bool ShowsArrowPicture(const Pixels& picture);
bool ShowsBareCrosshairPicture(const Pixels& picture);
// The crosshair shows its arrow picture on the display: its window is up there.
bool WaitForArrowPicture(HWND crosshair, double timeoutMs = kStartDeadlineMs);

}  // namespace harness
