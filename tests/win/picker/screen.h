// Test helpers for the picker: reading the display back, plain coloured test
// windows, and pumping messages against a deadline.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace picker_test {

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

// Reads the display through a screen DC into a 32-bit DIB.
Pixels Capture(const RECT& area);
RECT WholeScreen();
RECT Inflated(RECT rect, int by);
RECT WindowRect(HWND window);

// Pixels of `rect`'s frame band: the three outermost rows and columns.
bool InFrame(const RECT& rect, int x, int y);

// `after` equals `before` with the frame band of each rectangle in `frames`
// inverted, every other pixel unchanged.
::testing::AssertionResult ShowsFrames(const Pixels& before, const Pixels& after,
                                       const std::vector<RECT>& frames);
::testing::AssertionResult Unchanged(const Pixels& before, const Pixels& after);

// What the crosshair shows: both pictures are mostly white, only the arrow picture has
// a black arrow.
bool ShowsArrowPicture(const Pixels& picture);
bool ShowsBareCrosshairPicture(const Pixels& picture);

// Dispatches every queued message of this thread.
void Pump();
// Pumps messages until `done` holds or `timeoutMs` passes; true when it held.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Pumps messages for `ms` milliseconds.
void PumpFor(int ms);

// A borderless, topmost window filled with one colour, owned by this thread.
class SolidWindow {
 public:
  SolidWindow(const RECT& place, COLORREF colour, const std::string& title = "picker test");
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

}  // namespace picker_test
