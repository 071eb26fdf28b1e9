// The required floor: the least a program must do to show the main window as the form
// describes it, built with the same toolchain and flags. The program's start-up and memory
// are judged against it, so it does every part the program cannot leave out, each in the
// plainest way Windows offers, and nothing the program does by choice:
// - its whole life between OleInitialize and OleUninitialize (the program starts OLE first);
// - the program's own resources (form/tremblix.rc): its manifest, so that Common Controls 6
//   draws the controls; its application icon, on the window big and small; the pictures'
//   JPEG bytes;
// - the main window's size, style and centred place, and its texts stored as the program
//   stores them, in GBK, turned into UTF-16 through code page 936 at run time;
// - each of the form's windowed controls in its kind and place, in the default GUI font:
//   both labels, both edit boxes (the handle box hidden, neither limited in length), the
//   button, the contact label and the two picture boxes;
// - the two pictures decoded with libjpeg when the window is made (the runtime's decoder,
//   the one path from JPEG bytes to a bitmap the program has) and drawn: the arrow
//   stretched with HALFTONE inside a one-pixel border, the banner at natural size on the
//   button face;
// - the 500 ms colour timer started, and the focus given to the button when the window is
//   first activated.
// The pointers over the picture boxes are loaded when the pointer first comes over them,
// in the program as here, so neither loads one at start-up.
#include <windows.h>

#include <ole2.h>

#include <iterator>

#include "form/main_window.h"
#include "form/resource.h"
#include "runtime/jpeg_picture.h"

namespace {

constexpr wchar_t kClass[] = L"TremblixBenchRequiredFloor";
constexpr int kWidth = 292;
constexpr int kHeight = 106;
constexpr UINT_PTR kColourTimer = 1;
constexpr UINT kColourPeriodMs = 500;

enum Picture { kArrow, kBanner, kPictures };

struct Control {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
  const char* text;  // GBK, as the program stores its texts
  RECT place;        // left, top, width, height
};
// The form's windowed controls in its stored order (form/main_window.cpp); a control's id
// is its place in this table.
constexpr int kButtonId = 5, kArrowId = 7;
constexpr Control kControls[] = {
    {L"STATIC", WS_VISIBLE | SS_LEFTNOWORDWRAP, WS_EX_TRANSPARENT, "     Corvaneqq274618935", {144, 32, 136, 16}},
    {L"STATIC", WS_VISIBLE | SS_OWNERDRAW, 0, "", {192, 8, 96, 24}},
    {L"STATIC", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, 0, "看电脑性能调 ms", {40, 24, 104, 16}},
    {L"EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, "1", {40, 8, 96, 16}},
    {L"STATIC", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, 0, "", {8, 56, 272, 16}},
    {L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE, 0, "开始", {144, 8, 40, 24}},
    {L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL | ES_CENTER, WS_EX_CLIENTEDGE, "", {158, 85, 104, 33}},  // hidden
    {L"STATIC", WS_VISIBLE | SS_OWNERDRAW | WS_BORDER, 0, "", {5, 5, 32, 32}},
};

rt::Picture pictures[kPictures];
HWND button = nullptr;

// Long enough for every text of the form.
struct WideText {
  wchar_t units[64] = {};
  explicit WideText(const char* gbk) { MultiByteToWideChar(936, 0, gbk, -1, units, 64); }
};

void Draw(const DRAWITEMSTRUCT& item) {
  const rt::Picture& picture = pictures[item.CtlID == kArrowId ? kArrow : kBanner];
  const HDC source = CreateCompatibleDC(item.hDC);
  const HGDIOBJ previous = SelectObject(source, picture.bitmap);
  const RECT& area = item.rcItem;
  if (item.CtlID == kArrowId) {
    SetStretchBltMode(item.hDC, HALFTONE);
    SetBrushOrgEx(item.hDC, 0, 0, nullptr);
    StretchBlt(item.hDC, 0, 0, area.right, area.bottom, source, 0, 0, picture.width, picture.height, SRCCOPY);
  } else {
    BitBlt(item.hDC, 0, 0, picture.width, picture.height, source, 0, 0, SRCCOPY);
    ExcludeClipRect(item.hDC, 0, 0, picture.width, picture.height);
    FillRect(item.hDC, &area, GetSysColorBrush(COLOR_BTNFACE));
  }
  SelectObject(source, previous);
  DeleteDC(source);
}

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DRAWITEM:
      Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_SETFOCUS:
      SetFocus(button);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool CreateControls(HWND window, HINSTANCE instance) {
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  for (int id = 0; id < static_cast<int>(std::size(kControls)); ++id) {
    const Control& c = kControls[id];
    const HWND control = CreateWindowExW(c.exStyle, c.className, WideText(c.text).units,
                                         WS_CHILD | WS_CLIPSIBLINGS | c.style, c.place.left, c.place.top,
                                         c.place.right, c.place.bottom, window,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (!control) return false;
    SendMessageW(control, WM_SETFONT, font, FALSE);
    if (lstrcmpW(c.className, L"EDIT") == 0) SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
    if (id == kButtonId) button = control;
  }
  return true;
}

int Run(HINSTANCE instance) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FloorProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  RegisterClassExW(&wc);
  const HWND window = CreateWindowExW(
      0, kClass, WideText("Corvane-Tremblix").units, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
      (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2, (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2, kWidth,
      kHeight, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  pictures[kArrow] = rt::DecodeJpeg(form::ArrowPicture());
  pictures[kBanner] = rt::DecodeJpeg(form::BannerPicture());
  if (!CreateControls(window, instance)) return 1;
  SetTimer(window, kColourTimer, kColourPeriodMs, nullptr);
  ShowWindow(window, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

}  // namespace

// The runtime's decoder brings libstdc++'s exception support; its terminate handler, which
// prints a demangled type name to a console, is replaced as the program replaces it
// (runtime/uncaught_exceptions.cpp), so the floor carries no more of libstdc++ than it.
namespace __gnu_cxx {
void __verbose_terminate_handler() { ExitProcess(3); }
}  // namespace __gnu_cxx

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // The program starts OLE before anything else and ends it last (runtime/process.cpp).
  const bool ole = SUCCEEDED(OleInitialize(nullptr));
  const int result = Run(instance);
  if (ole) OleUninitialize();
  return result;
}
