// The thread's DPI awareness context, read and set through user32's functions looked
// up by name (they are not declared for the Windows 7 target this builds for).
#pragma once
#include <windows.h>

#include <cstdint>

#include "picker/physical_pixels.h"

namespace picker_test {

inline HANDLE DpiContext(intptr_t value) { return reinterpret_cast<HANDLE>(value); }
inline const HANDLE kUnaware = DpiContext(-1);
inline const HANDLE kPerMonitor = DpiContext(-3);
inline const HANDLE kPerMonitorV2 = DpiContext(-4);

template <typename Fn>
Fn User32Function(const char* name) {
  return reinterpret_cast<Fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

inline HANDLE ThreadContext() {
  return User32Function<HANDLE(WINAPI*)()>("GetThreadDpiAwarenessContext")();
}

inline bool SameContext(HANDLE a, HANDLE b) {
  return User32Function<BOOL(WINAPI*)(HANDLE, HANDLE)>("AreDpiAwarenessContextsEqual")(a, b) !=
         FALSE;
}

inline bool PerMonitor(HANDLE context) {
  return SameContext(context, kPerMonitorV2) || SameContext(context, kPerMonitor);
}

// For its lifetime the thread runs DPI-unaware, as Windows runs this program (its
// manifest says so). Wine 8 starts every process per-monitor aware whatever the
// manifest says, so the tests set it themselves.
class UnawareThread {
 public:
  UnawareThread() : previous_(picker::SetThreadDpiContextIfPresent()(kUnaware)) {}
  ~UnawareThread() { picker::SetThreadDpiContextIfPresent()(previous_); }
  UnawareThread(const UnawareThread&) = delete;
  UnawareThread& operator=(const UnawareThread&) = delete;

 private:
  HANDLE previous_;
};

}  // namespace picker_test
