#include "clicker/mouse_sender.h"

#include "common/number.h"
#include "runtime/system_functions.h"

namespace clicker {
namespace {

// The shell's icon list under Progman. No step is checked: a missing window gives 0,
// which the next look-up takes as "search the top-level windows".
HWND DesktopIconView() {
  const HWND progman = sys::FindWindowA("Progman", "Program Manager");
  const HWND defView = sys::FindWindowExA(progman, nullptr, "SHELLDLL_DefView", nullptr);
  return sys::FindWindowExA(defView, nullptr, "SysListView32", nullptr);
}

}  // namespace

void PostBackgroundClick(HWND target, int32_t x, int32_t y) {
  if (target == nullptr) target = DesktopIconView();
  // Computed as x + y * 65536 rather than packed, so a negative x borrows from y.
  const LPARAM position = common::Truncate(x + y * 65536.0);
  // The move carries MK_RBUTTON (2); targets have always been sent exactly this.
  sys::PostMessageA(target, WM_MOUSEMOVE, MK_RBUTTON, position);
  sys::PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, position);
  sys::PostMessageA(target, WM_LBUTTONUP, 0, position);
}

}  // namespace clicker
