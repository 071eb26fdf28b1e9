// The themed floor: the empty window of floor_window.cpp with the program's own
// application manifest (its Common Controls 6 dependency, floor_themed.rc) and one push
// button, so that themed comctl32 loads and draws as it does in tremblix.exe. Themed
// controls are kept on purpose, so this, not the bare window, is what start-up and
// memory are judged against.
#include <windows.h>

namespace {

constexpr wchar_t kClass[] = L"TremblixBenchThemedFloor";
constexpr int kWidth = 292;
constexpr int kHeight = 106;

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = FloorProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);
  const HWND window = CreateWindowExW(
      0, kClass, L"tremblix themed floor", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
      (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2, (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2,
      kWidth, kHeight, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  // The manifest makes this the themed button class of Common Controls 6.
  if (!CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 8, 8, 75, 25,
                       window, nullptr, instance, nullptr))
    return 1;
  ShowWindow(window, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
