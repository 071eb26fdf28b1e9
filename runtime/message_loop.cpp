#include "runtime/form_internal.h"

namespace rt {
namespace {
bool loopEntered = false;
}

void ProcessMessage(const MSG& msg) {
  // The form's own keys come as WM_KEYDOWN: no other message needs to be looked at.
  if (msg.message == WM_KEYDOWN && HandleFormKey(msg)) return;
  // Only key messages make characters; for the rest (every timer tick among them) the
  // call would be a trip into the system that does nothing.
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void RunMessageLoop() {
  if (!AnyFormWindow()) return;
  loopEntered = true;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) ProcessMessage(msg);
  loopEntered = false;
}

// Once the loop runs, the end of the last window ends it.
void OnFormGone() {
  if (loopEntered && !AnyFormWindow()) PostQuitMessage(0);
}

}  // namespace rt
