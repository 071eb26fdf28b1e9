// Helpers for the form runtime's tests: the real main window loaded in this process
// with recording handlers, a message pump with deadlines, keys and screen pixels.
#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "form/main_window.h"
#include "runtime/form.h"
#include "tests/helpers/harness.h"
#include "tests/helpers/user_input.h"

namespace runtime_test {

// The harness's pump, dispatching the way the runtime's loop does (the fixture sets it).
using harness::PumpUntil;

// Pumps until a thread timer of `ms` has fired. Timers come due in order, so every
// timer of this thread due before it has had its ticks by then: a wrongly running
// timer shows, without a fixed sleep before the check.
void PumpUntilTimerFires(UINT ms);

// What the bound handlers saw.
struct MouseCall {
  rt::ControlRef control;
  rt::Event event;
  int x, y, keys;
};
struct Record {
  int creates = 0;
  int closeQueries = 0;
  int destroys = 0;
  bool windowExistedAtDestroy = false;
  std::vector<rt::ControlRef> clicks;       // control per click
  std::vector<DWORD> ticks[form::kControlCount];  // GetTickCount() per tick, per timer
  std::vector<MouseCall> mouse;
  // Thread timers of 250 and 750 ms started at the creation event, beside the form's
  // timers, and how many colour ticks had come when each first ticked. A thread's timers
  // come in the order they fall due, so the colour timer's first tick can be placed
  // between them however late a busy thread dispatches them all.
  std::optional<std::size_t> colourTicksAtQuarter, colourTicksAtThreeQuarters;
};
Record& Recorded();

// Every event of the main window bound to a recording handler.
const std::vector<rt::Binding>& RecordingBindings();

// The real main window built by the real runtime, with the recording bindings;
// destroyed at the end of the test if it still exists.
class MainWindowFixture {
 public:
  MainWindowFixture();
  ~MainWindowFixture();
  rt::Form* form = nullptr;
  HWND hwnd = nullptr;
  HWND Child(rt::ControlRef control) const;
  bool Alive() const { return IsWindow(hwnd) != FALSE; }
};

using user_input::PressKey;  // real keyboard input, modifiers held around the key

// The pixels of a rectangle of the display, row by row (COLORREF values).
std::vector<COLORREF> ScreenPixels(const RECT& screenRect);
// A rectangle of a window's client area in screen coordinates.
RECT ClientToScreenRect(HWND hwnd, RECT rect);

std::wstring WindowText(HWND hwnd);
std::wstring Wide(const std::string& gbk);

}  // namespace runtime_test
