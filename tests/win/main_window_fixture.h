// The real main window in this process with the picker's and the clicker's handlers
// bound, shared by every test of the process: under Wine with no window manager,
// taking a captioned window off the screen costs seconds.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include "clicker/clicker.h"
#include "form/main_window.h"
#include "picker/highlight_frame.h"
#include "picker/picker.h"
#include "runtime/form.h"
#include "tests/helpers/harness.h"
#include "tests/helpers/screen.h"

namespace main_window_test {

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const rt::Binding kBindings[] = {
        {form::kCrosshair, rt::Event::LeftDown, nullptr, picker::OnPress},
        {form::kCrosshair, rt::Event::LeftUp, nullptr, picker::OnRelease},
        {form::kPollTimer, rt::Event::Tick, picker::OnPollTick},
        {form::kStartStopButton, rt::Event::Click, clicker::OnStartStop},
        {form::kClickTimer, rt::Event::Tick, clicker::OnClickTick},
    };
    if (form_) return;
    harness::SetDispatcher(rt::ProcessMessage);
    form_ = rt::LoadWindow(form::MainWindow(), kBindings);
    if (!form_) return;
    RedrawWindow(rt::WindowOf(*form_), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Up on the display, as the tests that read it back need.
    harness::WaitForArrowPicture(rt::ToHwnd(rt::WindowHandle(*form_, form::kCrosshair)));
  }

  void SetUp() override {
    ASSERT_NE(form_, nullptr);
    harness::Pump();
  }

  // Idle again: no drag, no capture, no frame on the screen, no clicking.
  void TearDown() override {
    if (rt::Interval(*form_, form::kPollTimer) != 0) picker::OnRelease(*form_, 0, 0, 0);
    if (picker::shownFlag == 1) picker::ToggleHighlight(picker::lastWindow);
    rt::SetInterval(*form_, form::kClickTimer, 0);
    ReleaseCapture();
    harness::Pump();
  }

  HWND Control(rt::ControlRef control) const { return rt::ToHwnd(rt::WindowHandle(*form_, control)); }

  // The Start/Stop button pressed the way a mouse click does it: the button reports BN_CLICKED.
  void Press() { SendMessageA(Control(form::kStartStopButton), BM_CLICK, 0, 0); }

  static inline rt::Form* form_ = nullptr;
};

using harness::PointAt;

}  // namespace main_window_test
