#include "picker/target_readout.h"

#include "common/number.h"
#include "form/main_window.h"
#include "picker/highlight_frame.h"
#include "picker/physical_pixels.h"
#include "picker/picker.h"
#include "runtime/system_functions.h"

namespace picker {

void WriteHandleText(rt::Form& form, int32_t handle) {
  rt::SetContent(form, form::kHandleBox, common::IntToText(handle));
}

int32_t ReadHandleText(const rt::Form& form) {
  return common::TextToInt32(rt::Content(form, form::kHandleBox));
}

// A window may claim any title length; one claiming about 2 G characters must not
// make every tick ask for that much memory (on 32-bit Windows the request fails and
// ends the program). No real title comes near this.
constexpr int32_t kLongestTitleUnits = 16 * 1024 * 1024;

// Read in UTF-16 and shown in UTF-16: a title in any language, an emoji included,
// reads exactly on any system, where the system's code page would lose what it lacks.
rt::SystemText WindowTitle(int32_t window) {
  const HWND hwnd = rt::ToHwnd(window);
  // Room for the terminator, computed through the truncation as every size is: a
  // window may answer WM_GETTEXTLENGTH with any number, and -5 or INT32_MAX leave none.
  int32_t size = common::Truncate(sys::GetWindowTextLengthW(hwnd) + 1.0);
  if (size <= 0) return {};
  if (size > kLongestTitleUnits + 1) size = kLongestTitleUnits + 1;
  // Spaces, so a fetch that writes nothing leaves them and not garbage.
  std::wstring buffer(static_cast<std::size_t>(size), L' ');
  sys::GetWindowTextW(hwnd, buffer.data(), size);
  return {std::wstring(buffer.c_str())};
}

void OnPollTick(rt::Form& form) {
  int32_t window = 0;
  {
    // The pointer, the window under it and its frame all in physical pixels.
    const PhysicalPixels physical;
    POINT cursor{};
    sys::GetCursorPos(&cursor);
    // User handles are 32-bit significant even on 64-bit Windows.
    window = static_cast<int32_t>(reinterpret_cast<intptr_t>(sys::WindowFromPoint(cursor)));
    ToggleHighlight(window);
  }
  WriteHandleText(form, window);
  // The title is fetched for the handle as the click driver will read it back.
  rt::SetCaption(form, form::kTitleLabel, WindowTitle(ReadHandleText(form)));
}

}  // namespace picker
