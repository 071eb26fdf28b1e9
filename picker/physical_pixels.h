// The picker's screen work in physical pixels. The program declares itself per-monitor
// DPI-aware, but a user can override that in the exe's compatibility settings, and then
// Windows (8.1 and later) gives it window rectangles and the pointer in scaled
// coordinates on a scaled display, while a display device context draws in physical
// pixels: the frame would land at two thirds of the window at 150 %. While a
// PhysicalPixels object lives, the calling thread is per-monitor DPI-aware whatever the
// process is; windows keep their own awareness.
#pragma once
#include <windows.h>

namespace picker {

// SetThreadDpiAwarenessContext's type, with the context as a plain handle.
using SetThreadDpiContextFn = HANDLE(WINAPI*)(HANDLE context);

// SetThreadDpiAwarenessContext from user32, looked up once; null where it does not
// exist (before Windows 10 1607). Never an error.
SetThreadDpiContextFn SetThreadDpiContextIfPresent();

class PhysicalPixels {
 public:
  // Without the function nothing changes: the thread stays as it is.
  explicit PhysicalPixels(SetThreadDpiContextFn set = SetThreadDpiContextIfPresent());
  ~PhysicalPixels();  // puts the thread's previous context back
  PhysicalPixels(const PhysicalPixels&) = delete;
  PhysicalPixels& operator=(const PhysicalPixels&) = delete;

 private:
  SetThreadDpiContextFn set_;
  HANDLE previous_ = nullptr;
};

}  // namespace picker
