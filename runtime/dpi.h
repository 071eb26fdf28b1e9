// The display's scale. The form table is in pixels of a 96-dpi display; the window shows
// it at its own DPI, and every length the runtime scales goes through here, so that the
// window, each control, the font and the pictures follow one rule.
#pragma once
#include <windows.h>

#include "runtime/system_functions.h"

namespace rt {

struct Form;
struct Control;

constexpr int kFormDpi = 96;

// A user32 function newer than Windows 7, looked up by name on each call; null where the
// system lacks it. Never a static import: the exe must start on Windows 7 and 8.1, which
// have none of the DPI functions of Windows 10.
template <typename Fn>
Fn User32Function(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(sys::NewerFunction("user32.dll", name)));
}

// A length of the form table at `dpi`, to the nearest pixel.
inline int Scaled(int length, int dpi) { return MulDiv(length, dpi, kFormDpi); }

// The DPI the system made its stock font and metrics for.
int SystemDpi();
// The DPI `window` is shown at: its own where the system tells (Windows 10 1607 and
// later), else its monitor's (Windows 8.1), else the system's.
int WindowDpi(HWND window);
// A system metric (SM_...) at `dpi`.
int MetricForDpi(int index, int dpi);

// The program's icon `resource` at the size for `dpi`, big or small: the system's shared
// copy at the system's DPI, else one the caller destroys.
HICON ProgramIcon(int resource, int dpi, bool small);

// The form's window, controls, font, icon and pointers laid out for `dpi`: at creation,
// before the controls exist, and again on every change of DPI. The window itself is
// sized by its creation and its WM_DPICHANGED, not here.
void LayOut(Form& form, int dpi);
// The outer size that shows the form's client area at `dpi` in a frame and title bar made
// for `dpi`, as per-monitor version 2 scales them.
SIZE WindowSize(const Form& form, int dpi);
// The same in a frame and title bar of the size `frame`.
SIZE WindowSize(const Form& form, int dpi, SIZE frame);
// The frame and title bar `window` has now, as the system drew them: its outer size less
// its client area.
SIZE OwnFrame(HWND window);
// Whether `window` runs per-monitor version 2, where the system scales its frame and title
// bar with its DPI (Windows 10 1703 and later), as its awareness context tells; a system
// without those functions has no version 2.
bool PerMonitorV2(HWND window);
// The rectangle of control `index` at the form's DPI, in the window's client area.
RECT ControlRect(const Form& form, int index);
// The pointer shape over `control` at the form's DPI; null for the window's own. Made
// when the pointer first comes over the control rather than at start-up, where the
// program's pointer would cost a resource load and a pointer object for nothing.
HCURSOR ControlPointer(const Form& form, Control& control);
// Releases what LayOut made for a DPI other than the system's.
void ReleaseDpiObjects(Form& form);

}  // namespace rt
