// The click floors: a thread timer at the given period that posts the same three
// messages as the click tick. The bare timer (floor_clicker) does only that. The
// required one (REQUIRED_CLICKER, floor_required_clicker) also does what the click tick
// must: on each tick it reads the target's handle from an edit box's text and converts
// it, since a new pick can change that text at any time. Clicking CPU time and the
// click rhythm are judged against the required one.
// Command line: TARGET_HANDLE PERIOD_MS (decimal). Ends on WM_QUIT posted to its thread.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>

namespace {

// The handle as decimal text, sign-extended as the program reads it back.
HWND HandleFrom(long value) { return reinterpret_cast<HWND>(static_cast<intptr_t>(value)); }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  char* rest = nullptr;
  const long handle = std::strtol(commandLine, &rest, 10);
  const UINT period = static_cast<UINT>(std::strtoul(rest, nullptr, 10));
  if (period == 0) return 2;
  constexpr LPARAM kClickPoint = MAKELPARAM(105, 398);
#if defined(REQUIRED_CLICKER)
  // Hidden, as the program's handle box is; it holds the handle as the picker writes it.
  const HWND handleBox = CreateWindowExA(0, "EDIT", "", WS_POPUP | ES_AUTOHSCROLL, 0, 0, 96, 16, nullptr, nullptr,
                                         instance, nullptr);
  if (!handleBox) return 3;
  char text[16];
  wsprintfA(text, "%ld", handle);
  SetWindowTextA(handleBox, text);
#else
  (void)instance;
  const HWND target = HandleFrom(handle);
#endif

  SetTimer(nullptr, 0, period, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message != WM_TIMER) {
      DispatchMessageW(&msg);
      continue;
    }
#if defined(REQUIRED_CLICKER)
    wchar_t content[64];
    GetWindowTextW(handleBox, content, 64);
    const HWND target = HandleFrom(std::wcstol(content, nullptr, 10));
#endif
    PostMessageA(target, WM_MOUSEMOVE, MK_RBUTTON, kClickPoint);
    PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, kClickPoint);
    PostMessageA(target, WM_LBUTTONUP, 0, kClickPoint);
  }
  return 0;
}
