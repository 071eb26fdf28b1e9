// The display read back as a user sees it: a block of screen pixels, and what the
// crosshair shows. Part of the harness; the tests and the demo read the screen here.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/helpers/harness.h"

namespace harness {

// How long a test waits for what the display must show, on a busy machine.
inline constexpr double kDisplayDeadlineMs = 5000;
// The bits of a screen pixel that the highlight frame's inversion flips.
inline constexpr uint32_t kInverted = 0x00FFFFFF;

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
// One pixel as 0x00RRGGBB, read by a process of its own (tests/helpers/pixel_reader.cpp):
// unlike Capture, it sends out nothing this process drew. Nothing where it cannot be read.
std::optional<uint32_t> PixelSeenByAnotherProcess(POINT at);
std::string BuiltPixelReader();
RECT Inflated(RECT rect, int by);
RECT WindowRect(HWND window);

// What the crosshair shows: both pictures are mostly white, only the arrow picture has
// a black arrow.
bool ShowsArrowPicture(const Pixels& picture);
bool ShowsBareCrosshairPicture(const Pixels& picture);
// The crosshair shows its arrow picture on the display: its window is up there.
bool WaitForArrowPicture(HWND crosshair, double timeoutMs = kStartDeadlineMs);

// The contact label's colour after each tick, from the generator's fixed start, as
// 0x00RRGGBB like Capture's pixels; [0] is black, before any tick.
std::vector<uint32_t> ContactColours(std::size_t count);

// The program's own clock, read off the display: its colour timer ticks every 500 ms
// from start-up, each tick giving the contact label the next colour of a fixed sequence.
// Waits until the label has shown four more colours. A thread's timers come in the
// order they fall due, so by then every other timer of the program at a third of that
// period or faster (the poll, the clicks) has ticked: what a timer that should have
// stopped would do has had its turn to happen. `meanwhile` runs at every look.
bool WaitForColourTicks(Tremblix& app, const std::function<void()>& meanwhile = {},
                        double timeoutMs = kDeadlineMs);

}  // namespace harness
