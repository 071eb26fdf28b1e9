// tremblix.exe against targets that misbehave: a program that has stopped pumping
// messages, a flooded queue, targets destroyed in the middle of a drag and of the
// clicking, a title of a million characters, and the mouse capture taken away in the
// middle of a drag. Through all of it the program keeps answering (WM_NULL within
// 100 ms), keeps its click rhythm and ends normally.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/main_window.h"
#include "tests/helpers/screen.h"
#include "tests/helpers/user_input.h"
#include "tests/win/reliability/support.h"

namespace reliability {
namespace {

constexpr double kPeriodMs = 50;
constexpr char kPeriodText[] = "50";
constexpr double kWatchMs = 3000;
constexpr double kRhythmMs = 2000;
constexpr double kPickDeadlineMs = 5000;
constexpr int kFlood = 20000;  // twice the limit of a Windows message queue

// Well clear of the main window, which sits in the middle of the 1280 x 800 screen.
const RECT kLeft = Place(40, 100, 240, 160);
const RECT kRight = Place(1000, 100, 240, 160);
const RECT kLowRight = Place(1000, 500, 240, 160);

constexpr COLORREF kTeal = RGB(0x20, 0x90, 0x70);
constexpr COLORREF kPlum = RGB(0x90, 0x30, 0x60);
constexpr COLORREF kOchre = RGB(0xC0, 0x90, 0x20);

void StartClicking(Tremblix& app) {
  ASSERT_TRUE(harness::SetText(app.Control(form::kPeriodBox), kPeriodText));
  app.ClickStartStop();
  ASSERT_TRUE(PumpUntil([&] { return harness::Text(app.Control(form::kStartStopButton)) == "停止"; }, kPickDeadlineMs));
}

void Pick(Tremblix& app, HWND target, POINT at) {
  app.DragTo(at);
  ASSERT_TRUE(app.WaitForPick(target, kPickDeadlineMs)) << "the drag did not pick the target";
  app.ReleaseButton();
}

// Posted by the test into a hung target's queue around a stretch of clicks.
void Mark(HWND hung) { harness::PostMarker(hung); }

// The post times of the clicks queued between the first two marks.
std::vector<double> ClicksBetweenMarks(const std::vector<recording::Entry>& entries,
                                       double* spanMs) {
  std::vector<double> times;
  int marks = 0;
  DWORD first = 0;
  for (const recording::Entry& e : entries) {
    if (harness::IsMarker(e)) {
      if (++marks == 1) first = e.time;
      if (marks == 2) {
        *spanMs = e.time - first;
        break;
      }
    } else if (marks == 1 && e.message == WM_LBUTTONDOWN && e.lParam == kClickLParam) {
      times.push_back(e.time);
    }
  }
  return times;
}

// Clicks the hung target's thread dispatches from now on for `ms`, by their post times:
// it is awake and its queue drained, so they arrive as they are posted.
std::vector<double> LiveClicks(const HungTarget& hung, double ms) {
  const std::size_t before = ClickTimes(hung.Entries()).size();
  PumpFor(ms);
  const std::vector<DWORD> all = ClickTimes(hung.Entries());
  return std::vector<double>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
}

std::vector<double> ClicksSince(const TargetWindow& target, double from) {
  std::vector<double> times;
  for (double t : target.ClickTimes())
    if (t >= from) times.push_back(t);
  return times;
}

COLORREF ScreenPixel(POINT at) {
  HDC screen = GetDC(nullptr);
  const COLORREF colour = GetPixel(screen, at.x, at.y);
  ReleaseDC(nullptr, screen);
  return colour;
}

TEST(ReliabilityHungTarget, ClickingItKeepsTheProgramAnsweringAndOnTime) {
  HungTarget hung("reliability-hung-clicked", kLowRight);
  ASSERT_TRUE(hung.Started());
  Tremblix app;
  ASSERT_TRUE(app.Started());
  ASSERT_TRUE(harness::SetText(app.Control(form::kHandleBox), HandleText(hung.Window())));

  ASSERT_NO_FATAL_FAILURE(StartClicking(app));
  Mark(hung.Window());
  const Responsiveness r = WatchResponsiveness(app.MainWindow(), kWatchMs);
  Mark(hung.Window());
  EXPECT_TRUE(Responsive(r)) << r;
  std::printf("  %s\n", Describe(r).c_str());

  // Woken, it finds every click posted while it hung waiting in its queue.
  hung.Wake();
  double spanMs = 0;
  std::vector<double> queued;
  ASSERT_TRUE(PumpUntil(
      [&] { return queued = ClicksBetweenMarks(hung.Entries(), &spanMs), spanMs > 0; }, 10000));
  EXPECT_TRUE(KeepsRhythm(queued, kPeriodMs, spanMs));

  app.ClickStartStop();
  EXPECT_TRUE(PumpUntil([&] { return harness::Text(app.Control(form::kStartStopButton)) == "开始"; }, kPickDeadlineMs));
  EXPECT_EQ(app.Close(), 0u);
}

TEST(ReliabilityHungTarget, DraggingOntoItShowsItsTitleAndKeepsTheProgramAnswering) {
  HungTarget hung("reliability-hung-picked", kLowRight);
  ASSERT_TRUE(hung.Started());
  TargetWindow elsewhere(kLeft, L"reliability elsewhere", kTeal);
  Tremblix app;
  ASSERT_TRUE(app.Started());

  app.DragTo(Centre(kLowRight));
  ASSERT_TRUE(app.WaitForPick(hung.Window(), kPickDeadlineMs));
  EXPECT_TRUE(PumpUntil([&] { return harness::Text(app.Control(form::kTitleLabel)) == "reliability-hung-picked"; },
                        kPickDeadlineMs));
  const Responsiveness r = WatchResponsiveness(app.MainWindow(), kWatchMs);
  EXPECT_TRUE(Responsive(r)) << r;
  std::printf("  %s\n", Describe(r).c_str());
  app.ReleaseButton();

  // The drag is over: the poll no longer follows the pointer.
  user_input::MoveTo(elsewhere.Centre());
  ASSERT_TRUE(harness::WaitForColourTicks(app));
  EXPECT_EQ(harness::Text(app.Control(form::kHandleBox)), HandleText(hung.Window()));
  EXPECT_EQ(app.Close(), 0u);
}

// Windows refuses posts to a queue holding 10,000 messages; Wine takes them all.
// Either way the program posts on without noticing and its timer runs on.
TEST(ReliabilityFloodedTarget, PostsIntoItNeverStopTheTimer) {
  HungTarget hung("reliability-flooded", kLowRight);
  ASSERT_TRUE(hung.Started());
  int accepted = 0;
  while (accepted < kFlood && PostMessageA(hung.Window(), WM_APP, accepted, 0)) ++accepted;
  const bool full = accepted < kFlood;
  std::printf("the hung target's queue took %d posts%s\n", accepted,
              full ? ", then refused more" : " without refusing any");
  Tremblix app;
  ASSERT_TRUE(app.Started());
  ASSERT_TRUE(harness::SetText(app.Control(form::kHandleBox), HandleText(hung.Window())));

  ASSERT_NO_FATAL_FAILURE(StartClicking(app));
  Mark(hung.Window());
  const Responsiveness r = WatchResponsiveness(app.MainWindow(), kWatchMs);
  Mark(hung.Window());
  EXPECT_TRUE(Responsive(r)) << r;
  std::printf("  %s\n", Describe(r).c_str());

  hung.Wake();
  ASSERT_TRUE(PumpUntil([&] { return ClickTimes(hung.Entries()).size() > 0; }, 20000))
      << "no click reached the target after it woke";
  // The backlog has drained once a mark posted behind it is in.
  Mark(hung.Window());
  ASSERT_TRUE(PumpUntil([&] { return harness::Markers(hung.Entries()) == 3; }, 20000));
  EXPECT_TRUE(KeepsRhythm(LiveClicks(hung, kRhythmMs), kPeriodMs, kRhythmMs))
      << "the timer did not run on through the refused posts";
  if (!full) {
    double spanMs = 0;
    const std::vector<double> queued = ClicksBetweenMarks(hung.Entries(), &spanMs);
    EXPECT_TRUE(KeepsRhythm(queued, kPeriodMs, spanMs))
        << "clicks queued behind the flood were lost";
  }
  EXPECT_EQ(app.Close(), 0u);
}

TEST(ReliabilityDestroyedTarget, DuringADragThePollMovesOnToTheWindowBelow) {
  TargetWindow below(Place(40, 100, 320, 240), L"reliability below", kTeal);
  TargetWindow doomed(Place(100, 160, 200, 120), L"reliability doomed", kPlum);
  Tremblix app;
  ASSERT_TRUE(app.Started());

  app.DragTo(doomed.Centre());
  ASSERT_TRUE(app.WaitForPick(doomed.Window(), kPickDeadlineMs));
  doomed.Destroy();
  EXPECT_TRUE(app.WaitForPick(below.Window(), kPickDeadlineMs))
      << "the poll did not go on to the window now under the pointer";
  EXPECT_TRUE(PumpUntil([&] { return harness::Text(app.Control(form::kTitleLabel)) == "reliability below"; },
                        kPickDeadlineMs));
  const Responsiveness r = WatchResponsiveness(app.MainWindow(), 1000);
  EXPECT_TRUE(Responsive(r)) << r;
  std::printf("  %s\n", Describe(r).c_str());
  app.ReleaseButton();

  // No frame is left behind: the corner of the window below shows its own colour.
  EXPECT_TRUE(PumpUntil([&] { return ScreenPixel({40, 100}) == below.Colour(); }, 3000));
  EXPECT_EQ(app.Close(), 0u);
}

enum class Death { WindowDestroyed, ProcessKilled };
const char* NameOf(Death death) {
  return death == Death::WindowDestroyed ? "WindowDestroyed" : "ProcessKilled";
}
void PrintTo(Death death, std::ostream* out) { *out << NameOf(death); }

class ReliabilityTargetGone : public ::testing::TestWithParam<Death> {};

TEST_P(ReliabilityTargetGone, WhileClickingPostsFailQuietlyAndTheNextPickIsClicked) {
  TargetWindow next(kRight, L"reliability next", kOchre);
  TargetWindow window(kLeft, L"reliability first", kTeal);
  HungTarget process("reliability-gone", kLowRight);
  ASSERT_TRUE(process.Started());
  const bool killing = GetParam() == Death::ProcessKilled;
  const HWND first = killing ? process.Window() : window.Window();
  Tremblix app;
  ASSERT_TRUE(app.Started());
  ASSERT_NO_FATAL_FAILURE(Pick(app, first, killing ? Centre(kLowRight) : window.Centre()));

  ASSERT_NO_FATAL_FAILURE(StartClicking(app));
  if (killing) {
    process.Kill();
  } else {
    ASSERT_TRUE(PumpUntil([&] { return window.Clicks() >= 3; }, kPickDeadlineMs));
    window.Destroy();
  }
  ASSERT_FALSE(IsWindow(first));
  const Responsiveness r = WatchResponsiveness(app.MainWindow(), 1500);
  EXPECT_TRUE(Responsive(r)) << r;
  std::printf("  %s\n", Describe(r).c_str());
  EXPECT_EQ(harness::Text(app.Control(form::kStartStopButton)), "停止");

  // Still running: a new pick is clicked at the next tick, without a restart.
  ASSERT_NO_FATAL_FAILURE(Pick(app, next.Window(), next.Centre()));
  const double from = NowMs();
  PumpFor(kRhythmMs);
  EXPECT_TRUE(KeepsRhythm(ClicksSince(next, from), kPeriodMs, kRhythmMs));
  EXPECT_EQ(app.Close(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, ReliabilityTargetGone,
                         ::testing::Values(Death::WindowDestroyed, Death::ProcessKilled),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

TEST(ReliabilityLongTitle, AMillionCharactersAreShownWholeAndTheProgramKeepsAnswering) {
  constexpr std::size_t kLength = 1000000;
  const std::wstring piece = L"长标题 long title 123 ";
  std::wstring title;
  while (title.size() < kLength) title += piece;
  title.resize(kLength);
  TargetWindow target(kLeft, title, kTeal);
  ASSERT_EQ(GetWindowTextLengthW(target.Window()), static_cast<int>(kLength));
  const int bytes = WideCharToMultiByte(936, 0, title.data(), static_cast<int>(kLength), nullptr,
                                        0, nullptr, nullptr);
  std::string expected(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(936, 0, title.data(), static_cast<int>(kLength), expected.data(), bytes,
                      nullptr, nullptr);
  Tremblix app;
  ASSERT_TRUE(app.Started());

  app.DragTo(target.Centre());
  ASSERT_TRUE(app.WaitForPick(target.Window(), kPickDeadlineMs));
  EXPECT_TRUE(PumpUntil([&] { return harness::Text(app.Control(form::kTitleLabel)) == expected; }, 20000))
      << "the title label does not show the whole title";
  // Every tick copies the two megabytes out of the server and into the title label, so a probe
  // may wait for one; none waits long.
  const Responsiveness r = WatchResponsiveness(app.MainWindow(), kWatchMs);
  EXPECT_LT(r.worstMs, 1000) << r;
  std::printf("  %s\n", Describe(r).c_str());
  app.ReleaseButton();
  EXPECT_EQ(app.Close(), 0u);
}

// When another window takes the capture, the release no longer reaches the crosshair: the
// poll goes on following the pointer until a release reaches the crosshair again.
TEST(ReliabilityCaptureLost, ThePollRunsOnUntilTheNextReleaseOnTheCrosshair) {
  TargetWindow thief(kLeft, L"reliability thief", kTeal);
  TargetWindow later(kRight, L"reliability later", kPlum);
  Tremblix app;
  ASSERT_TRUE(app.Started());

  app.DragTo(thief.Centre());
  ASSERT_TRUE(app.WaitForPick(thief.Window(), kPickDeadlineMs));
  SetForegroundWindow(thief.Window());
  SetCapture(thief.Window());
  // The release goes to the capture of the thread in the foreground: the thief's.
  ASSERT_TRUE(PumpUntil([&] {
    GUITHREADINFO foreground{};
    foreground.cbSize = sizeof foreground;
    return GetGUIThreadInfo(0, &foreground) && foreground.hwndCapture == thief.Window();
  }, kPickDeadlineMs));
  app.ReleaseButton();
  EXPECT_TRUE(PumpUntil([&] { return thief.ButtonUps() > 0; }, 2000))
      << "the release still went to the crosshair";
  ReleaseCapture();

  user_input::MoveTo(later.Centre());
  EXPECT_TRUE(app.WaitForPick(later.Window(), kPickDeadlineMs))
      << "the poll stopped with the capture";
  const Responsiveness r = WatchResponsiveness(app.MainWindow(), 1000);
  EXPECT_TRUE(Responsive(r)) << r;
  std::printf("  %s\n", Describe(r).c_str());

  // A press and release on the crosshair ends it; the pointer is followed no more. Without a
  // window manager a click does not bring the program back to the front under Wine, so
  // the test does, as the user's window manager would.
  SetForegroundWindow(app.MainWindow());
  app.DragTo(later.Centre());
  ASSERT_TRUE(app.WaitForPick(later.Window(), kPickDeadlineMs));
  app.ReleaseButton();
  const std::string last = harness::Text(app.Control(form::kHandleBox));
  user_input::MoveTo(thief.Centre());
  ASSERT_TRUE(harness::WaitForColourTicks(app));
  EXPECT_EQ(harness::Text(app.Control(form::kHandleBox)), last);
  EXPECT_EQ(app.Close(), 0u);
}

}  // namespace
}  // namespace reliability
