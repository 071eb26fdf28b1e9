// The picture box: a JPEG picture drawn stretched or at natural size on the button
// face colour, its own mouse pointer, and the left-button events.
#include "runtime/dpi.h"
#include "runtime/form_internal.h"
#include "runtime/gdi.h"

namespace rt {

const wchar_t kPictureBoxClass[] = L"TremblixPictureBox";

namespace {

constexpr int kHalftoneMinimumBitsPerPixel = 17;

Control* PictureBoxOf(HWND hwnd) {
  Form* form = FormOf(GetParent(hwnd));
  const int index = ControlIndexOf(hwnd);
  if (!form || index < 0) return nullptr;
  return &form->controls[index];
}

void DrawPicture(HDC dc, const RECT& area, const Control& control, int dpi) {
  const Picture& picture = control.picture;
  HBRUSH background = GetSysColorBrush(COLOR_BTNFACE);
  if (!picture.bitmap) {
    FillRect(dc, &area, background);
    return;
  }
  const MemoryDc source(dc);
  const Selection selected(source, picture.bitmap);
  const bool stretch = control.desc->flags & kStretch;
  // At natural size the picture keeps its proportion to the box: it scales with the form.
  const int width = stretch ? area.right : Scaled(picture.width, dpi);
  const int height = stretch ? area.bottom : Scaled(picture.height, dpi);
  if (width == picture.width && height == picture.height) {
    BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
  } else {
    const bool deep = GetDeviceCaps(dc, BITSPIXEL) >= kHalftoneMinimumBitsPerPixel;
    SetStretchBltMode(dc, deep ? HALFTONE : COLORONCOLOR);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, width, height, source, 0, 0, picture.width, picture.height, SRCCOPY);
  }
  if (!stretch) {
    ExcludeClipRect(dc, 0, 0, width, height);
    FillRect(dc, &area, background);
  }
}

void Paint(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  const Form* form = FormOf(GetParent(hwnd));
  if (const Control* control = PictureBoxOf(hwnd)) {
    RECT area;  // inside the border
    GetClientRect(hwnd, &area);
    DrawPicture(dc, area, *control, form->dpi);
  }
  EndPaint(hwnd, &paint);
}

bool SetPointer(HWND hwnd, LPARAM lParam) {
  const Form* form = FormOf(GetParent(hwnd));
  Control* control = PictureBoxOf(hwnd);
  if (LOWORD(lParam) != HTCLIENT || !form || !control) return false;
  const HCURSOR pointer = ControlPointer(*form, *control);
  if (!pointer) return false;
  SetCursor(pointer);
  return true;
}

// Raised before the box's own handling, which then goes on as usual.
void RaiseButton(HWND hwnd, Event event, WPARAM wParam, LPARAM lParam) {
  Form* form = FormOf(GetParent(hwnd));
  const int index = ControlIndexOf(hwnd);
  if (form && index >= 0) RaiseMouse(*form, index, event, wParam, lParam);
}

LRESULT PictureBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_SETCURSOR:
      if (SetPointer(hwnd, lParam)) return TRUE;
      break;
    case WM_LBUTTONDOWN:
      RaiseButton(hwnd, Event::LeftDown, wParam, lParam);
      break;
    case WM_LBUTTONUP:
      RaiseButton(hwnd, Event::LeftUp, wParam, lParam);
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterPictureBoxClass(HINSTANCE instance) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Guarded<PictureBoxProc>;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kPictureBoxClass;
  RegisterClassExW(&wc);
}

void SetPicture(Form& form, PictureBox picture, Bytes jpeg) {
  const int control = picture.index;
  if (control < 0 || control >= static_cast<int>(form.controls.size())) return;
  Control& box = form.controls[control];
  box.picture = DecodeJpeg(jpeg);
  if (box.hwnd) InvalidateRect(box.hwnd, nullptr, FALSE);
}

void ReleasePictures(Form& form) {
  for (Control& control : form.controls) control.picture = {};
}

}  // namespace rt
