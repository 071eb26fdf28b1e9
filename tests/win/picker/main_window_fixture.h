// The real main window in this process, with the picker's handlers bound.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include "form/main_window.h"
#include "picker/highlight_frame.h"
#include "picker/picker.h"
#include "runtime/form.h"
#include "screen.h"

namespace picker_test {

// One main window serves every test of the program: under Wine with no window
// manager, taking a captioned window off the screen costs two seconds.
class PickerFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const rt::Binding kBindings[] = {
        {form::kCrosshair, rt::Event::LeftDown, nullptr, picker::OnPress},
        {form::kCrosshair, rt::Event::LeftUp, nullptr, picker::OnRelease},
        {form::kPollTimer, rt::Event::Tick, picker::OnPollTick},
    };
    if (form_) return;
    form_ = rt::LoadWindow(form::MainWindow(), kBindings);
    if (!form_) return;
    RedrawWindow(rt::WindowOf(*form_), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(300);  // until the display shows it
  }

  void SetUp() override {
    ASSERT_NE(form_, nullptr);
    Pump();
  }

  // Leaves the window idle: no drag, no capture, no frame on the screen.
  void TearDown() override {
    if (rt::Interval(*form_, form::kPollTimer) != 0) picker::OnRelease(*form_, 0, 0, 0);
    if (picker::shownFlag == 1) picker::ToggleHighlight(picker::lastWindow);
    ReleaseCapture();
    Pump();
  }

  HWND Control(rt::ControlRef control) const { return rt::ToHwnd(rt::WindowHandle(*form_, control)); }

  static inline rt::Form* form_ = nullptr;
};

// Puts the pointer on a screen point and waits until the system reports it there.
inline void PointAt(POINT at) {
  SetCursorPos(at.x, at.y);
  WaitUntil([&] {
    POINT now{};
    GetCursorPos(&now);
    return now.x == at.x && now.y == at.y;
  }, 2000);
}

}  // namespace picker_test
