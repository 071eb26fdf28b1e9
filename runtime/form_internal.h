// What the pieces of the form runtime share: the loaded form, its controls, and the
// event dispatch. Not for the program's own code.
#pragma once
#include <windows.h>

#include <vector>

#include "runtime/form.h"
#include "runtime/form_desc.h"
#include "runtime/jpeg_picture.h"
#include "runtime/process.h"

namespace rt {

struct Control {
  const ControlDesc* desc = nullptr;
  HWND hwnd = nullptr;  // none for timers
  int32_t interval = 0;
  PlainHandler tick = nullptr;  // a timer's tick handler, found once when the form loads
  Picture picture;
  uint32_t textColour = 0;
  HCURSOR cursor = nullptr;
  bool ownsCursor = false;  // made for a DPI other than the system's
};

struct Form {
  const FormDesc* desc = nullptr;
  HWND hwnd = nullptr;
  int dpi = 96;                  // what the window and its controls are laid out for
  HFONT font = nullptr;          // the stock GUI font, or one made for the DPI
  HICON ownIcons[2] = {};        // big and small, where made for a DPI other than the system's
  std::vector<Control> controls;
  std::vector<Binding> bindings;
  HWND lastFocus = nullptr;  // the control that had the focus at the last deactivation
};

// Child window ids and timer ids are the control index plus this.
constexpr int kFirstControlId = 100;

// The live form whose main window is `hwnd`, or null.
Form* FormOf(HWND hwnd);
bool AnyFormWindow();
// The control behind a child window of a form, or -1.
int ControlIndexOf(HWND child);

// Event dispatch to the bound handler, if any.
void Raise(Form& form, int control, Event event);
void RaiseMouse(Form& form, int control, Event event, WPARAM wParam, LPARAM lParam);
// From now on no handler runs and no timer ticks (a fatal error is being reported).
void StopEvents();
bool EventsStopped();

// The one way into a window procedure of the runtime: whatever a handler throws ends
// here as a fatal error instead of unwinding through the system's frames.
template <LRESULT (*Body)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK Guarded(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    return Body(hwnd, message, wParam, lParam);
  } catch (...) {
    FatalException();
  }
}

// Window classes of the runtime's own controls.
extern const wchar_t kPictureBoxClass[];
extern const wchar_t kTransparentLabelClass[];
void RegisterPictureBoxClass(HINSTANCE instance);
void RegisterTransparentLabelClass(HINSTANCE instance);

// controls.cpp
void CreateControls(Form& form);
LRESULT ColourControl(Form& form, HWND child, HDC dc, UINT message);

// picture_box.cpp
void ReleasePictures(Form& form);

// timers.cpp
void StartTimers(Form& form);
void OnTimer(Form& form, UINT_PTR id);

// keyboard.cpp
bool HandleFormKey(const MSG& msg);
void RestoreFocus(Form& form);
void RememberFocus(Form& form);

// message_loop.cpp
void OnFormGone();

}  // namespace rt
