// The whole job, driven like a user: tremblix.exe and a recording target run as
// their own processes; the target is picked by dragging the crosshair onto it,
// the interval is typed, Start and Stop are clicked with the mouse.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "form/main_window.h"
#include "tests/helpers/harness.h"
#include "tests/helpers/recording_target_process.h"
#include "tests/helpers/screen.h"
#include "tests/helpers/user_input.h"
#include "tests/win/clicker_test_support.h"

namespace {

using harness::Centre;
using harness::PumpUntil;
using harness::RecordingTarget;
using harness::WideText;
using namespace user_input;

// What the tool was clicking when the target got too few clicks: the handle it reads
// on each tick, the title label (a refused click is told there) and what the target got.
std::string ClickingState(const harness::Tremblix& app, const RecordingTarget& target) {
  const std::vector<recording::Entry> entries = target.Entries();
  std::string text = "the handle box holds \"" + harness::Text(app.Control(form::kHandleBox)) +
                     "\" (the target is " + harness::HandleText(target.Window()) +
                     "), the title label \"" + harness::Text(app.Control(form::kTitleLabel)) +
                     "\", the period box \"" + harness::Text(app.Control(form::kPeriodBox)) +
                     "\", the button \"" + harness::Text(app.Control(form::kStartStopButton)) +
                     "\"; the target recorded " + std::to_string(entries.size()) + " messages";
  if (!entries.empty()) {
    const recording::Entry& last = entries.back();
    char tail[96];
    std::snprintf(tail, sizeof tail, ", the last 0x%04x (0x%x, 0x%08x)", last.message, last.wParam,
                  last.lParam);
    text += tail;
  }
  return text + "; " + app.Situation();
}

// Every click posted before the stop arrives before a marker posted after it; the second
// marker, once the program's clock has run on, closes the watch for clicks after the stop.
void ExpectNoClicksAfterStop(harness::Tremblix& app, const RecordingTarget& target) {
  harness::PostMarker(target.Window());
  ASSERT_TRUE(PumpUntil([&] { return harness::Markers(target.Entries()) == 1; }));
  ASSERT_TRUE(harness::WaitForColourTicks(app));
  harness::PostMarker(target.Window());
  ASSERT_TRUE(PumpUntil([&] { return harness::Markers(target.Entries()) == 2; }));
  EXPECT_EQ(harness::ClicksBetweenMarkers(target.Entries()), 0) << "clicks went on after Stop";
}

TEST(ClickerEndToEnd, DragPickedTargetIsClickedEvery50MillisecondsUntilStop) {
  constexpr int kPeriodMs = 50;
  constexpr size_t kCountedClicks = 40;

  // Clear of the tool's window, which stands in the middle of the screen, up to 150 %.
  RecordingTarget target("clicker-end-to-end", RECT{880, 100, 1260, 600});
  ASSERT_TRUE(target.Started());
  harness::Tremblix app;
  ASSERT_TRUE(app.Started()) << "tremblix.exe did not show its window";
  const HWND crosshair = app.Control(form::kCrosshair);
  const HWND periodBox = app.Control(form::kPeriodBox);
  const HWND button = app.Control(form::kStartStopButton);
  const HWND handleBox = app.Control(form::kHandleBox);

  // Pick: press on the crosshair, drag onto the target, wait for the readout, release.
  const POINT from = Centre(crosshair), to = Centre(target.Window());
  MoveTo(from);
  app.SettlePointer(from);  // the press lands where it is aimed, as every press of the harness
  LeftButton(true);
  ASSERT_TRUE(PumpUntil([&] { return app.Gui().hwndCapture == crosshair; }))
      << "the drag did not start; " << app.Situation();
  constexpr int kSteps = 10;
  for (int step = 1; step <= kSteps; ++step) {
    MoveTo({from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps});
  }
  const std::string wanted = harness::HandleText(target.Window());
  EXPECT_TRUE(PumpUntil([&] { return harness::Text(handleBox) == wanted; })) << "the pick did not find the target";
  // Released where it was aimed, the pointer's path read by the program first.
  app.SettlePointer(to);
  LeftButton(false);
  ASSERT_TRUE(PumpUntil([&] { return app.Gui().hwndCapture == nullptr; })) << "the drag did not end";
  // What the clicks will read: the pick as the release left it.
  ASSERT_EQ(harness::Text(handleBox), wanted) << "the pick changed by the release; " << app.Situation();

  // Type 50 into the period box, replacing its "1".
  app.Click(periodBox);
  ASSERT_TRUE(PumpUntil([&] { return app.Gui().hwndFocus == periodBox; }));
  PressKey(VK_END);
  for (int i = 0; i < 4; ++i) PressKey(VK_BACK);
  PressKey('5');
  PressKey('0');
  ASSERT_TRUE(PumpUntil([&] { return WideText(periodBox) == L"50"; })) << "typed: " << harness::Text(periodBox);

  app.Click(button);
  ASSERT_TRUE(PumpUntil([&] { return WideText(button) == L"停止"; }));
  // The rhythm, from the post times of the clicks the target got.
  ASSERT_TRUE(PumpUntil([&] { return harness::ClickTimes(target.Entries()).size() >= kCountedClicks; },
                        kCountedClicks * kPeriodMs * 4))
      << "only " << harness::ClickTimes(target.Entries()).size() << " clicks reached the target; "
      << ClickingState(app, target);
  EXPECT_TRUE(testing_support::TicksAtPeriod(harness::ClickTimes(target.Entries()), kPeriodMs));

  app.Click(button);
  ASSERT_TRUE(PumpUntil([&] { return WideText(button) == L"开始"; }));
  ASSERT_NO_FATAL_FAILURE(ExpectNoClicksAfterStop(app, target));
  std::vector<recording::Entry> entries = target.Entries();
  std::erase_if(entries, harness::IsMarker);
  const size_t stopped = harness::ClickTimes(entries).size();

  // Every background click arrived whole: move, press, release at (105, 398).
  EXPECT_EQ(harness::WholeClicks(entries), stopped);

  EXPECT_EQ(app.Close(), 0u) << "tremblix.exe did not exit with code 0";
}

// The picked window closes while the tool clicks it: the title label says so, the
// clicking goes on, and the next pick writes its title and is clicked as usual.
TEST(ClickerEndToEnd, ClosedTargetIsToldInTheTitleLabelUntilTheNextPick) {
  constexpr size_t kClicks = 3;
  const RECT place = {880, 100, 1260, 600};  // clear of the tool's window, up to 150 %
  auto doomed = std::make_unique<RecordingTarget>("clicker-doomed", place);
  ASSERT_TRUE(doomed->Started());
  harness::Tremblix app;
  ASSERT_TRUE(app.Started()) << "tremblix.exe did not show its window";
  const HWND button = app.Control(form::kStartStopButton);
  const HWND titleLabel = app.Control(form::kTitleLabel);

  app.DragTo(Centre(doomed->Window()));
  ASSERT_TRUE(app.WaitForPick(doomed->Window())) << app.Situation();
  app.ReleaseButton();
  ASSERT_TRUE(PumpUntil([&] { return app.Gui().hwndCapture == nullptr; })) << "the drag did not end";
  ASSERT_EQ(WideText(titleLabel), L"clicker-doomed");
  app.ClickStartStop();  // at the period box's "1": the shortest period
  ASSERT_TRUE(PumpUntil([&] { return WideText(button) == L"停止"; }));
  ASSERT_TRUE(PumpUntil([&] { return harness::ClickTimes(doomed->Entries()).size() >= kClicks; }));

  ASSERT_TRUE(doomed->Close());
  doomed.reset();
  EXPECT_TRUE(PumpUntil([&] { return WideText(titleLabel) == L"目标窗口已不存在，请重新选取"; }))
      << "the title label reads " << harness::Text(titleLabel);
  EXPECT_EQ(WideText(button), L"停止");

  RecordingTarget next("clicker-next", place);
  ASSERT_TRUE(next.Started());
  app.DragTo(Centre(next.Window()));
  ASSERT_TRUE(app.WaitForPick(next.Window())) << app.Situation();
  app.ReleaseButton();
  ASSERT_TRUE(PumpUntil([&] { return app.Gui().hwndCapture == nullptr; })) << "the drag did not end";
  EXPECT_TRUE(PumpUntil([&] { return harness::ClickTimes(next.Entries()).size() >= kClicks; }))
      << "the clicks did not go on to the next pick";
  EXPECT_EQ(WideText(titleLabel), L"clicker-next") << "the title of a window clicked at will";

  app.ClickStartStop();
  ASSERT_TRUE(PumpUntil([&] { return WideText(button) == L"开始"; }));
  EXPECT_EQ(app.Close(), 0u) << "tremblix.exe did not exit with code 0";
}

// A user's quick clicks on Start and then on Stop: each pressed and released at once, the
// release sent before the program has read the press, let alone taken the capture. Each
// click toggles: the clicks begin, and they end.
TEST(ClickerEndToEnd, QuickClicksOnStartAndStopToggleTheClicking) {
  constexpr size_t kClicks = 3;
  RecordingTarget target("clicker-quick", RECT{880, 100, 1260, 600});  // clear of the tool's window
  ASSERT_TRUE(target.Started());
  harness::Tremblix app;
  ASSERT_TRUE(app.Started()) << "tremblix.exe did not show its window";
  const HWND button = app.Control(form::kStartStopButton);
  app.DragTo(Centre(target.Window()));
  ASSERT_TRUE(app.WaitForPick(target.Window())) << app.Situation();
  app.ReleaseButton();
  ASSERT_TRUE(PumpUntil([&] { return app.Gui().hwndCapture == nullptr; })) << "the drag did not end";

  app.QuickClick(button);  // at the period box's "1": the shortest period
  ASSERT_TRUE(PumpUntil([&] { return WideText(button) == L"停止"; }))
      << "the quick click on Start was lost; " << app.Situation();
  ASSERT_TRUE(PumpUntil([&] { return harness::ClickTimes(target.Entries()).size() >= kClicks; }))
      << ClickingState(app, target);

  app.QuickClick(button);
  ASSERT_TRUE(PumpUntil([&] { return WideText(button) == L"开始"; }))
      << "the quick click on Stop was lost; " << app.Situation();
  ASSERT_NO_FATAL_FAILURE(ExpectNoClicksAfterStop(app, target));
  EXPECT_EQ(app.Close(), 0u) << "tremblix.exe did not exit with code 0";
}

// The elevation type of a process's token, as the tool's own look-up reads it; 0 if unread.
DWORD ElevationType(DWORD processId) {
  DWORD type = 0;
  if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId)) {
    HANDLE token = nullptr;
    if (OpenProcessToken(process, TOKEN_QUERY, &token)) {
      TOKEN_ELEVATION_TYPE read{};
      DWORD size = 0;
      if (GetTokenInformation(token, TokenElevationType, &read, sizeof read, &size)) type = read;
      CloseHandle(token);
    }
    CloseHandle(process);
  }
  return type;
}

// Under Wine 10 (its lanes alone run this suite) the tool has a limited token and a program
// whose manifest asks for administrator a full one: the same program without the manifest
// is its control. Windows would drop the clicks into the elevated one and call them sent;
// Wine delivers them, so the clicks are counted too.
struct RightsCase {
  const char* name;
  bool elevated;  // started from the exe whose manifest asks for administrator
  const wchar_t* label;
};

void PrintTo(const RightsCase& c, std::ostream* out) { *out << c.name; }

class ClickerHigherRights : public ::testing::TestWithParam<RightsCase> {};

TEST_P(ClickerHigherRights, TargetStartedAsAdministratorIsToldAtStartAndStillClicked) {
  const RightsCase& c = GetParam();
  constexpr size_t kClicks = 5;
  const std::string title = c.elevated ? "clicker-elevated" : "clicker-plain";
  RecordingTarget target(title, RECT{880, 100, 1260, 600},
                         c.elevated ? harness::BuiltElevatedRecordingTarget() : harness::BuiltRecordingTarget());
  ASSERT_TRUE(target.Started());
  harness::Tremblix app;
  ASSERT_TRUE(app.Started()) << "tremblix.exe did not show its window";
  DWORD targetProcess = 0;
  GetWindowThreadProcessId(target.Window(), &targetProcess);
  ASSERT_EQ(ElevationType(app.Id()), static_cast<DWORD>(TokenElevationTypeLimited))
      << "the tool's token is not the limited one Wine 10 gives";
  ASSERT_EQ(ElevationType(targetProcess),
            static_cast<DWORD>(c.elevated ? TokenElevationTypeFull : TokenElevationTypeLimited))
      << "the target's token is not what its manifest asks for";
  const HWND button = app.Control(form::kStartStopButton);
  const HWND titleLabel = app.Control(form::kTitleLabel);

  app.DragTo(Centre(target.Window()));
  ASSERT_TRUE(app.WaitForPick(target.Window())) << app.Situation();
  app.ReleaseButton();
  ASSERT_TRUE(PumpUntil([&] { return app.Gui().hwndCapture == nullptr; })) << "the drag did not end";
  ASSERT_EQ(WideText(titleLabel), WideText(target.Window()));

  app.ClickStartStop();
  ASSERT_TRUE(PumpUntil([&] { return WideText(button) == L"停止"; }));
  EXPECT_TRUE(PumpUntil([&] { return harness::ClickTimes(target.Entries()).size() >= kClicks; }))
      << "the clicks did not go on; " << ClickingState(app, target);
  // Told at the press, so after the clicks it shows, or never will.
  EXPECT_EQ(WideText(titleLabel), c.label) << "the title label reads " << harness::Text(titleLabel);

  app.ClickStartStop();
  ASSERT_TRUE(PumpUntil([&] { return WideText(button) == L"开始"; }));
  EXPECT_EQ(app.Close(), 0u) << "tremblix.exe did not exit with code 0";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ClickerHigherRights,
    ::testing::Values(RightsCase{"Elevated", true, L"目标程序权限更高，请以管理员身份运行本工具"},
                      RightsCase{"Plain", false, L"clicker-plain"}),
    [](const ::testing::TestParamInfo<RightsCase>& info) { return std::string(info.param.name); });

}  // namespace
