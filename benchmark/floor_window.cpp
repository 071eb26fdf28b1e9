// The start-up and memory floors: the least a Win32 program does to show one empty
// window of the main window's size and style, built with the same toolchain and flags.
// Built three times. The bare floor is that window alone. The themed floor
// (THEMED_FLOOR) adds the program's own application manifest (its Common Controls 6
// dependency, floor_themed.rc) and one push button, so that themed comctl32 loads and
// draws as it does in tremblix.exe. The required floor (REQUIRED_FLOOR, the same
// manifest) is what the program must do at the least: it shows the main window's Chinese
// texts in the main window's font, in controls of the same kinds, and runs its whole
// life between OleInitialize and OleUninitialize, as the program must. Start-up and
// memory are judged against the required floor; the other two show where it stands.
#include <windows.h>
#if defined(REQUIRED_FLOOR)
#include <ole2.h>
#endif

namespace {

#if defined(REQUIRED_FLOOR)
constexpr wchar_t kClass[] = L"TremblixBenchRequiredFloor";
constexpr wchar_t kTitle[] = L"tremblix required floor";
#elif defined(THEMED_FLOOR)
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

#ifdef REQUIRED_FLOOR
// The main window's texts where its controls stand, in its font (form/main_window.cpp).
struct Text {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
  const wchar_t* text;
  RECT place;  // left, top, width, height
};
constexpr Text kTexts[] = {
    {L"STATIC", SS_LEFTNOWORDWRAP, 0, L"     Corvaneqq274618935", {144, 32, 136, 16}},
    {L"STATIC", SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, 0, L"看电脑性能调 ms", {40, 24, 104, 16}},
    {L"EDIT", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, L"1", {40, 8, 96, 16}},
    {L"BUTTON", BS_PUSHBUTTON | BS_MULTILINE, 0, L"开始", {144, 8, 40, 24}},
};

bool CreateTexts(HWND window, HINSTANCE instance) {
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  for (const Text& t : kTexts) {
    const HWND control = CreateWindowExW(t.exStyle, t.className, t.text, WS_CHILD | WS_VISIBLE | t.style,
                                         t.place.left, t.place.top, t.place.right, t.place.bottom, window,
                                         nullptr, instance, nullptr);
    if (!control) return false;
    SendMessageW(control, WM_SETFONT, font, FALSE);
  }
  return true;
}
#endif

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
#if defined(REQUIRED_FLOOR)
  if (!CreateTexts(window, instance)) return 1;
#elif defined(THEMED_FLOOR)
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

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
#if defined(REQUIRED_FLOOR)
  // The program starts OLE before anything else and ends it last (runtime/process.cpp).
  const bool ole = SUCCEEDED(OleInitialize(nullptr));
  const int result = Run(instance);
  if (ole) OleUninitialize();
  return result;
#else
  return Run(instance);
#endif
}
