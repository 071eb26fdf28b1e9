// Keeps a test lane's desktop open for the whole run, as a Windows session keeps its own.
// Wine's server closes a desktop a second after the last program on it ends: its owner
// (explorer) is told to quit and the next program starts a new one. A test started within
// that second can join the desktop that is going away; its windows then never show and
// the processes it starts do not come up. A hidden window makes this program a user of
// the desktop; it never shows, takes no input and ends with the lane's server.
#include <windows.h>

namespace {

LRESULT CALLBACK KeeperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = KeeperProc;
  wc.hInstance = instance;
  wc.lpszClassName = "TremblixTestDesktopKeeper";
  if (!RegisterClassA(&wc)) return 1;
  // Never shown: no test finds it, by point, by focus or on the display.
  if (!CreateWindowExA(WS_EX_TOOLWINDOW, wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                       nullptr, instance, nullptr))
    return 1;
  // Pumps, so that a message sent to every top-level window never waits on it.
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
