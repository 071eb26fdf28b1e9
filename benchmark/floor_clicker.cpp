// The click-rhythm floor: a bare thread timer at the given period that posts the same
// three messages as the click tick, and nothing else.
// Command line: TARGET_HANDLE PERIOD_MS (decimal). Ends on WM_QUIT posted to its thread.
#include <windows.h>

#include <cstdint>
#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  char* rest = nullptr;
  // The handle as decimal text, sign-extended as the program reads it back.
  const HWND target = reinterpret_cast<HWND>(static_cast<intptr_t>(std::strtol(commandLine, &rest, 10)));
  const UINT period = static_cast<UINT>(std::strtoul(rest, nullptr, 10));
  if (period == 0) return 2;
  constexpr LPARAM kClickPoint = MAKELPARAM(105, 398);

  SetTimer(nullptr, 0, period, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message != WM_TIMER) continue;
    PostMessageA(target, WM_MOUSEMOVE, MK_RBUTTON, kClickPoint);
    PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, kClickPoint);
    PostMessageA(target, WM_LBUTTONUP, 0, kClickPoint);
  }
  return 0;
}
