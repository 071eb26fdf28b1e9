// The display scale as the test programs meet it. They work in physical pixels on any
// scale, as tremblix.exe does: it is per-monitor DPI-aware and lays itself out at the
// display's DPI. A program that is not DPI-aware (some targets) is stretched on a scaled
// display by Windows 8.1 and later, and by Wine 10; Windows 7 and Wine 8 do not.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace harness {

// user32's DPI functions, looked up by name: Windows 7 has none of them.
template <typename Fn>
Fn User32Dpi(const char* name) {
  return reinterpret_cast<Fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

inline const HANDLE kDpiPerMonitor = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-3));
inline const HANDLE kDpiPerMonitorV2 = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4));

// Makes this process per-monitor DPI-aware where the system knows it; every test
// program and helper program does so at start, so that window rectangles, the pointer
// and the display read back are all in physical pixels. A test program that carries the
// tool's manifest has its awareness fixed by it: then the calling thread, which runs the
// tests, is made per-monitor aware instead.
inline void UsePhysicalPixels() {
  using SetProcessContext = BOOL(WINAPI*)(HANDLE);
  using SetThreadContext = HANDLE(WINAPI*)(HANDLE);
  const auto process = User32Dpi<SetProcessContext>("SetProcessDpiAwarenessContext");
  if (process && (process(kDpiPerMonitorV2) || process(kDpiPerMonitor))) return;
  if (const auto thread = User32Dpi<SetThreadContext>("SetThreadDpiAwarenessContext")) {
    if (!thread(kDpiPerMonitorV2)) thread(kDpiPerMonitor);
  }
}

// How the system shows a program that is not DPI-aware, as tests/helpers/dpi_probe.exe
// finds it. Windows 7 and Wine 8 show it as it is; Windows 8.1 and later, and Wine 10,
// stretch it by the display's DPI / 96.
struct UnawareWindows {
  double stretch = 1;  // its windows' size on the display over their own
  // The thread that owns such a window reads its rectangle, in a per-monitor-aware
  // context, as another thread does: in physical pixels. Wine 10 gives the owning thread
  // the window's own, unstretched rectangle instead.
  bool ownerReadsPhysical = true;
  std::string details;  // what the probe read, for a message
};
std::string BuiltDpiProbe();
UnawareWindows ProbeUnawareWindows();

// ProbeUnawareWindows().stretch applied to a length in the window's own pixels.
int Stretched(int length, double stretch);

}  // namespace harness
