// Helpers for the form runtime's tests: the real main window loaded in this process
// with recording handlers, a message pump with deadlines, keys and screen pixels.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "form/main_window.h"
#include "runtime/form.h"

namespace runtime_test {

constexpr DWORD kDeadlineMs = 5000;

// Pumps messages the way the runtime's loop does until `done` holds or the deadline
// passes; returns whether it held.
bool PumpUntil(const std::function<bool()>& done, DWORD deadlineMs = kDeadlineMs);
void PumpFor(DWORD milliseconds);

// What the bound handlers saw.
struct MouseCall {
  rt::ControlRef control;
  rt::Event event;
  int x, y, keys;
};
struct Record {
  int creates = 0;
  DWORD createdAt = 0;  // GetTickCount() at the creation event, just after the timers start
  int closeQueries = 0;
  int destroys = 0;
  bool windowExistedAtDestroy = false;
  std::vector<rt::ControlRef> clicks;       // control per click
  std::vector<DWORD> ticks[form::kControlCount];  // GetTickCount() per tick, per timer
  std::vector<MouseCall> mouse;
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

// Real keyboard input through SendInput; `modifiers` are virtual keys held around it.
void PressKey(WORD key, std::initializer_list<WORD> modifiers = {});

// The pixels of a rectangle of the display, row by row (COLORREF values).
std::vector<COLORREF> ScreenPixels(const RECT& screenRect);
// A rectangle of a window's client area in screen coordinates.
RECT ClientToScreenRect(HWND hwnd, RECT rect);

std::wstring WindowText(HWND hwnd);
std::wstring Wide(const std::string& gbk);

}  // namespace runtime_test
