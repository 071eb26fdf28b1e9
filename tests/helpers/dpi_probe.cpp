// How the system shows a program that is not DPI-aware, as this one is not (it has no
// manifest), like tremblix.exe: it creates a window 200 pixels wide and reads that
// window's rectangle in a per-monitor-aware context, once on the thread that owns the
// window, as tremblix.exe's poll tick does for its own controls, and once on another
// thread. Windows gives both in physical pixels (the window's width times the display's
// DPI / 96 where it stretches the window). Exit code: the owner's width << 16 | the
// other thread's width.
#include <windows.h>

#include <cstdint>

namespace {

using SetDpiContextFn = HANDLE(WINAPI*)(HANDLE);
constexpr int kWidth = 200;
const HANDLE kPerMonitorV2 = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4));
const HANDLE kPerMonitor = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-3));

struct Probe {
  HWND window;
  SetDpiContextFn set;
  LONG width;
};

LONG WidthOf(HWND window, SetDpiContextFn set) {
  HANDLE previous = set ? set(kPerMonitorV2) : nullptr;
  if (set && !previous) previous = set(kPerMonitor);
  RECT rect{};
  GetWindowRect(window, &rect);
  if (previous) set(previous);
  return rect.right - rect.left;
}

// A plain Win32 thread: the release build, which builds this for ./run's demo, has the
// win32 thread model of mingw's g++ 12, which has no std::thread.
DWORD WINAPI ProbeOnOtherThread(void* parameter) {
  auto* probe = static_cast<Probe*>(parameter);
  probe->width = WidthOf(probe->window, probe->set);
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const auto set = reinterpret_cast<SetDpiContextFn>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleA("user32.dll"), "SetThreadDpiAwarenessContext")));
  const HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "dpi probe", WS_POPUP, 100, 100, kWidth,
                                      kWidth, nullptr, nullptr, instance, nullptr);
  if (!window) return 0;
  const LONG owner = WidthOf(window, set);
  Probe other{window, set, 0};
  if (const HANDLE thread = CreateThread(nullptr, 0, ProbeOnOtherThread, &other, 0, nullptr)) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  DestroyWindow(window);
  return static_cast<int>(owner << 16 | other.width);
}
