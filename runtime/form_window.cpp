// The main window of a form: creation from its description, its window procedure,
// and the events of the window itself.
#include <algorithm>
#include <memory>

#include "runtime/dpi.h"
#include "runtime/form_internal.h"
#include "runtime/gbk_text.h"

namespace rt {
namespace {

constexpr wchar_t kFormClass[] = L"TremblixForm";
// WM_GETDPISCALEDSIZE, from Windows 10 1703; older headers lack it.
constexpr UINT kGetDpiScaledSize = 0x02E4;

// Every form whose window may still exist; a form lives until WM_NCDESTROY.
std::vector<std::unique_ptr<Form>> forms;
// The form FormOf found last: nearly every message is for the one main window.
Form* lastFound = nullptr;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

int KeyFlags(WPARAM wParam) {
  return ((wParam & MK_CONTROL) ? 1 : 0) | ((wParam & MK_SHIFT) ? 2 : 0) |
         (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

bool eventsStopped = false;

const Binding* Find(const Form& form, int control, Event event) {
  if (eventsStopped) return nullptr;
  for (const Binding& binding : form.bindings)
    if (binding.control.index == control && binding.event == event) return &binding;
  return nullptr;
}

void ForgetForm(Form& form) {
  if (lastFound == &form) lastFound = nullptr;
  std::erase_if(forms, [&](const std::unique_ptr<Form>& f) { return f.get() == &form; });
  OnFormGone();
}

LRESULT OnNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
  form->hwnd = hwnd;
  return DefWindowProcW(hwnd, WM_NCCREATE, wParam, lParam);
}

LRESULT OnNcDestroy(Form& form, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = form.hwnd;
  LRESULT result = DefWindowProcW(hwnd, WM_NCDESTROY, wParam, lParam);
  ReleasePictures(form);
  ReleaseDpiObjects(form);
  form.hwnd = nullptr;
  ForgetForm(form);
  return result;
}

LRESULT OnCommand(Form& form, WPARAM wParam, LPARAM lParam) {
  const int control = LOWORD(wParam) - kFirstControlId;
  if (HIWORD(wParam) == BN_CLICKED && lParam != 0 && control >= 0 &&
      control < static_cast<int>(form.controls.size()) &&
      form.controls[control].desc->kind == Kind::Button)
    Raise(form, control, Event::Click);
  return 0;
}

// The window moved to a monitor of another scale, or the scale changed, and the form is
// laid out anew. The window keeps the suggested top-left, whichever messages came before,
// and takes the form's client area at the new DPI inside its frame: per-monitor version 2
// scales the frame when the window is sized, version 1 (Windows 8.1, Windows 10 before
// 1703) leaves it at the system's DPI.
LRESULT OnDpiChanged(Form& form, WPARAM wParam, LPARAM lParam) {
  constexpr UINT kPlace = SWP_NOZORDER | SWP_NOACTIVATE;
  const int dpi = HIWORD(wParam);
  const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
  const SIZE size = PerMonitorV2(form.hwnd) ? WindowSize(form, dpi) : WindowSize(form, dpi, OwnFrame(form.hwnd));
  SetWindowPos(form.hwnd, nullptr, suggested.left, suggested.top, size.cx, size.cy, kPlace);
  // Measured again in the frame the system drew for the new size, which is the one to fit:
  // Wine scales no frame, whatever the window's awareness.
  const SIZE fitted = WindowSize(form, dpi, OwnFrame(form.hwnd));
  if (fitted.cx != size.cx || fitted.cy != size.cy)
    SetWindowPos(form.hwnd, nullptr, suggested.left, suggested.top, fitted.cx, fitted.cy, kPlace);
  LayOut(form, dpi);
  RedrawWindow(form.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  return 0;
}

// Asked before WM_DPICHANGED under per-monitor version 2, so that the suggested rectangle,
// whose top-left the system works out from its size, has the size the window will take.
LRESULT OnGetDpiScaledSize(Form& form, WPARAM wParam, LPARAM lParam) {
  *reinterpret_cast<SIZE*>(lParam) = WindowSize(form, static_cast<int>(wParam));
  return TRUE;
}

LRESULT FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return OnNcCreate(hwnd, wParam, lParam);
  // Found in the program's own list rather than in the window's data: under Wine that
  // read is a trip into the system on every message, every click tick among them.
  Form* form = FormOf(hwnd);
  if (!form) return DefWindowProcW(hwnd, message, wParam, lParam);
  // Ahead of the rest: while the tool clicks, a tick comes every few milliseconds.
  if (message == WM_TIMER) [[likely]] {
    OnTimer(*form, wParam);
    return 0;
  }

  switch (message) {
    case WM_COMMAND:
      return OnCommand(*form, wParam, lParam);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      return ColourControl(*form, reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam),
                           message);
    case WM_LBUTTONDOWN:
      RaiseMouse(*form, kWindow.index, Event::LeftDown, wParam, lParam);
      break;
    case WM_LBUTTONUP:
      RaiseMouse(*form, kWindow.index, Event::LeftUp, wParam, lParam);
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) RememberFocus(*form);
      break;
    case WM_SETFOCUS:
      RestoreFocus(*form);
      return 0;
    case WM_CLOSE:
      Raise(*form, kWindow.index, Event::CloseQuery);
      break;
    case WM_QUERYENDSESSION:
      Raise(*form, kWindow.index, Event::CloseQuery);
      return TRUE;
    case WM_DESTROY: {
      LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      Raise(*form, kWindow.index, Event::Destroy);
      return result;
    }
    case WM_NCDESTROY:
      return OnNcDestroy(*form, wParam, lParam);
    case WM_DPICHANGED:
      return OnDpiChanged(*form, wParam, lParam);
    case kGetDpiScaledSize:
      return OnGetDpiScaledSize(*form, wParam, lParam);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The form windows show the program's icon from their class: a window given icons by
// WM_SETICON has them converted for the display's window manager again, both sizes for
// each message, which under Wine costs more than the rest of the window's layout.
void RegisterClasses(int icon) {
  static bool registered = false;
  if (registered) return;
  registered = true;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Guarded<FormProc>;
  wc.hInstance = Instance();
  wc.hIcon = ProgramIcon(icon, SystemDpi(), false);
  wc.hIconSm = ProgramIcon(icon, SystemDpi(), true);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);
  RegisterPictureBoxClass(Instance());
  RegisterTransparentLabelClass(Instance());
}

POINT Placement(const FormDesc& desc, SIZE size) {
  if (!desc.centred) return {desc.left, desc.top};
  return {(GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2, (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2};
}

}  // namespace

Form* FormOf(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (lastFound && lastFound->hwnd == hwnd) return lastFound;
  for (const auto& form : forms)
    if (form->hwnd == hwnd) return lastFound = form.get();
  return nullptr;
}

bool AnyFormWindow() {
  return std::any_of(forms.begin(), forms.end(), [](const auto& f) { return f->hwnd != nullptr; });
}

int ControlIndexOf(HWND child) {
  Form* form = FormOf(GetParent(child));
  if (!form) return -1;
  const int index = GetDlgCtrlID(child) - kFirstControlId;
  if (index < 0 || index >= static_cast<int>(form->controls.size())) return -1;
  return index;
}

bool EventsStopped() { return eventsStopped; }

void StopEvents() {
  eventsStopped = true;
  for (const auto& form : forms) {
    if (!form->hwnd) continue;
    for (size_t i = 0; i < form->controls.size(); ++i)
      if (form->controls[i].interval > 0) KillTimer(form->hwnd, kFirstControlId + i);
  }
}

void Raise(Form& form, int control, Event event) {
  if (const Binding* binding = Find(form, control, event); binding && binding->plain)
    binding->plain(form);
}

void RaiseMouse(Form& form, int control, Event event, WPARAM wParam, LPARAM lParam) {
  if (const Binding* binding = Find(form, control, event); binding && binding->mouse)
    binding->mouse(form, LOWORD(lParam), HIWORD(lParam), KeyFlags(wParam));
}

Form* LoadWindow(const FormDesc& desc, std::span<const Binding> bindings, HWND owner) {
  RegisterClasses(desc.icon);
  auto owned = std::make_unique<Form>();
  Form* form = owned.get();
  form->desc = &desc;
  form->bindings.assign(bindings.begin(), bindings.end());
  form->controls.resize(desc.controls.size());
  for (size_t i = 0; i < desc.controls.size(); ++i) {
    Control& control = form->controls[i];
    control.desc = &desc.controls[i];
    // A tick comes every few milliseconds: its handler is found here, once.
    if (control.desc->kind == Kind::Timer)
      if (const Binding* tick = Find(*form, static_cast<int>(i), Event::Tick)) control.tick = tick->plain;
  }
  forms.push_back(std::move(owned));

  // Made at the size for the system's DPI, which is the primary screen's; a window that
  // the system puts on a screen of another scale is sized for that one before it shows.
  SIZE size = WindowSize(*form, SystemDpi());
  POINT place = Placement(desc, size);
  const DWORD style = desc.style & ~WS_VISIBLE;
  if (!CreateWindowExW(0, kFormClass, WideFromGbk(desc.caption).c_str(), style, place.x, place.y,
                       size.cx, size.cy, owner, nullptr, Instance(), form)) {
    FatalError(0, std::string("创建窗口“") + desc.caption + "”失败!");
  }
  const int dpi = WindowDpi(form->hwnd);
  if (dpi != SystemDpi()) {
    // In the frame the system gave it: scaled for the monitor under per-monitor version 2,
    // the system's under version 1.
    size = WindowSize(*form, dpi, OwnFrame(form->hwnd));
    place = Placement(desc, size);
    SetWindowPos(form->hwnd, nullptr, place.x, place.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  LayOut(*form, dpi);
  CreateControls(*form);
  StartTimers(*form);
  Raise(*form, kWindow.index, Event::Create);
  ShowWindow(form->hwnd, SW_SHOW);
  return form;
}

HWND WindowOf(const Form& form) { return form.hwnd; }

}  // namespace rt
