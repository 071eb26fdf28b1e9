// The click floors: a timer at the given period that posts the same three messages as
// the click tick. The bare timer (floor_clicker) is a thread timer that does only that.
// The required one (REQUIRED_CLICKER, floor_required_clicker) also does what the program
// must while it clicks: it lives between OleInitialize and OleUninitialize and carries
// the program's manifest (floor_themed.rc), so its edit box is the same Common Controls 6
// class; its timers are window timers of its window, dispatched through the message
// loop to its window procedure; on each click tick it reads the target's handle from a
// hidden edit box's text and converts it, since a new pick can change that text at any
// time; and it shows the contact text in a label whose text colour a 500 ms timer sets
// to a random colour, as the program's colour timer runs on while it clicks. Clicking CPU
// time and the click rhythm are judged against the required one.
// Command line: TARGET_HANDLE PERIOD_MS (decimal). Ends on WM_QUIT posted to its thread.
#include <windows.h>

#include <cstdint>
#include <cstdlib>

#if defined(REQUIRED_CLICKER)
#include <ole2.h>

#include "benchmark/floor_number.h"
#include "common/random.h"
#endif

namespace {

// The handle as decimal text, sign-extended as the program reads it back.
HWND HandleFrom(long value) { return reinterpret_cast<HWND>(static_cast<intptr_t>(value)); }

constexpr LPARAM kClickPoint = MAKELPARAM(105, 398);

#if defined(REQUIRED_CLICKER)
constexpr wchar_t kClass[] = L"TremblixBenchRequiredClicker";
constexpr UINT_PTR kClickTimer = 1;
constexpr UINT_PTR kColourTimer = 2;
constexpr UINT kColourPeriodMs = 500;
// The main window's size and style, the contact label's text and place in it, and the
// handle box's style (form/main_window.cpp).
constexpr int kWidth = 292;
constexpr int kHeight = 106;
constexpr RECT kLabelPlace = {144, 32, 136, 16};  // left, top, width, height
constexpr wchar_t kContactText[] = L"     Corvaneqq274618935";

struct Clicker {
  HWND handleBox = nullptr;
  HWND label = nullptr;
  COLORREF labelColour = RGB(0, 0, 0);
  // The same generator as the program's, so the label shows the same colours.
  common::Random random;
};
Clicker clicker;

void OnClickTick() {
  wchar_t content[64];
  GetWindowTextW(clicker.handleBox, content, 64);
  const HWND target = HandleFrom(FloorHandleNumber(content));
  PostMessageA(target, WM_MOUSEMOVE, MK_RBUTTON, kClickPoint);
  PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, kClickPoint);
  PostMessageA(target, WM_LBUTTONUP, 0, kClickPoint);
}

void OnColourTick() {
  const int32_t red = clicker.random.Between(0, 255);
  const int32_t green = clicker.random.Between(0, 255);
  const int32_t blue = clicker.random.Between(0, 255);
  clicker.labelColour = common::Rgb(red, green, blue);
  // The label paints itself anew, old text wiped, at the next message retrieved.
  InvalidateRect(clicker.label, nullptr, TRUE);
}

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kClickTimer) OnClickTick();
      if (wParam == kColourTimer) OnColourTick();
      return 0;
    case WM_CTLCOLORSTATIC: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, clicker.labelColour);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Above the program's centred window and clear of the recording targets the benchmark
// puts at the screen's sides, so that neither covers the other's label. The handle box
// is a hidden child, as the program's is; it holds the handle as the picker writes it.
HWND ShowWindowWithLabel(HINSTANCE instance, long handle) {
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
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  clicker.label = CreateWindowExW(0, L"STATIC", kContactText, WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP |
                                                                  SS_CENTERIMAGE | SS_NOPREFIX,
                                  kLabelPlace.left, kLabelPlace.top, kLabelPlace.right, kLabelPlace.bottom,
                                  window, nullptr, instance, nullptr);
  wchar_t text[16];
  wsprintfW(text, L"%ld", handle);
  clicker.handleBox = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", text, WS_CHILD | ES_AUTOHSCROLL | ES_CENTER, 0,
                                      0, 96, 20, window, nullptr, instance, nullptr);
  if (!clicker.label || !clicker.handleBox) return nullptr;
  SendMessageW(clicker.label, WM_SETFONT, font, FALSE);
  SendMessageW(clicker.handleBox, WM_SETFONT, font, FALSE);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

int Run(HINSTANCE instance, long handle, UINT period) {
  const HWND window = ShowWindowWithLabel(instance, handle);
  if (!window) return 4;
  SetTimer(window, kColourTimer, kColourPeriodMs, nullptr);
  SetTimer(window, kClickTimer, period, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
#endif

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  char* rest = nullptr;
  const long handle = std::strtol(commandLine, &rest, 10);
  const UINT period = static_cast<UINT>(std::strtoul(rest, nullptr, 10));
  if (period == 0) return 2;
#if defined(REQUIRED_CLICKER)
  // The program starts OLE before anything else and ends it last (runtime/process.cpp).
  const bool ole = SUCCEEDED(OleInitialize(nullptr));
  const int result = Run(instance, handle, period);
  if (ole) OleUninitialize();
  return result;
#else
  (void)instance;
  const HWND target = HandleFrom(handle);
  const UINT_PTR clickTimer = SetTimer(nullptr, 0, period, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message != WM_TIMER || msg.hwnd != nullptr || msg.wParam != clickTimer) {
      DispatchMessageW(&msg);
      continue;
    }
    PostMessageA(target, WM_MOUSEMOVE, MK_RBUTTON, kClickPoint);
    PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, kClickPoint);
    PostMessageA(target, WM_LBUTTONUP, 0, kClickPoint);
  }
  return 0;
#endif
}
