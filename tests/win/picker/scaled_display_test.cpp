// The pick on a display scaled to 150 % (LogPixels 144; run by scaled_display.sh in a
// prefix of its own). The thread runs DPI-unaware, as Windows runs this program: it
// reads window rectangles and the pointer at two thirds, while the display device
// context draws in physical pixels (Wine 8 does the same). The frame must still be
// exactly the target's outer three rows and columns.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "dpi_context.h"
#include "screen.h"
#include "tests/win/main_window_fixture.h"
#include "picker/target_readout.h"

namespace picker_test {
namespace {

using main_window_test::PointAt;
using PickerFormTest = main_window_test::MainWindowTest;

constexpr int kScaledDpi = 144;
constexpr COLORREF kOchre = RGB(0xB0, 0x80, 0x30);

UINT SystemDpi() { return User32Function<UINT(WINAPI*)()>("GetDpiForSystem")(); }

enum class EraseBy { NextTick, Release };

struct ScaledCase {
  const char* name;
  EraseBy eraseBy;
};

class ScaledDisplayTest : public PickerFormTest, public ::testing::WithParamInterface<ScaledCase> {
 protected:
  // Placed, pointed at and read back in physical pixels, the test's own context.
  SolidWindow target_{Place(900, 120, 240, 160), kOchre, "Scaled target"};
};

TEST_P(ScaledDisplayTest, ThePickFramesTheTargetExactly) {
  ASSERT_EQ(SystemDpi(), static_cast<UINT>(kScaledDpi)) << "needs LogPixels 144: run through scaled_display.sh";
  const RECT physical = target_.rect();
  const RECT area = Inflated(physical, 6);
  const Pixels plain = Capture(area);
  PointAt(target_.centre());
  {
    const UnawareThread unaware;
    // The scaling is real: unaware, the target reads at two thirds.
    RECT scaled{};
    GetWindowRect(target_.hwnd(), &scaled);
    ASSERT_EQ(scaled.left, MulDiv(physical.left, 96, kScaledDpi));
    ASSERT_EQ(scaled.right - scaled.left, MulDiv(physical.right - physical.left, 96, kScaledDpi));
    picker::OnPollTick(*form_);
  }
  EXPECT_EQ(picker::ReadHandleText(*form_), target_.handle());
  EXPECT_EQ(rt::Caption(*form_, form::kTitleLabel), "Scaled target");
  EXPECT_TRUE(ShowsFrames(plain, Capture(area), {physical}))
      << "the frame is not the target's outer three rows and columns";

  {
    const UnawareThread unaware;
    if (GetParam().eraseBy == EraseBy::NextTick)
      picker::OnPollTick(*form_);
    else
      picker::OnRelease(*form_, 0, 0, 0);
  }
  EXPECT_EQ(picker::shownFlag, 0);
  EXPECT_TRUE(Unchanged(plain, Capture(area))) << "the frame was not erased where it was drawn";
}

INSTANTIATE_TEST_SUITE_P(
    At150Percent, ScaledDisplayTest,
    ::testing::Values(ScaledCase{"ErasedByTheNextTick", EraseBy::NextTick},
                      ScaledCase{"ErasedByTheRelease", EraseBy::Release}),
    [](const ::testing::TestParamInfo<ScaledCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace picker_test
