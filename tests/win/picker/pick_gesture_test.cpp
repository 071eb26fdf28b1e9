// The whole pick gesture against the built program: the real pointer drags the
// crosshair out of the crosshair over windows of this process, and the display, the handle box
// and the title label of the program are read back from outside.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "form/main_window.h"
#include "screen.h"
#include "tests/helpers/dpi.h"
#include "tests/helpers/harness.h"
#include "tests/helpers/user_input.h"

namespace picker_test {
namespace {

constexpr double kPollPeriodMs = 150;
constexpr COLORREF kTealish = RGB(0x20, 0x90, 0x70);
constexpr COLORREF kPlum = RGB(0x90, 0x30, 0x60);

using harness::HandleText;
using harness::NowMs;
using harness::Text;

using harness::PointAt;

// The top-left pixel of a window, known in its plain state: the window's frame is
// on while that pixel shows inverted. (For the crosshair it is the border, which stays
// the same whichever picture is shown.)
struct FrameProbe {
  POINT at;
  uint32_t plain;
  explicit FrameProbe(HWND window) {
    const RECT r = WindowRect(window);
    at = {r.left, r.top};
    plain = Capture(Place(at.x, at.y, 1, 1)).data[0];
  }
  bool On() const { return Capture(Place(at.x, at.y, 1, 1)).data[0] == (plain ^ kInverted); }
};

// Samples the probe for `ms` milliseconds; the times at which it changed.
std::vector<double> Changes(const FrameProbe& probe, double ms) {
  std::vector<double> changes;
  bool on = probe.On();
  const double end = NowMs() + ms;
  while (NowMs() < end) {
    Pump();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    const bool now = probe.On();
    if (now != on) changes.push_back(NowMs());
    on = now;
  }
  return changes;
}

// Samples the probes until a poll still running would have ticked (the program's own
// timers have run on); how many times they changed, nothing if the timers did not run.
std::optional<int> ChangesWhileThePollWouldTick(harness::Tremblix& app,
                                                const std::vector<const FrameProbe*>& probes) {
  std::vector<bool> on;
  for (const FrameProbe* probe : probes) on.push_back(probe->On());
  int changes = 0;
  const bool ran = harness::WaitForColourTicks(app, [&] {
    for (std::size_t i = 0; i < probes.size(); ++i) {
      const bool now = probes[i]->On();
      changes += now != on[i];
      on[i] = now;
    }
  });
  if (!ran) return std::nullopt;
  return changes;
}

double MedianGap(const std::vector<double>& times) {
  std::vector<double> gaps;
  for (size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
  if (gaps.empty()) return 0;
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  return gaps[gaps.size() / 2];
}

// The picture inside the crosshair, clear of its frame band.
RECT PictureArea(HWND crosshair) { return Inflated(WindowRect(crosshair), -3); }

class PickerGestureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.Started()) << "tremblix.exe did not come up";
    ASSERT_TRUE(WaitForArrowPicture(crosshair_)) << "the main window is not on the display";
  }
  void TearDown() override { user_input::LeftButton(false); }

  bool Shows(HWND target, const std::string& title) {
    return WaitUntil([&] { return Text(handleBox_) == HandleText(target) && Text(titleLabel_) == title; },
                     kDisplayDeadlineMs);
  }

  harness::Tremblix app_;
  const HWND crosshair_ = app_.Control(form::kCrosshair);
  const HWND handleBox_ = app_.Control(form::kHandleBox);
  const HWND titleLabel_ = app_.Control(form::kTitleLabel);
  SolidWindow alpha_{Place(60, 120, 220, 140), kTealish, "Target Alpha"};
  SolidWindow bravo_{Place(900, 120, 220, 140), kPlum, "Target Bravo"};
};

TEST_F(PickerGestureTest, DragOutlinesAndReportsEachWindowAndTheReleaseEndsIt) {
  ASSERT_NE(crosshair_, nullptr);
  const RECT picture = PictureArea(crosshair_);
  const Pixels arrow = Capture(picture);
  const RECT alphaArea = Inflated(alpha_.rect(), 6);
  const Pixels alphaPlain = Capture(alphaArea);
  const FrameProbe alphaFrame(alpha_.hwnd());
  const FrameProbe bravoFrame(bravo_.hwnd());

  app_.SettlePointer(Centre(crosshair_));  // the press lands where it is aimed
  ASSERT_TRUE(ShowsArrowPicture(arrow)) << "the arrow picture is not shown at the start";
  user_input::LeftButton(true);
  EXPECT_TRUE(WaitUntil([&] { return ShowsBareCrosshairPicture(Capture(picture)); }, kDisplayDeadlineMs))
      << "the bare crosshair did not replace the arrow";

  // Resting on Alpha: its frame blinks at the poll period, its title and handle show.
  PointAt(alpha_.centre());
  ASSERT_TRUE(WaitUntil([&] { return alphaFrame.On(); }, kDisplayDeadlineMs)) << "Alpha was never outlined";
  EXPECT_TRUE(Shows(alpha_.hwnd(), "Target Alpha"));
  EXPECT_TRUE(WaitUntil([&] { return ShowsFrames(alphaPlain, Capture(alphaArea), {alpha_.rect()}); },
                        kDisplayDeadlineMs))
      << "the frame is not exactly the outer three rows and columns of Alpha";
  const std::vector<double> blinks = Changes(alphaFrame, 2100);
  ASSERT_GE(blinks.size(), 8u) << "too few blinks";
  // The median gap, midway to a blink at every other tick and at twice the rate.
  EXPECT_LT(MedianGap(blinks), kPollPeriodMs * 1.5);
  EXPECT_GT(MedianGap(blinks), kPollPeriodMs / 1.5);

  // Moving to Bravo while Alpha's frame is on: erased at one tick, Bravo drawn at the next.
  // The two are told apart from one tick doing both, and when each came is known, only
  // where the display was read at least three times a period around them: a look that comes
  // late would date the frame late. On a machine too busy for that the move is made again.
  // Three moves are told, and the gap is judged by their median: one tick that the machine
  // held up is not the program's rhythm, a frame that comes a tick late every time is.
  struct Move {
    bool whileShown = false, bothOffSeen = false, bothOnSeen = false, told = false;
    double alphaLastOn = 0, alphaOff = 0, bravoLastOff = 0, bravoOn = 0;
  };
  std::vector<Move> moves;
  for (int attempt = 0; attempt < 12 && moves.size() < 3; ++attempt) {
    Move move;
    PointAt(alpha_.centre());
    WaitUntil([&] { return !alphaFrame.On(); }, 1000);
    WaitUntil([&] { return alphaFrame.On(); }, 1000);
    SetCursorPos(bravo_.centre().x, bravo_.centre().y);
    move.whileShown = alphaFrame.On();
    if (!move.whileShown) continue;
    move.alphaLastOn = NowMs();
    WaitUntil([&] {
      const double at = NowMs();
      const bool a = alphaFrame.On(), b = bravoFrame.On();
      if (a) move.alphaLastOn = at;
      if (!a && move.alphaOff == 0) move.alphaOff = at;
      if (!b && move.bravoOn == 0) move.bravoLastOff = at;
      if (!a && !b) move.bothOffSeen = true;
      if (a && b) move.bothOnSeen = true;
      if (b && move.bravoOn == 0) move.bravoOn = at;
      return move.bravoOn != 0;
    }, kDisplayDeadlineMs);
    ASSERT_NE(move.bravoOn, 0) << "Bravo was never outlined";
    move.told = (move.bothOffSeen || move.bravoOn - move.alphaLastOn < kPollPeriodMs / 2) &&
                move.alphaOff - move.alphaLastOn < kPollPeriodMs / 3 &&
                move.bravoOn - move.bravoLastOff < kPollPeriodMs / 3;
    if (move.told) moves.push_back(move);
  }
  ASSERT_EQ(moves.size(), 3u) << "the display was never read often enough to tell the ticks apart";
  std::vector<double> gaps;
  std::string seen;
  for (const Move& move : moves) {
    EXPECT_FALSE(move.bothOnSeen);
    EXPECT_TRUE(move.bothOffSeen) << "Bravo was drawn in the same tick that erased Alpha";
    EXPECT_LT(move.alphaOff, move.bravoOn);
    gaps.push_back(move.bravoOn - move.alphaOff);
    seen += " " + std::to_string(static_cast<int>(gaps.back())) + " ms";
  }
  std::nth_element(gaps.begin(), gaps.begin() + 1, gaps.end());
  // Midway between the next tick and the one after.
  EXPECT_LT(gaps[1], kPollPeriodMs * 1.5) << "Bravo came later than the next tick:" << seen;
  EXPECT_TRUE(Shows(bravo_.hwnd(), "Target Bravo"));

  // Release right after Bravo's frame comes on: it is erased, and nothing polls any more.
  WaitUntil([&] { return !bravoFrame.On(); }, 1000);
  WaitUntil([&] { return bravoFrame.On(); }, 1000);
  user_input::LeftButton(false);
  WaitUntil([&] { return Capture(picture) == arrow; }, kDisplayDeadlineMs);
  EXPECT_TRUE(Unchanged(arrow, Capture(picture))) << "the arrow picture did not come back";
  EXPECT_TRUE(WaitUntil([&] { return !alphaFrame.On() && !bravoFrame.On(); }, kDisplayDeadlineMs));
  for (POINT at : {bravo_.centre(), alpha_.centre()}) {
    PointAt(at);
    EXPECT_EQ(ChangesWhileThePollWouldTick(app_, {&alphaFrame, &bravoFrame}), 0);
    EXPECT_FALSE(bravoFrame.On() || alphaFrame.On());
    EXPECT_EQ(Text(handleBox_), HandleText(bravo_.hwnd()));
    EXPECT_EQ(Text(titleLabel_), "Target Bravo");
  }
}

TEST_F(PickerGestureTest, PressAndReleaseWithinOnePeriodChangesNothing) {
  ASSERT_NE(crosshair_, nullptr);
  const RECT around = Inflated(WindowRect(crosshair_), 8);
  const Pixels before = Capture(around);
  app_.SettlePointer(Centre(crosshair_));  // the click lands where it is aimed

  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, click, sizeof click[0]);
  // Input comes before timers: the click is handled before the program's clock runs on.
  ASSERT_TRUE(harness::WaitForColourTicks(app_));

  EXPECT_EQ(Text(handleBox_), "");
  EXPECT_EQ(Text(titleLabel_), "");
  EXPECT_TRUE(WaitUntil([&] { return bool(Unchanged(before, Capture(around))); }, kDisplayDeadlineMs));
  EXPECT_TRUE(Unchanged(before, Capture(around)));
}

TEST_F(PickerGestureTest, HoldingStillOverTheCrosshairPicksTheCrosshairItself) {
  ASSERT_NE(crosshair_, nullptr);
  const RECT picture = PictureArea(crosshair_);
  const Pixels arrow = Capture(picture);
  const FrameProbe ownFrame(crosshair_);

  ASSERT_TRUE(ShowsArrowPicture(arrow));
  app_.SettlePointer(Centre(crosshair_));  // the press lands where it is aimed
  user_input::LeftButton(true);
  EXPECT_TRUE(WaitUntil([&] { return ShowsBareCrosshairPicture(Capture(picture)); }, kDisplayDeadlineMs));
  EXPECT_TRUE(Shows(crosshair_, Text(crosshair_)));
  const std::vector<double> blinks = Changes(ownFrame, 1200);
  EXPECT_GE(blinks.size(), 4u) << "the crosshair is not outlined blinking";

  user_input::LeftButton(false);
  WaitUntil([&] { return Capture(picture) == arrow; }, kDisplayDeadlineMs);
  EXPECT_TRUE(Unchanged(arrow, Capture(picture))) << "the arrow picture did not come back";
  EXPECT_TRUE(WaitUntil([&] { return !ownFrame.On(); }, kDisplayDeadlineMs));
  EXPECT_EQ(ChangesWhileThePollWouldTick(app_, {&ownFrame}), 0);
  EXPECT_EQ(Text(handleBox_), HandleText(crosshair_));
}

}  // namespace
}  // namespace picker_test
