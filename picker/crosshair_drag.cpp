#include "form/main_window.h"
#include "picker/highlight_frame.h"
#include "picker/physical_pixels.h"
#include "picker/picker.h"
#include "runtime/system_functions.h"

namespace picker {

namespace {
constexpr int32_t kPollPeriodMs = 150;

// What a release ends besides the picture: the capture, the poll and a frame still shown.
void EndDrag(rt::Form& form) {
  sys::ReleaseCapture();
  rt::SetInterval(form, form::kPollTimer, 0);
  const PhysicalPixels physical;  // erased where the tick drew it
  // Leaves no frame behind; the erase has the windows under it paint its band again.
  // A frame the last tick erased was repainted then, and a drag that drew nothing, or a
  // frame of an earlier drag, leaves nothing to repaint.
  if (shownFlag == 1) ToggleHighlight(lastWindow);
}

// Where a frame crossed this window, the window may have painted itself while the
// frame was on (the tick writes the title label right after drawing it, the contact
// label recolours every 500 ms); the erase then inverted those fresh pixels. Painting
// the whole window again puts them right, whether the last tick drew or erased.
void RepaintOwnWindow(const rt::Form& form) {
  sys::RedrawWindow(rt::WindowOf(form), nullptr, nullptr,
                    RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

}  // namespace

void OnPress(rt::Form& form, int, int, int) {
  rt::SetPicture(form, form::kCrosshair, form::BareCrosshairPicture());
  const int32_t crosshair = rt::WindowHandle(form, form::kCrosshair);
  // The release then comes back to the crosshair wherever on the screen it happens.
  sys::SetCapture(rt::ToHwnd(crosshair));
  rt::SetInterval(form, form::kPollTimer, kPollPeriodMs);
}

void OnRelease(rt::Form& form, int, int, int) {
  rt::SetPicture(form, form::kCrosshair, form::ArrowPicture());
  EndDrag(form);
  RepaintOwnWindow(form);
}

// Esc, Alt+F4 or the close box while the button is held destroy the window with the
// frame on the screen, and no release ever comes.
void OnMainWindowDestroy(rt::Form& form) {
  if (rt::Interval(form, form::kPollTimer) == 0 && shownFlag == 0) return;
  EndDrag(form);
  FlushDisplay();  // the program ends next, without another pass of its message loop
}

}  // namespace picker
