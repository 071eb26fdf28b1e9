// A target that paints itself while its frame is on, dragged over with the built
// program: the paint wipes the frame from the window, the next inversion then lands on
// its fresh pixels, and the drag's last erase cannot tell. However the drag ends, the
// target must look as it paints itself afterwards, with no strip of the frame left.
// (A static target closed mid-drag is DragCancelTest's.)
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "form/main_window.h"
#include "screen.h"
#include "tests/helpers/harness.h"
#include "tests/helpers/user_input.h"

namespace picker_test {
namespace {

constexpr COLORREF kOchre = RGB(0xB0, 0x80, 0x30);
constexpr UINT kRepaintPeriodMs = 15;  // a video, a clock with seconds, a glowing button
constexpr UINT_PTR kRepaintTimer = 1;

enum class Painter { kStatic, kOnceWhileFramed, kAllTheTime };
enum class End { kRelease, kEsc, kClose, kMovedOnAndReleased };

struct RepaintCase {
  const char* name;
  Painter painter;
  End end;
};

void PrintTo(const RepaintCase& c, std::ostream* out) { *out << c.name; }

// The whole window painted again now, as the window does when its content changes.
void Repaint(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CALLBACK RepaintOnTimer(HWND window, UINT, UINT_PTR, DWORD) { Repaint(window); }

// The 240 x 160 target, away from the program's window, so that nothing but the target
// itself paints over the pixels of its frame; another window to move on to.
class RepaintingTargetTest : public ::testing::TestWithParam<RepaintCase> {
 protected:
  void TearDown() override { user_input::LeftButton(false); }

  // Whether the frame shows at the top-left pixel of a window plain at `corner`.
  static bool FrameOn(POINT corner, uint32_t plain) {
    return Capture(Place(corner.x, corner.y, 1, 1)).data[0] == (plain ^ kInverted);
  }
  bool FrameOn() const { return FrameOn(corner_, cornerPlain_); }

  SolidWindow target_{Place(80, 140, 240, 160), kOchre, "Repainting target"};
  SolidWindow other_{Place(900, 140, 240, 160), kOchre, "Next target"};
  const RECT area_ = Inflated(target_.rect(), 6);
  const POINT corner_ = {target_.rect().left, target_.rect().top};
  uint32_t cornerPlain_ = 0;
};

TEST_P(RepaintingTargetTest, NoStripOfTheFrameStaysAfterTheDragEnds) {
  const RepaintCase& c = GetParam();
  const Pixels plain = Capture(area_);
  cornerPlain_ = plain.At(corner_.x, corner_.y);
  if (c.painter == Painter::kAllTheTime) SetTimer(target_.hwnd(), kRepaintTimer, kRepaintPeriodMs, RepaintOnTimer);

  harness::Tremblix app;
  ASSERT_TRUE(app.Started());
  app.DragTo(target_.centre());
  ASSERT_TRUE(app.WaitForPick(target_.hwnd())) << app.Situation();
  if (c.painter == Painter::kAllTheTime) {
    // Its paints wipe each frame within a few milliseconds: let the poll blink on it.
    ASSERT_TRUE(harness::WaitForColourTicks(app));
  } else {
    // The frame comes on, with most of a poll period before it would blink off.
    ASSERT_TRUE(WaitUntil([&] { return !FrameOn(); }, kDisplayDeadlineMs));
    ASSERT_TRUE(WaitUntil([&] { return FrameOn(); }, kDisplayDeadlineMs)) << "the target was never outlined";
  }
  if (c.painter == Painter::kOnceWhileFramed) {
    Repaint(target_.hwnd());
    ASSERT_TRUE(WaitUntil([&] { return bool(Unchanged(plain, Capture(area_))); }, kDisplayDeadlineMs))
        << "the target's paint did not wipe its frame";
  }

  switch (c.end) {
    case End::kRelease:
      app.ReleaseButton();
      ASSERT_TRUE(WaitUntil([&] { return app.Gui().hwndCapture == nullptr; }, kDisplayDeadlineMs));
      break;
    case End::kEsc:
      user_input::PressKey(VK_ESCAPE);
      EXPECT_EQ(app.Proc().WaitForExit(), std::optional<DWORD>(0));
      break;
    case End::kClose:
      PostMessageA(app.MainWindow(), WM_CLOSE, 0, 0);
      EXPECT_EQ(app.Proc().WaitForExit(), std::optional<DWORD>(0));
      break;
    case End::kMovedOnAndReleased: {
      // The target's frame is erased when the pointer has left it; the drag ends once the
      // other window is outlined, so the release has another window's frame to erase.
      const POINT otherCorner = {other_.rect().left, other_.rect().top};
      const uint32_t otherPlain = Capture(Place(otherCorner.x, otherCorner.y, 1, 1)).data[0];
      user_input::MoveTo(other_.centre());
      ASSERT_TRUE(WaitUntil([&] { return FrameOn(otherCorner, otherPlain); }, kDisplayDeadlineMs))
          << app.Situation();
      app.ReleaseButton();
      ASSERT_TRUE(WaitUntil([&] { return app.Gui().hwndCapture == nullptr; }, kDisplayDeadlineMs));
      break;
    }
  }
  // The target paints what it was asked to as this thread pumps.
  EXPECT_TRUE(WaitUntil([&] { return bool(Unchanged(plain, Capture(area_))); }, kDisplayDeadlineMs))
      << Unchanged(plain, Capture(area_)).message();
  if (c.painter == Painter::kAllTheTime) KillTimer(target_.hwnd(), kRepaintTimer);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RepaintingTargetTest,
    ::testing::Values(
        RepaintCase{"StaticReleased", Painter::kStatic, End::kRelease},
        RepaintCase{"PaintedOnceReleased", Painter::kOnceWhileFramed, End::kRelease},
        RepaintCase{"PaintedOnceEscPressed", Painter::kOnceWhileFramed, End::kEsc},
        RepaintCase{"PaintedOnceClosed", Painter::kOnceWhileFramed, End::kClose},
        RepaintCase{"PaintedOnceLeftForAnother", Painter::kOnceWhileFramed, End::kMovedOnAndReleased},
        RepaintCase{"PaintedAllTheTimeReleased", Painter::kAllTheTime, End::kRelease},
        RepaintCase{"PaintedAllTheTimeEscPressed", Painter::kAllTheTime, End::kEsc},
        RepaintCase{"PaintedAllTheTimeClosed", Painter::kAllTheTime, End::kClose}),
    [](const ::testing::TestParamInfo<RepaintCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace picker_test
