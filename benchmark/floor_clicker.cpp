// The click floors: a thread timer at the given period that posts the same three
// messages as the click tick. The bare timer (floor_clicker) does only that. The
// required one (REQUIRED_CLICKER, floor_required_clicker) also does what the program
// must while it clicks: on each tick it reads the target's handle from an edit box's
// text and converts it, since a new pick can change that text at any time; and it shows
// the contact text in a label whose text colour a 500 ms timer sets to a random colour,
// as the program's colour timer runs on while it clicks. Clicking CPU time and the click
// rhythm are judged against the required one.
// Command line: TARGET_HANDLE PERIOD_MS (decimal). Ends on WM_QUIT posted to its thread.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>

#if defined(REQUIRED_CLICKER)
#include "common/random.h"
#endif

namespace {

// The handle as decimal text, sign-extended as the program reads it back.
HWND HandleFrom(long value) { return reinterpret_cast<HWND>(static_cast<intptr_t>(value)); }

#if defined(REQUIRED_CLICKER)
constexpr wchar_t kClass[] = L"TremblixBenchRequiredClicker";
constexpr UINT kColourPeriodMs = 500;
// The main window's size and style, and the contact label's text and place in it
// (form/main_window.cpp).
constexpr int kWidth = 292;
constexpr int kHeight = 106;
constexpr RECT kLabelPlace = {144, 32, 136, 16};  // left, top, width, height
constexpr wchar_t kContactText[] = L"     Corvaneqq274618935";

COLORREF labelColour = RGB(0, 0, 0);

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CTLCOLORSTATIC) {
    const HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, labelColour);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Above the program's centred window and clear of the recording targets the benchmark
// puts at the screen's sides, so that neither covers the other's label.
HWND ShowWindowWithLabel(HINSTANCE instance) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = FloorProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);
  const HWND window = CreateWindowExW(0, kClass, L"tremblix required clicker",
                                      WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                                      (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2,
                                      GetSystemMetrics(SM_CYSCREEN) / 4 - kHeight / 2, kWidth, kHeight, nullptr,
                                      nullptr, instance, nullptr);
  if (!window) return nullptr;
  const HWND label = CreateWindowExW(0, L"STATIC", kContactText, WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP |
                                                                     SS_CENTERIMAGE | SS_NOPREFIX,
                                     kLabelPlace.left, kLabelPlace.top, kLabelPlace.right, kLabelPlace.bottom,
                                     window, nullptr, instance, nullptr);
  if (!label) return nullptr;
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  return label;
}
#endif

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
  const HWND label = ShowWindowWithLabel(instance);
  if (!label) return 4;
  // The same generator as the program's, so the label shows the same colours.
  common::Random random;
  const UINT_PTR colourTimer = SetTimer(nullptr, 0, kColourPeriodMs, nullptr);
#else
  (void)instance;
  const HWND target = HandleFrom(handle);
#endif

  const UINT_PTR clickTimer = SetTimer(nullptr, 0, period, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message != WM_TIMER || msg.hwnd != nullptr) {
      DispatchMessageW(&msg);
      continue;
    }
#if defined(REQUIRED_CLICKER)
    if (msg.wParam == colourTimer) {
      const int32_t red = random.Between(0, 255);
      const int32_t green = random.Between(0, 255);
      const int32_t blue = random.Between(0, 255);
      labelColour = common::Rgb(red, green, blue);
      // The label paints itself anew, old text wiped, at the next message retrieved.
      InvalidateRect(label, nullptr, TRUE);
      continue;
    }
#endif
    if (msg.wParam != clickTimer) continue;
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
