// The form's own keys, looked at before the focused control gets them (Esc closes,
// Tab moves the focus), and the focus kept across deactivation.
#include <vector>

#include "runtime/form_internal.h"

namespace rt {
namespace {

bool Held(int key) { return GetKeyState(key) < 0; }

bool CanTakeFocus(HWND hwnd) {
  return hwnd && (GetWindowLongW(hwnd, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(hwnd) &&
         IsWindowEnabled(hwnd);
}

// Tab order is the stored order (every control has the same tab rank).
std::vector<HWND> TabStops(const Form& form) {
  std::vector<HWND> stops;
  for (const Control& control : form.controls)
    if (CanTakeFocus(control.hwnd)) stops.push_back(control.hwnd);
  return stops;
}

void MoveFocus(const Form& form, bool backwards) {
  const std::vector<HWND> stops = TabStops(form);
  if (stops.empty()) return;
  const HWND focus = GetFocus();
  const int count = static_cast<int>(stops.size());
  int at = -1;
  for (int i = 0; i < count; ++i)
    if (stops[i] == focus) at = i;
  int next;
  if (at < 0)
    next = backwards ? count - 1 : 0;
  else
    next = (at + (backwards ? count - 1 : 1)) % count;
  SetFocus(stops[next]);
}

// With equal tab ranks the control later in the stored order wins.
HWND FirstFocus(const Form& form) {
  const std::vector<HWND> stops = TabStops(form);
  return stops.empty() ? nullptr : stops.back();
}

}  // namespace

bool HandleFormKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || !msg.hwnd) return false;
  const HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  Form* form = FormOf(root);
  if (!form) return false;
  const bool modified = Held(VK_CONTROL) || Held(VK_SHIFT) || Held(VK_MENU);
  switch (msg.wParam) {
    case VK_ESCAPE:
      if (!form->desc->escCloses || modified) return false;
      SendMessageW(root, WM_CLOSE, 0, 0);
      return true;
    case VK_TAB:
      if (Held(VK_CONTROL) || Held(VK_MENU)) return false;
      MoveFocus(*form, Held(VK_SHIFT));
      return true;
  }
  return false;
}

void RememberFocus(Form& form) {
  const HWND focus = GetFocus();
  if (focus && IsChild(form.hwnd, focus)) form.lastFocus = focus;
}

void RestoreFocus(Form& form) {
  HWND target = form.lastFocus;
  if (!target || !IsChild(form.hwnd, target) || !IsWindowVisible(target) ||
      !IsWindowEnabled(target))
    target = FirstFocus(form);
  if (target) SetFocus(target);
}

}  // namespace rt
