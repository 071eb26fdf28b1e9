// Keeps a test lane's desktop open for the whole run, as a Windows session keeps its own.
// Wine's server closes a desktop a second after the last program on it ends: its owner
// (explorer) is told to quit and the next program starts a new one. A test started within
// that second can join the desktop that is going away; its windows then never show and
// the processes it starts do not come up. A hidden window makes this program a user of
// the desktop; it never shows, takes no input and ends with the lane's server.
// Usage: desktop_keeper READY, a file it writes once its window is on the desktop.
#include <windows.h>

#include <cstdlib>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc != 2) return 2;
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = "TremblixTestDesktopKeeper";
  if (!RegisterClassA(&wc)) return 1;
  // Never shown: no test finds it, by point, by focus or on the display.
  if (!CreateWindowExA(WS_EX_TOOLWINDOW, wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                       nullptr, instance, nullptr))
    return 1;
  const HANDLE ready = CreateFileA(__argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(ready);
  // Pumps, so that a message sent to every top-level window never waits on it.
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
