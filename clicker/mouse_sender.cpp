#include "clicker/mouse_sender.h"

#include "runtime/system_functions.h"

namespace clicker {
namespace {

// The shell's icon list under Progman, or where Windows 10 and 11 move it: under a
// top-level WorkerW (after a wallpaper slideshow, or when a program splits the desktop),
// beside other WorkerW windows that hold only the wallpaper. A missing window gives 0,
// which the next look-up takes as "search the top-level windows".
HWND DesktopIconView() {
  const HWND progman = sys::FindWindowA("Progman", "Program Manager");
  HWND defView = sys::FindWindowExA(progman, nullptr, "SHELLDLL_DefView", nullptr);
  for (HWND worker = nullptr; defView == nullptr;) {
    worker = sys::FindWindowExA(nullptr, worker, "WorkerW", nullptr);
    if (worker == nullptr) break;
    defView = sys::FindWindowExA(worker, nullptr, "SHELLDLL_DefView", nullptr);
  }
  return sys::FindWindowExA(defView, nullptr, "SysListView32", nullptr);
}

}  // namespace

uint32_t PostBackgroundClick(HWND target, int32_t x, int32_t y) {
  if (target == nullptr) target = DesktopIconView();
  // Computed as x + y * 65536 rather than packed, so a negative x borrows from y; the sum
  // is exact in 64 bits, and its low 32 are kept.
  const LPARAM position = static_cast<int32_t>(static_cast<uint32_t>(int64_t{x} + int64_t{y} * 65536));
  // The move carries MK_RBUTTON (2); targets have always been sent exactly this.
  // The three go one after another with nothing between them but the read of a refusal's
  // error, made at once: a look-up of GetLastError in between could set an error of its
  // own. Both are looked up once for the three, so that each goes straight to the system.
  // Windows promises a post's success only as nonzero: it is tested, never combined.
  const auto post = sys::PostMessageAFunction();
  const auto lastError = sys::GetLastErrorFunction();
  uint32_t refusal = 0;
  if (!post(target, WM_MOUSEMOVE, MK_RBUTTON, position)) refusal = lastError();
  if (!post(target, WM_LBUTTONDOWN, MK_LBUTTON, position) && refusal == 0) refusal = lastError();
  if (!post(target, WM_LBUTTONUP, 0, position) && refusal == 0) refusal = lastError();
  return refusal;
}

}  // namespace clicker
