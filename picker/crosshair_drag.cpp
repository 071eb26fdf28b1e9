#include "form/main_window.h"
#include "picker/highlight_frame.h"
#include "picker/picker.h"
#include "runtime/system_functions.h"

namespace picker {

namespace {
constexpr int32_t kPollPeriodMs = 150;
}

void OnPress(rt::Form& form, int, int, int) {
  rt::SetPicture(form, form::kCrosshair, form::BareCrosshairPicture());
  const int32_t crosshair = rt::WindowHandle(form, form::kCrosshair);
  // The release then comes back to the crosshair wherever on the screen it happens.
  sys::SetCapture(rt::ToHwnd(crosshair));
  rt::SetInterval(form, form::kPollTimer, kPollPeriodMs);
}

void OnRelease(rt::Form& form, int, int, int) {
  rt::SetPicture(form, form::kCrosshair, form::ArrowPicture());
  sys::ReleaseCapture();
  rt::SetInterval(form, form::kPollTimer, 0);
  if (shownFlag == 1) ToggleHighlight(lastWindow);  // leave no frame behind
}

}  // namespace picker
