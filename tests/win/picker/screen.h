// Test helpers for the picker: reading the display back and plain coloured test
// windows; waiting goes through the harness's pump.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/helpers/harness.h"
#include "tests/helpers/screen.h"

namespace picker_test {

using harness::Capture;
using harness::Inflated;
using harness::kDisplayDeadlineMs;
using harness::kInverted;
using harness::Pixels;
using harness::ShowsArrowPicture;
using harness::ShowsBareCrosshairPicture;
using harness::WaitForArrowPicture;
using harness::WholeScreen;
using harness::WindowRect;

// Pixels of `rect`'s frame band: the three outermost rows and columns.
bool InFrame(const RECT& rect, int x, int y);

// `after` equals `before` with the frame band of each rectangle in `frames`
// inverted, every other pixel unchanged (each channel within `steps`).
::testing::AssertionResult ShowsFrames(const Pixels& before, const Pixels& after,
                                       const std::vector<RECT>& frames, int steps = 0);
::testing::AssertionResult Unchanged(const Pixels& before, const Pixels& after);

// The harness's pump; WaitUntil asks again every few milliseconds, as screen reads need.
using harness::Pump;
using harness::PumpFor;
inline bool WaitUntil(const std::function<bool()>& done, double timeoutMs = kDisplayDeadlineMs) {
  return harness::PumpUntil(done, timeoutMs, 3);
}

// A borderless, topmost window filled with one colour, owned by this thread.
class SolidWindow {
 public:
  SolidWindow(const RECT& place, COLORREF colour, const std::string& title = "picker test");
  // A child of `parent` at `place` in its client area; the parent then leaves the child's
  // pixels to the child, so that each pixel has one window to paint it.
  SolidWindow(const SolidWindow& parent, const RECT& place, COLORREF colour, const std::string& title);
  ~SolidWindow();
  SolidWindow(const SolidWindow&) = delete;
  SolidWindow& operator=(const SolidWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  int32_t handle() const { return static_cast<int32_t>(reinterpret_cast<intptr_t>(hwnd_)); }
  RECT rect() const { return WindowRect(hwnd_); }
  POINT centre() const;
  void Destroy();

 private:
  HWND hwnd_ = nullptr;
};

// A solid window that destroys itself when asked for its title length, as a window
// closing between WindowFromPoint and the title fetch does.
HWND CreateVanishingWindow(const RECT& place, COLORREF colour, const std::string& title);
// A solid window that answers WM_GETTEXTLENGTH with `length`, whatever its title.
HWND CreateWindowClaimingLength(const RECT& place, COLORREF colour, const std::string& title,
                                int32_t length);

inline RECT Place(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }
using harness::Centre;

}  // namespace picker_test
