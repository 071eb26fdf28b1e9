// The controls with a window: creation from the control table, labels, edit boxes,
// the button and the transparent label, and the text properties.
#include <iterator>

#include "runtime/dpi.h"
#include "runtime/form_internal.h"
#include "runtime/gbk_text.h"
#include "runtime/gdi.h"

namespace rt {

const wchar_t kTransparentLabelClass[] = L"TremblixTransparentLabel";

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// One line, left-aligned, vertically centred; cut at the edge, no ellipsis, '&' literal.
constexpr UINT kLabelTextFormat = DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX;

struct WindowKind {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};

WindowKind KindOf(const ControlDesc& desc) {
  switch (desc.kind) {
    case Kind::PictureBox:
      return {kPictureBoxClass, (desc.flags & kBorder) ? WS_BORDER : 0u, 0};
    case Kind::Label:
      return {L"STATIC", static_cast<DWORD>(SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX), 0};
    case Kind::TransparentLabel:
      return {kTransparentLabelClass, 0, WS_EX_TRANSPARENT};
    case Kind::EditBox:
      return {L"EDIT", static_cast<DWORD>(ES_AUTOHSCROLL | ((desc.flags & kCentred) ? ES_CENTER : ES_LEFT)),
              WS_EX_CLIENTEDGE};
    case Kind::Button:
      return {L"BUTTON", static_cast<DWORD>(BS_PUSHBUTTON | BS_MULTILINE), 0};
    case Kind::Timer:
      break;
  }
  return {nullptr, 0, 0};
}

void CreateControl(Form& form, int index) {
  Control& control = form.controls[index];
  const ControlDesc& desc = *control.desc;
  const WindowKind kind = KindOf(desc);
  if (!kind.className) return;

  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | kind.style;
  if (!(desc.flags & kHidden)) style |= WS_VISIBLE;
  if (desc.flags & kTabStop) style |= WS_TABSTOP;
  const RECT place = ControlRect(form, index);

  control.hwnd = CreateWindowExW(kind.exStyle, kind.className, WideFromGbk(desc.text).c_str(), style,
                                 place.left, place.top, place.right - place.left, place.bottom - place.top, form.hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index)),
                                 GetModuleHandleW(nullptr), nullptr);
  if (!control.hwnd) FatalError(0, std::string("创建窗口组件“") + desc.name + "”失败!");
  SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(form.font), FALSE);
  if (desc.kind == Kind::EditBox) SendMessageW(control.hwnd, EM_SETLIMITTEXT, 0, 0);  // no limit
  if (desc.kind == Kind::PictureBox && desc.picture) SetPicture(form, PictureBox{index}, desc.picture());
}

void PaintTransparentLabel(HWND hwnd) {
  Form* form = FormOf(GetParent(hwnd));
  const int index = ControlIndexOf(hwnd);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  if (form && index >= 0) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(hwnd, text.data(), length + 1);
    RECT area;
    GetClientRect(hwnd, &area);
    const Selection selected(dc, form->font);
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, form->controls[index].textColour);
    DrawTextW(dc, text.c_str(), length, &area, kLabelTextFormat);
  }
  EndPaint(hwnd, &paint);
}

// What lies under the label is the window's own background (the form's window draws
// nothing else): the window erases it into the label's DC, moved to the label's place,
// so the label shows it through without a paint of the window itself.
void EraseUnder(HWND hwnd, HDC dc) {
  const HWND parent = GetParent(hwnd);
  POINT place = {0, 0};
  MapWindowPoints(hwnd, parent, &place, 1);
  POINT origin;
  OffsetViewportOrgEx(dc, -place.x, -place.y, &origin);
  SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
}

// Wiped and drawn anew before this returns, in the label's own DC: one paint instead
// of an erase of the window under it and a paint of the label after.
void RedrawNow(HWND hwnd) { RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

LRESULT TransparentLabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      EraseUnder(hwnd, reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_PAINT:
      PaintTransparentLabel(hwnd);
      return 0;
    case WM_SETTEXT: {
      LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      RedrawNow(hwnd);
      return result;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

Control* TextControl(Form& form, int index) {
  if (index < 0 || index >= static_cast<int>(form.controls.size())) return nullptr;
  Control& control = form.controls[index];
  return control.hwnd ? &control : nullptr;
}

// The program's texts cross here, through code page 936 both ways.
ProgramText TextOf(const Form& form, int index) {
  if (index < 0 || index >= static_cast<int>(form.controls.size())) return {};
  const HWND hwnd = form.controls[index].hwnd;
  if (!hwnd) return {};
  // The click tick reads the handle box on every tick: a short text comes in one call,
  // and only one that fills the buffer is read again at its full length.
  wchar_t shortText[64];
  const int gotShort = GetWindowTextW(hwnd, shortText, static_cast<int>(std::size(shortText)));
  if (gotShort + 1 < static_cast<int>(std::size(shortText)))
    return GbkFromWide(std::wstring_view(shortText, static_cast<size_t>(gotShort)));
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), length + 1);
  return GbkFromWide(std::wstring_view(text.data(), static_cast<size_t>(got)));
}

void SetText(Form& form, int index, const ProgramText& text) {
  if (Control* c = TextControl(form, index)) SetWindowTextW(c->hwnd, WideFromGbk(text).c_str());
}

}  // namespace

void RegisterTransparentLabelClass(HINSTANCE instance) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Guarded<TransparentLabelProc>;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kTransparentLabelClass;
  RegisterClassExW(&wc);
}

void CreateControls(Form& form) {
  for (int i = 0; i < static_cast<int>(form.controls.size()); ++i) CreateControl(form, i);
}

LRESULT ColourControl(Form& form, HWND child, HDC dc, UINT message) {
  const int index = ControlIndexOf(child);
  const Kind kind = index >= 0 ? form.controls[index].desc->kind : Kind::Timer;
  if (message == WM_CTLCOLORSTATIC && kind == Kind::Label) {
    ::SetTextColor(dc, kBlack);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  if (message == WM_CTLCOLOREDIT && kind == Kind::EditBox) {
    ::SetTextColor(dc, kBlack);
    SetBkColor(dc, kWhite);
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
  }
  return DefWindowProcW(form.hwnd, message, reinterpret_cast<WPARAM>(dc),
                        reinterpret_cast<LPARAM>(child));
}

void SetContent(Form& form, EditBox box, const ProgramText& text) { SetText(form, box.index, text); }
ProgramText Content(const Form& form, EditBox box) { return TextOf(form, box.index); }

void SetCaption(Form& form, Label label, const ProgramText& text) {
  SetText(form, label.index, text);
}
void SetCaption(Form& form, Label label, const SystemText& text) {
  if (Control* c = TextControl(form, label.index)) SetWindowTextW(c->hwnd, text.utf16.c_str());
}
void SetCaption(Form& form, Button button, const ProgramText& text) {
  SetText(form, button.index, text);
}
ProgramText Caption(const Form& form, Label label) { return TextOf(form, label.index); }
ProgramText Caption(const Form& form, Button button) { return TextOf(form, button.index); }

void SetTextColor(Form& form, TransparentLabel label, uint32_t colour) {
  Control* c = TextControl(form, label.index);
  if (!c) return;
  c->textColour = colour;
  RedrawNow(c->hwnd);  // no pixel of the previous text survives
}

uint32_t TextColor(const Form& form, TransparentLabel label) {
  if (label.index < 0 || label.index >= static_cast<int>(form.controls.size())) return 0;
  return form.controls[label.index].textColour;
}

int32_t WindowHandle(const Form& form, ControlRef control) {
  if (control.index < 0 || control.index >= static_cast<int>(form.controls.size())) return 0;
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(form.controls[control.index].hwnd));
}

}  // namespace rt
