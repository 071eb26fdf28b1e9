// The required floor: the least a program must do to show the main window as the form
// describes it and to click as it must, built with the same toolchain and flags from its
// own sources and libjpeg, linking nothing of the program, so that a slower part of the
// program cannot slow its floor alike. Start-up, memory and the clicking CPU time are
// judged against it, so it does every part the program cannot leave out, each in the
// plainest way Windows offers, and nothing the program does by choice:
// - its whole life between OleInitialize and OleUninitialize (the program starts OLE first);
// - the program's own resources (form/tremblix.rc, data only): its manifest, so that
//   Common Controls 6 draws the controls; its application icon, on the window big and
//   small; the pictures' JPEG bytes;
// - the main window's size, style and centred place, and its texts stored as the program
//   stores them, in GBK, turned into UTF-16 through code page 936 at run time;
// - each of the form's windowed controls in its kind, place and control ID, in the
//   default GUI font: both labels, both edit boxes (the handle box hidden, neither limited
//   in length), the button, the contact label and the two picture boxes;
// - the two pictures decoded with libjpeg when the window is made and drawn: the arrow
//   stretched with HALFTONE inside a one-pixel border, the banner at natural size on the
//   button face;
// - the contact label transparent (floor_label.h), and a 500 ms timer that gives it a new
//   random colour, repainted at once, from the program's first moment on;
// - the focus given to the button when the window is first activated;
// - the Start/Stop button: the period box read as a number starts a window timer at that
//   period, a second press stops it, the caption says which; on each tick the handle box
//   is read anew and converted (floor_number.h), and the same three messages are posted
//   to the window it names. The benchmark drives this button as it drives the program's.
// The pointers over the picture boxes are loaded when the pointer first comes over them,
// in the program as here, so neither loads one at start-up.
#include <windows.h>

#include <ole2.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>  // jpeglib.h uses FILE without including it
#include <cstdlib>
#include <iterator>

#include <jpeglib.h>

#include "benchmark/floor_label.h"
#include "benchmark/floor_number.h"
#include "form/resource.h"  // the resource script's identifiers

namespace {

constexpr wchar_t kClass[] = L"TremblixBenchRequiredFloor";
constexpr int kWidth = 292;
constexpr int kHeight = 106;
// The form's timers by control ID.
constexpr UINT_PTR kColourTimer = 100;
constexpr UINT_PTR kClickTimer = 106;
constexpr UINT kColourPeriodMs = 500;
constexpr LPARAM kClickPoint = MAKELPARAM(105, 398);

struct Control {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
  const char* text;  // GBK, as the program stores its texts
  RECT place;        // left, top, width, height
  int id;            // the program's control ID: 100 and the place in the form's table
};
// The form's windowed controls in its stored order (form/main_window.cpp).
constexpr int kLabelId = 101, kBannerId = 102, kPeriodId = 104, kButtonId = 107, kHandleId = 109, kArrowId = 110;
constexpr Control kControls[] = {
    {floor_label::kClass, WS_VISIBLE, WS_EX_TRANSPARENT, "     Corvaneqq274618935", {144, 32, 136, 16}, kLabelId},
    {L"STATIC", WS_VISIBLE | SS_OWNERDRAW, 0, "", {192, 8, 96, 24}, kBannerId},
    {L"STATIC", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, 0, "看电脑性能调 ms", {40, 24, 104, 16}, 103},
    {L"EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, "1", {40, 8, 96, 16}, kPeriodId},
    {L"STATIC", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, 0, "", {8, 56, 272, 16}, 105},
    {L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE, 0, "开始", {144, 8, 40, 24}, kButtonId},
    {L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL | ES_CENTER, WS_EX_CLIENTEDGE, "", {158, 85, 104, 33}, kHandleId},  // hidden
    {L"STATIC", WS_VISIBLE | SS_OWNERDRAW | WS_BORDER, 0, "", {5, 5, 32, 32}, kArrowId},
};

struct Picture {
  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;
};

struct Floor {
  HWND button = nullptr, periodBox = nullptr, handleBox = nullptr, label = nullptr;
  HFONT font = nullptr;
  bool clicking = false;
  Picture arrow, banner;
};
Floor floor;

// Long enough for every text of the form.
struct WideText {
  wchar_t units[64] = {};
  explicit WideText(const char* gbk) { MultiByteToWideChar(936, 0, gbk, -1, units, 64); }
};

// libjpeg's errors must not return: they jump back to Decode.
struct JpegErrors {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};
[[noreturn]] void JumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
void Quiet(j_common_ptr, int) {}
void NoOutput(j_common_ptr) {}
void NoText(j_common_ptr, char* buffer) { buffer[0] = '\0'; }
void NoReset(j_common_ptr) {}

// The JPEG bytes of an RCDATA resource into a top-down 32-bit DIB.
Picture Decode(int resource) {
  const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(resource), reinterpret_cast<LPCWSTR>(RT_RCDATA));
  const HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  const auto* bytes = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
  if (!bytes) return {};
  static jpeg_decompress_struct info;  // static: intact across the jump
  static JpegErrors errors;
  static Picture picture;
  picture = {};
  errors.base = {};
  errors.base.error_exit = JumpBack;
  errors.base.emit_message = Quiet;
  errors.base.output_message = NoOutput;
  errors.base.format_message = NoText;
  errors.base.reset_error_mgr = NoReset;
  info.err = &errors.base;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return {};
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, SizeofResource(nullptr, found));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&info);
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
  bmi.bmiHeader.biWidth = static_cast<LONG>(info.output_width);
  bmi.bmiHeader.biHeight = -static_cast<LONG>(info.output_height);
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  picture.bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  picture.width = static_cast<int>(info.output_width);
  picture.height = static_cast<int>(info.output_height);
  while (bits && info.output_scanline < info.output_height) {
    JSAMPROW row = static_cast<JSAMPLE*>(bits) + 4 * info.output_width * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return picture;
}

void Draw(const DRAWITEMSTRUCT& item) {
  const Picture& picture = item.CtlID == kArrowId ? floor.arrow : floor.banner;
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

void OnColourTick() {
  // Red, green, blue in this order: the C library's generator, never seeded, is the
  // program's sequence.
  const int red = std::rand() % 256;
  const int green = std::rand() % 256;
  const int blue = std::rand() % 256;
  floor_label::Recolour(floor.label, RGB(red, green, blue));
}

void OnClickTick() {
  const HWND target = reinterpret_cast<HWND>(static_cast<intptr_t>(floor_number::In(floor.handleBox)));
  PostMessageA(target, WM_MOUSEMOVE, MK_RBUTTON, kClickPoint);
  PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, kClickPoint);
  PostMessageA(target, WM_LBUTTONUP, 0, kClickPoint);
}

void OnStartStop(HWND window) {
  if (!floor.clicking) {
    const int32_t period = floor_number::In(floor.periodBox);
    floor.clicking = period > 0 && SetTimer(window, kClickTimer, static_cast<UINT>(period), nullptr);
    SetWindowTextW(floor.button, WideText("停止").units);
  } else {
    KillTimer(window, kClickTimer);
    floor.clicking = false;
    SetWindowTextW(floor.button, WideText("开始").units);
  }
}

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kClickTimer) OnClickTick();
      if (wParam == kColourTimer) OnColourTick();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED) OnStartStop(window);
      return 0;
    case WM_DRAWITEM:
      Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_SETFOCUS:
      SetFocus(floor.button);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool CreateControls(HWND window, HINSTANCE instance) {
  for (const Control& c : kControls) {
    const HWND control = CreateWindowExW(c.exStyle, c.className, WideText(c.text).units,
                                         WS_CHILD | WS_CLIPSIBLINGS | c.style, c.place.left, c.place.top,
                                         c.place.right, c.place.bottom, window,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
    if (!control) return false;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(floor.font), FALSE);
    if (lstrcmpW(c.className, L"EDIT") == 0) SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
    if (c.id == kButtonId) floor.button = control;
    if (c.id == kPeriodId) floor.periodBox = control;
    if (c.id == kHandleId) floor.handleBox = control;
    if (c.id == kLabelId) floor.label = control;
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
  floor_label::Register(instance);
  floor.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  floor_label::look.font = floor.font;
  const HWND window = CreateWindowExW(
      0, kClass, WideText("Corvane-Tremblix").units, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
      (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2, (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2, kWidth,
      kHeight, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  floor.arrow = Decode(IDR_ARROW_PICTURE);
  floor.banner = Decode(IDR_BANNER_PICTURE);
  if (!CreateControls(window, instance)) return 1;
  SetTimer(window, kColourTimer, kColourPeriodMs, nullptr);
  ShowWindow(window, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Only key messages make characters: for the rest, every tick among them, the call
    // would do nothing.
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // The program starts OLE before anything else and ends it last.
  const bool ole = SUCCEEDED(OleInitialize(nullptr));
  const int result = Run(instance);
  if (ole) OleUninitialize();
  return result;
}
