// The press and release on the crosshair of the real main window, delivered as real button
// messages: picture, capture, poll timer, and the frame left on the screen.
#include <gtest/gtest.h>

#include "screen.h"
#include "tests/win/main_window_fixture.h"

namespace picker_test {
namespace {

using main_window_test::PointAt;
using PickerFormTest = main_window_test::MainWindowTest;

constexpr COLORREF kSand = RGB(0xD0, 0xB0, 0x70);
constexpr LPARAM kInsideCrosshair = MAKELPARAM(12, 12);

class PickerDragTest : public PickerFormTest {
 protected:
  void SetUp() override {
    PickerFormTest::SetUp();
    if (HasFatalFailure()) return;
    crosshair_ = Control(form::kCrosshair);
    // Away from every window: the poll finds only the desktop.
    PointAt({GetSystemMetrics(SM_CXSCREEN) - 20, GetSystemMetrics(SM_CYSCREEN) - 20});
    picture_ = Inflated(WindowRect(crosshair_), -3);
  }
  void Press() { PostMessageA(crosshair_, WM_LBUTTONDOWN, MK_LBUTTON, kInsideCrosshair); }
  void Release() { PostMessageA(crosshair_, WM_LBUTTONUP, 0, kInsideCrosshair); }

  HWND crosshair_ = nullptr;
  RECT picture_{};
};

TEST_F(PickerDragTest, PressSwapsThePictureCapturesAndPollsReleaseUndoesAll) {
  const Pixels arrow = Capture(picture_);
  ASSERT_TRUE(ShowsArrowPicture(arrow)) << "the arrow picture is not shown at the start";

  Press();
  ASSERT_TRUE(WaitUntil([&] { return rt::Interval(*form_, form::kPollTimer) == 150; }));
  EXPECT_EQ(GetCapture(), crosshair_);
  EXPECT_TRUE(WaitUntil([&] { return ShowsBareCrosshairPicture(Capture(picture_)); }))
      << "the bare crosshair is not shown";

  Release();
  ASSERT_TRUE(WaitUntil([&] { return rt::Interval(*form_, form::kPollTimer) == 0; }));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(WaitUntil([&] { return Capture(picture_) == arrow; }))
      << "the arrow picture did not come back";
}

// The release erases a frame still on the screen, and only then.
struct ReleaseCase {
  const char* name;
  int32_t shownBefore;  // when 1, the target's frame is on the screen
};
void PrintTo(const ReleaseCase& c, std::ostream* out) { *out << c.name; }

class PickerReleaseTest : public PickerDragTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(PickerReleaseTest, LeavesNoFrameAndKeepsTheLastWindow) {
  SolidWindow target(Place(60, 500, 200, 100), kSand, "last window");
  const RECT around = Inflated(target.rect(), 8);
  const Pixels plain = Capture(around);
  picker::shownFlag = 0;
  picker::lastWindow = target.handle();
  if (GetParam().shownBefore == 1) {
    picker::ToggleHighlight(target.handle());
    ASSERT_TRUE(ShowsFrames(plain, Capture(around), {target.rect()}));
  }
  ASSERT_EQ(picker::shownFlag, GetParam().shownBefore);

  Release();
  Pump();

  EXPECT_TRUE(Unchanged(plain, Capture(around)));
  EXPECT_EQ(picker::shownFlag, 0);
  EXPECT_EQ(picker::lastWindow, target.handle());
  EXPECT_EQ(rt::Interval(*form_, form::kPollTimer), 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, PickerReleaseTest,
                         ::testing::Values(ReleaseCase{"FrameShown", 1},
                                           ReleaseCase{"FrameNotShown", 0}),
                         [](const ::testing::TestParamInfo<ReleaseCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace picker_test
