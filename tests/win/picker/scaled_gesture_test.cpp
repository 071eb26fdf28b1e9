// The pick against the built program on any display scale. The tool is DPI-aware and lays
// itself out at the display's DPI; a target that is not DPI-aware is stretched where the
// system stretches such windows (Windows 8.1 and later, Wine 10). The test works in
// physical pixels; the frame must be the outer three rows and columns of what the display
// shows, and nothing of it may stay.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "form/main_window.h"
#include "pick_checks.h"
#include "screen.h"
#include "tests/helpers/dpi.h"
#include "tests/helpers/harness.h"
#include "tests/helpers/recording_target_process.h"

namespace picker_test {
namespace {

constexpr SIZE kToolWindow = {292, 106};  // the main window's outer size at 96 dpi

using harness::HandleText;
using harness::Text;
using harness::WideText;

// How many pixels of the frame band of `rect` do not show `before` inverted.
int BandNotInverted(const Pixels& before, const Pixels& now, const RECT& rect) {
  int wrong = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x)
      if (InFrame(rect, x, y)) wrong += now.At(x, y) != (before.At(x, y) ^ kInverted);
  return wrong;
}

// How many pixels of the frame band of `rect` differ from `before`.
int BandChanged(const Pixels& before, const Pixels& now, const RECT& rect) {
  int changed = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x)
      if (InFrame(rect, x, y)) changed += now.At(x, y) != before.At(x, y);
  return changed;
}

struct OwnControl {
  const char* name;
  rt::ControlRef control;
};

// A drag dropped back on one of the tool's own controls outlines that control; the
// release leaves none of the frame. Only the band is compared: the period box may show
// its caret, and the labels change while the drag goes on.
class OwnControlsDropTest : public ::testing::TestWithParam<OwnControl> {
 protected:
  void TearDown() override { app_.ReleaseButton(); }
  harness::Tremblix app_;
};

TEST_P(OwnControlsDropTest, TheControlIsOutlinedAndTheReleaseLeavesNoFrame) {
  ASSERT_TRUE(app_.Started()) << "tremblix.exe did not come up";
  ASSERT_TRUE(WaitForArrowPicture(app_.Control(form::kCrosshair))) << "the main window is not on the display";
  const HWND control = app_.Control(GetParam().control);
  ASSERT_NE(control, nullptr);
  const RECT rect = WindowRect(control);
  const RECT area = Inflated(rect, 6);
  const Pixels plain = Capture(area);

  app_.DragTo(Centre(control));
  EXPECT_TRUE(app_.WaitForPick(control)) << "the handle box did not name the control";
  int notInverted = 0;
  EXPECT_TRUE(WaitUntil([&] { return (notInverted = BandNotInverted(plain, Capture(area), rect)) == 0; },
                        kDisplayDeadlineMs))
      << "the control was never outlined exactly: " << notInverted << " pixels of its frame band were not inverted";
  EXPECT_EQ(WideText(app_.Control(form::kTitleLabel)), WideText(control));

  app_.ReleaseButton();
  int changed = 0;
  EXPECT_TRUE(WaitUntil([&] { return (changed = BandChanged(plain, Capture(area), rect)) == 0; }, kDisplayDeadlineMs))
      << changed << " pixels of the frame band stayed changed after the release";
  // And stay so once the program's timers have run on (a poll still running would blink).
  ASSERT_TRUE(harness::WaitForColourTicks(app_));
  EXPECT_EQ(BandChanged(plain, Capture(area), rect), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, OwnControlsDropTest,
    ::testing::Values(OwnControl{"StartButton", form::kStartStopButton}, OwnControl{"PeriodBox", form::kPeriodBox},
                      OwnControl{"Banner", form::kBanner}),
    [](const ::testing::TestParamInfo<OwnControl>& info) { return std::string(info.param.name); });

// Another program that is not DPI-aware, placed in its own pixels, clear of the tool's
// window (in the middle of the screen) at every scale up to 150 %.
constexpr RECT kUnawarePlace = {40, 100, 260, 260};

class UnawareTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(target_.Started()) << "the target program did not come up";
    ASSERT_TRUE(app_.Started()) << "tremblix.exe did not come up";
    ASSERT_TRUE(WaitForArrowPicture(app_.Control(form::kCrosshair))) << "the main window is not on the display";
  }
  void TearDown() override { app_.ReleaseButton(); }

  harness::RecordingTarget target_{"Unaware target", kUnawarePlace, harness::BuiltRecordingTarget(),
                                   harness::RecordingTarget::Dpi::kUnaware};
  harness::Tremblix app_;
};

TEST_F(UnawareTargetTest, ItIsPickedAndFramedAsTheDisplayShowsItAndLeftAsItWas) {
  const double stretch = harness::ProbeUnawareWindows().stretch;
  const RECT rect = WindowRect(target_.Window());  // physical pixels
  EXPECT_NEAR(rect.right - rect.left, harness::Stretched(kUnawarePlace.right - kUnawarePlace.left, stretch), 1)
      << "the target is not shown as the system shows a program that is not DPI-aware";
  ASSERT_NO_FATAL_FAILURE(ExpectPickedFramedAndLeftAsItWas(app_, target_, "Unaware target"));
}

// The tool is DPI-aware: beside a program that the system stretches, its own window is
// laid out at the display's DPI by the tool itself, its client area the form's scaled.
TEST_F(UnawareTargetTest, TheToolsWindowIsLaidOutByTheToolNotStretched) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  RECT client;
  GetClientRect(app_.MainWindow(), &client);
  RECT frame96 = {};
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  harness::User32Dpi<AdjustForDpi>("AdjustWindowRectExForDpi")(
      &frame96, GetWindowLongW(app_.MainWindow(), GWL_STYLE), FALSE, 0, 96);
  EXPECT_EQ(client.right, MulDiv(kToolWindow.cx - (frame96.right - frame96.left), dpi, 96)) << dpi << " dpi";
  EXPECT_EQ(client.bottom, MulDiv(kToolWindow.cy - (frame96.bottom - frame96.top), dpi, 96)) << dpi << " dpi";
  // Its border stays one pixel of the display, where the target's is stretched with it.
  const RECT crosshair = WindowRect(app_.Control(form::kCrosshair));
  EXPECT_EQ(crosshair.right - crosshair.left, MulDiv(5 + 32, dpi, 96) - MulDiv(5, dpi, 96));
}

}  // namespace
}  // namespace picker_test
