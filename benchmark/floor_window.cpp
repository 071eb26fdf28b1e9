// Two start-up and memory floors beside the required one (floor_required.cpp): the least
// a Win32 program does to show one empty window of the main window's size and style,
// built with the same toolchain and flags. The bare floor is that window alone. The
// themed floor (THEMED_FLOOR) adds the program's own application manifest (its Common
// Controls 6 dependency, floor_themed.rc) and one push button, so that themed comctl32
// loads and draws as it does in tremblix.exe. They show where the required floor stands.
#include <windows.h>

namespace {

#if defined(THEMED_FLOOR)
constexpr wchar_t kClass[] = L"TremblixBenchThemedFloor";
constexpr wchar_t kTitle[] = L"tremblix themed floor";
#else
constexpr wchar_t kClass[] = L"TremblixBenchFloor";
constexpr wchar_t kTitle[] = L"tremblix floor";
#endif
constexpr int kWidth = 292;
constexpr int kHeight = 106;

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int Run(HINSTANCE instance) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = FloorProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);
  // Centred like the main window, so all are measured at the same place on screen.
  const HWND window = CreateWindowExW(
      0, kClass, kTitle, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
      (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2, (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2,
      kWidth, kHeight, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
#if defined(THEMED_FLOOR)
  // The manifest makes this the themed button class of Common Controls 6.
  if (!CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 8, 8, 75, 25,
                       window, nullptr, instance, nullptr))
    return 1;
#endif
  ShowWindow(window, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return Run(instance); }
