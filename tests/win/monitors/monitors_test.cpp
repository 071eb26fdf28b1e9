// The pick and the clicking on a display of three monitors, one left of the primary and
// one above it, where screen coordinates run from (-1024, -768): the built program,
// started on the primary or moved onto the left monitor, picks a window on each monitor,
// frames it where the display shows it, and clicks it. Runs only in the lanes of that
// display (an Xorg of the dummy driver, scripts/wine-env.sh): Xvfb has one monitor.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "form/main_window.h"
#include "tests/win/picker/pick_checks.h"
#include "tests/win/picker/screen.h"
#include "tests/helpers/harness.h"
#include "tests/helpers/recording_target_process.h"
#include "tests/helpers/user_input.h"

namespace picker_test {
namespace {

constexpr RECT kPrimary = {0, 0, 1280, 1024};
constexpr RECT kLeftMonitor = {-1024, 0, 0, 768};
constexpr RECT kMonitorAbove = {0, -768, 1024, 0};
constexpr POINT kToolOnTheLeft = {-700, 300};  // the tool's window moved there, clear of the targets
constexpr std::size_t kClicks = 3;
constexpr COLORREF kSlate = RGB(0x40, 0x60, 0x80);

using harness::PumpUntil;
using harness::WideText;

// The monitor whose rectangle is `expected`, if the display has one there.
::testing::AssertionResult HasMonitor(const RECT& expected) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  const HMONITOR monitor = MonitorFromPoint(Centre(expected), MONITOR_DEFAULTTONULL);
  if (monitor && GetMonitorInfoW(monitor, &info) && EqualRect(&info.rcMonitor, &expected))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no monitor at (" << expected.left << ", " << expected.top << ")-("
                                       << expected.right << ", " << expected.bottom << "); the display has "
                                       << GetSystemMetrics(SM_CMONITORS) << " monitors";
}

// The tool's window put at `to` by another program, as a user drags it there; up for the
// pointer once its crosshair is what a press at its centre reaches, shown on the display.
void MoveTool(harness::Tremblix& app, POINT to) {
  ASSERT_TRUE(SetWindowPos(app.MainWindow(), nullptr, to.x, to.y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
  const HWND crosshair = app.Control(form::kCrosshair);
  ASSERT_TRUE(PumpUntil([&] {
    const RECT now = WindowRect(app.MainWindow());
    return now.left == to.x && now.top == to.y && WindowFromPoint(Centre(crosshair)) == crosshair;
  })) << "the tool's window did not move to (" << to.x << ", " << to.y << ")";
  ASSERT_TRUE(WaitForArrowPicture(crosshair)) << "the moved window is not on the display";
}

class MonitorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const RECT& monitor : {kPrimary, kLeftMonitor, kMonitorAbove}) ASSERT_TRUE(HasMonitor(monitor));
  }
  void TearDown() override { user_input::LeftButton(false); }
};

struct Placement {
  const char* name;
  std::optional<POINT> tool;  // where the tool's window is moved; nothing: where it starts
  RECT target;
};

void PrintTo(const Placement& placement, std::ostream* out) { *out << placement.name; }

class MonitorsPickTest : public MonitorsTest, public ::testing::WithParamInterface<Placement> {};

// The whole job on another monitor: the pick's frame, title and handle, no trace after the
// release, and the clicks at (105, 398) until Stop, each arrived whole.
TEST_P(MonitorsPickTest, TheTargetIsFramedPickedAndClicked) {
  const std::string title = std::string("Target ") + GetParam().name;
  harness::RecordingTarget target(title, GetParam().target);
  ASSERT_TRUE(target.Started());
  harness::Tremblix app;
  ASSERT_TRUE(app.Started()) << "tremblix.exe did not come up";
  if (GetParam().tool) {
    ASSERT_NO_FATAL_FAILURE(MoveTool(app, *GetParam().tool));
  }
  ASSERT_NO_FATAL_FAILURE(ExpectPickedFramedAndLeftAsItWas(app, target, title));

  const HWND button = app.Control(form::kStartStopButton);
  app.ClickStartStop();  // at the period box's "1": the shortest period
  ASSERT_TRUE(PumpUntil([&] { return WideText(button) == L"停止"; })) << app.Situation();
  EXPECT_TRUE(PumpUntil([&] { return harness::ClickTimes(target.Entries()).size() >= kClicks; }))
      << "only " << harness::ClickTimes(target.Entries()).size() << " clicks reached the target";
  app.ClickStartStop();
  ASSERT_TRUE(PumpUntil([&] { return WideText(button) == L"开始"; })) << app.Situation();
  // Every click posted before the stop arrives before a marker posted after it.
  harness::PostMarker(target.Window());
  ASSERT_TRUE(PumpUntil([&] { return harness::Markers(target.Entries()) == 1; }));
  const auto entries = target.Entries();
  EXPECT_EQ(harness::WholeClicks(entries), harness::ClickTimes(entries).size());
  EXPECT_EQ(app.Close(), 0u) << "tremblix.exe did not exit with code 0";
}

// Recording targets 380 x 500, clear of the tool's window on each monitor.
INSTANTIATE_TEST_SUITE_P(
    Monitors, MonitorsPickTest,
    ::testing::Values(Placement{"LeftOfThePrimary", std::nullopt, {-904, 100, -524, 600}},
                      Placement{"AboveThePrimary", std::nullopt, {100, -668, 480, -168}},
                      Placement{"OnThePrimary", std::nullopt, {880, 100, 1260, 600}},
                      Placement{"OnThePrimaryByTheToolOnTheLeft", kToolOnTheLeft, {880, 100, 1260, 600}}),
    [](const ::testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });

// What another process reads of the display (the flush tests read the tool's drawing so) is
// where the screen's coordinates say, on every monitor: a window of its own colour on each.
TEST_F(MonitorsTest, AnotherProcessReadsThePixelsWhereTheScreenShowsThem) {
  struct Spot {
    RECT place;
    COLORREF colour;
  };
  const Spot spots[] = {{Place(-900, 200, 120, 90), RGB(0xC0, 0x30, 0x30)},
                        {Place(300, -500, 120, 90), RGB(0x30, 0xC0, 0x30)},
                        {Place(900, 700, 120, 90), RGB(0x30, 0x30, 0xC0)}};
  std::vector<std::unique_ptr<SolidWindow>> windows;
  for (const Spot& spot : spots) windows.push_back(std::make_unique<SolidWindow>(spot.place, spot.colour));
  for (const Spot& spot : spots) {
    const POINT at = Centre(spot.place);
    SCOPED_TRACE(::testing::Message() << "at (" << at.x << ", " << at.y << ")");
    const uint32_t shown = GetRValue(spot.colour) << 16 | GetGValue(spot.colour) << 8 | GetBValue(spot.colour);
    ASSERT_TRUE(WaitUntil([&] { return Capture(Place(at.x, at.y, 1, 1)).data[0] == shown; }))
        << "the window is not on the display";
    const std::optional<uint32_t> read = harness::PixelSeenByAnotherProcess(at);
    EXPECT_EQ(read, std::optional<uint32_t>(shown));
  }
}

// The tool on the left monitor, its frame on a window there: Esc mid-drag ends it, and the
// window shows as it did before the drag.
TEST_F(MonitorsTest, EscMidDragOnTheLeftMonitorLeavesNothing) {
  SolidWindow target(Place(-950, 500, 240, 160), kSlate, "Drag cancel target on the left");
  harness::Tremblix app;
  ASSERT_TRUE(app.Started()) << "tremblix.exe did not come up";
  ASSERT_NO_FATAL_FAILURE(MoveTool(app, kToolOnTheLeft));
  ASSERT_NO_FATAL_FAILURE(ExpectClosedMidDragLeavesTargetAsItWas(app, target, user_input::PressEsc));
}

}  // namespace
}  // namespace picker_test
