// The Start/Stop button and the click timer, on the real main window in this thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "clicker/clicker.h"
#include "clicker/refused_click.h"
#include "form/main_window.h"
#include "runtime/form.h"
#include "tests/win/clicker_test_support.h"
#include "tests/helpers/recording_target_process.h"

namespace {

using testing_support::HandleText;
using testing_support::NowMs;
using testing_support::PumpUntil;
using testing_support::RecorderWindow;

constexpr double kStartDeadlineMs = 5000;
constexpr double kLongestPeriodMs = 200;  // of any timer that could run on in these tests

const std::array<rt::Binding, 2> kBindings = {{
    {form::kStartStopButton, rt::Event::Click, clicker::OnStartStop},
    {form::kClickTimer, rt::Event::Tick, clicker::OnClickTick},
}};

class ClickerMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::ThreadMouseMessages().clear();
    form_ = rt::LoadWindow(form::MainWindow(), kBindings);
    ASSERT_NE(form_, nullptr);
    ASSERT_NE(target_.Window(), nullptr);
    Pick(target_.Window());
  }

  void TearDown() override {
    // The runtime forgets the form, and the window's timers and queued posts go, within DestroyWindow.
    if (form_ != nullptr) DestroyWindow(rt::WindowOf(*form_));
  }

  // Presses the Start/Stop button the way a mouse click does: the button reports BN_CLICKED.
  void Press() {
    SendMessageA(rt::ToHwnd(rt::WindowHandle(*form_, form::kStartStopButton)), BM_CLICK, 0, 0);
  }

  void Type(const std::string& text) { rt::SetContent(*form_, form::kPeriodBox, text); }
  void Pick(HWND window) { rt::SetContent(*form_, form::kHandleBox, HandleText(window)); }
  int32_t Interval() const { return rt::Interval(*form_, form::kClickTimer); }
  std::string Caption() const { return rt::Caption(*form_, form::kStartStopButton); }
  std::string Title() const { return rt::Caption(*form_, form::kTitleLabel); }

  bool WaitForClicks(const RecorderWindow& window, int count, double timeoutMs = kStartDeadlineMs) {
    return PumpUntil([&] { return window.Clicks() >= count; }, timeoutMs);
  }

  rt::Form* form_ = nullptr;
  RecorderWindow target_;
};

TEST_F(ClickerMainWindow, StartsInTheStoppedState) {
  EXPECT_EQ(Interval(), 0);
  EXPECT_EQ(Caption(), "开始");
  EXPECT_EQ(testing_support::ClicksWhileObserved(target_, kLongestPeriodMs), 0);
  EXPECT_EQ(target_.Clicks(), 0);
}

TEST_F(ClickerMainWindow, StartClicksEveryPeriodAndStopFallsSilent) {
  Type("100");
  Press();
  EXPECT_EQ(Caption(), "停止");
  EXPECT_EQ(Interval(), 100);
  ASSERT_TRUE(WaitForClicks(target_, 11));
  EXPECT_TRUE(testing_support::TicksAtPeriod(target_.ClickTimes(), 100));

  Press();
  EXPECT_EQ(Caption(), "开始");
  EXPECT_EQ(Interval(), 0);
  EXPECT_EQ(testing_support::ClicksWhileObserved(target_, kLongestPeriodMs), 0);
}

// Every tick posts exactly move, press, release at (105, 398), to a window of
// another process, and nothing else.
TEST_F(ClickerMainWindow, EachTickPostsMoveDownUpToAnotherProcess) {
  SetCursorPos(5, 795);  // far from the target: no real mouse message may reach it
  harness::RecordingTarget other("clicker-sequence", RECT{900, 40, 1220, 520});
  ASSERT_TRUE(other.Started());
  Pick(other.Window());
  Type("100");
  Press();
  ASSERT_TRUE(PumpUntil([&] { return other.Entries().size() >= 9; }, kStartDeadlineMs));
  Press();
  // Everything the last tick posted is in once the marker posted after it is.
  harness::PostMarker(other.Window());
  ASSERT_TRUE(PumpUntil([&] { return harness::Markers(other.Entries()) == 1; }, kStartDeadlineMs));

  auto entries = other.Entries();
  ASSERT_TRUE(harness::IsMarker(entries.back()));
  entries.pop_back();
  ASSERT_GE(entries.size(), 9u);
  ASSERT_EQ(entries.size() % 3, 0u) << "a tick's three posts were split";
  using Row = std::array<uint32_t, 3>;
  std::vector<Row> received, expected;
  for (const auto& e : entries) received.push_back({e.message, e.wParam, e.lParam});
  for (std::size_t tick = 0; tick < entries.size() / 3; ++tick) {
    expected.push_back({WM_MOUSEMOVE, 2, 0x018E0069});
    expected.push_back({WM_LBUTTONDOWN, 1, 0x018E0069});
    expected.push_back({WM_LBUTTONUP, 0, 0x018E0069});
  }
  EXPECT_EQ(received, expected);
  EXPECT_TRUE(other.Close());
  EXPECT_NE(other.Output().find("WM_LBUTTONDOWN"), std::string::npos) << other.Output();
}

struct IntervalCase {
  const char* name;
  const char* typed;  // GBK at run time, as a user's typing would be
  int32_t interval;   // the click timer's interval after the press
};

void PrintTo(const IntervalCase& c, std::ostream* out) { *out << c.name; }

class ClickerTypedInterval : public ClickerMainWindow, public ::testing::WithParamInterface<IntervalCase> {};

// A positive result is the period; the caption reads "停止" either way.
TEST_P(ClickerTypedInterval, PressStoresTheConvertedValue) {
  Type(GetParam().typed);
  Press();
  EXPECT_EQ(Caption(), "停止");
  EXPECT_EQ(Interval(), GetParam().interval);
  Press();
  EXPECT_EQ(Caption(), "开始");
  EXPECT_EQ(Interval(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, ClickerTypedInterval,
    ::testing::Values(IntervalCase{"Fraction", "99.9", 99},
                      IntervalCase{"BlanksAndUnit", "  250ms", 250},
                      IntervalCase{"FullWidthDigits", "２５０", 250},
                      IntervalCase{"Exponent", "1e3", 1000},
                      IntervalCase{"ExponentLetterD", "1d3", 1000},
                      IntervalCase{"One", "1", 1},
                      IntervalCase{"WrapsPositive", "5000000000", 705032704}),
    [](const ::testing::TestParamInfo<IntervalCase>& info) { return std::string(info.param.name); });

class ClickerNotPositiveInterval : public ClickerMainWindow, public ::testing::WithParamInterface<IntervalCase> {};

// The timer stays stopped, yet the caption reads "停止"; the next press takes the
// start path again, so it still reads "停止".
TEST_P(ClickerNotPositiveInterval, PressLeavesTheTimerStopped) {
  Type(GetParam().typed);
  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE(press);
    Press();
    EXPECT_EQ(Caption(), "停止");
    EXPECT_EQ(Interval(), 0);
    EXPECT_EQ(testing_support::ClicksWhileObserved(target_, kLongestPeriodMs), 0);
    EXPECT_EQ(target_.Clicks(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, ClickerNotPositiveInterval,
    ::testing::Values(IntervalCase{"Empty", "", 0}, IntervalCase{"Word", "abc", 0},
                      IntervalCase{"Zero", "0", 0}, IntervalCase{"Negative", "-5", 0},
                      IntervalCase{"BelowOne", "0.5", 0},
                      IntervalCase{"SignThenBlank", "- 5", 0},
                      IntervalCase{"Hexadecimal", "0x10", 0},
                      IntervalCase{"WrapsNegative", "3000000000", 0},
                      IntervalCase{"Overflow", "1e400", 0}),
    [](const ::testing::TestParamInfo<IntervalCase>& info) { return std::string(info.param.name); });

// A timer at the platform's minimum period on a thread of its own, run beside the click
// timer: what the minimum gives on this machine at this moment (on a loaded machine that
// runs the tests emulated, nearer 20 ms than 10). A click tick that hogs the program's
// thread stretches the clicks, never this.
class MinimumTimerThread {
 public:
  MinimumTimerThread() {
    started_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, &threadId_);
    WaitForSingleObject(started_, INFINITE);
  }
  ~MinimumTimerThread() { Stop(); }
  MinimumTimerThread(const MinimumTimerThread&) = delete;
  MinimumTimerThread& operator=(const MinimumTimerThread&) = delete;

  // When its ticks were due, once it has stopped.
  const std::vector<DWORD>& Stop() {
    if (thread_ != nullptr) {
      PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
      CloseHandle(started_);
      thread_ = nullptr;
    }
    return ticks_;
  }

 private:
  static DWORD WINAPI Run(void* self) {
    auto* timer = static_cast<MinimumTimerThread*>(self);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue that WM_QUIT is posted to
    const UINT_PTR id = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, nullptr);
    SetEvent(timer->started_);
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
      if (msg.message == WM_TIMER) timer->ticks_.push_back(msg.time);
    KillTimer(nullptr, id);
    return 0;
  }

  HANDLE started_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
  std::vector<DWORD> ticks_;
};

TEST_F(ClickerMainWindow, PeriodBelowTheMinimumTicksAtTheMinimum) {
  Type("1");
  MinimumTimerThread minimum;
  Press();
  const bool clicked = WaitForClicks(target_, 31);
  const std::vector<DWORD>& minimumTicks = minimum.Stop();
  ASSERT_TRUE(clicked);
  ASSERT_GE(minimumTicks.size(), 11u) << "the minimum timer of a thread of its own hardly ran";
  const double minimumHere =
      std::max<double>(USER_TIMER_MINIMUM, testing_support::MedianInterval(minimumTicks));
  EXPECT_TRUE(testing_support::TicksAtPeriod(target_.ClickTimes(), minimumHere))
      << "the minimum timer on a thread beside it ticked every " << minimumHere << " ms";
}

TEST_F(ClickerMainWindow, EditingTheIntervalWhileRunningWaitsForTheNextStart) {
  Type("100");
  Press();
  ASSERT_TRUE(WaitForClicks(target_, 1));
  Type("20");
  EXPECT_EQ(Interval(), 100);
  ASSERT_TRUE(WaitForClicks(target_, 7));
  EXPECT_TRUE(testing_support::TicksAtPeriod(target_.ClickTimes(), 100));

  Press();  // stop
  Press();  // start: the box is read now
  EXPECT_EQ(Interval(), 20);
}

TEST_F(ClickerMainWindow, NewPickTakesOverAtTheNextTick) {
  RecorderWindow second;
  Type("50");
  Press();
  // Switch right after a tick's last post, so the next tick is the first to see the new pick.
  ASSERT_TRUE(PumpUntil(
      [&] {
        const auto& m = target_.Messages();
        return target_.Clicks() >= 2 && m.back().message == WM_LBUTTONUP;
      },
      kStartDeadlineMs));
  Pick(second.Window());
  const int clicksBefore = target_.Clicks();
  ASSERT_TRUE(WaitForClicks(second, 3));
  EXPECT_EQ(target_.Clicks(), clicksBefore);
}

// What the title label says of a refused click, in the program's own words.
constexpr char kGoneText[] = "目标窗口已不存在，请重新选取";
constexpr char kHigherRightsText[] = "目标程序权限更高，请以管理员身份运行本工具";

// Counts the WM_SETTEXT a window receives while this lives (a subclass in between).
class SetTextCounter {
 public:
  explicit SetTextCounter(HWND window) : window_(window) {
    SetPropA(window, kSelf, this);
    original_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
  }
  ~SetTextCounter() {
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    RemovePropA(window_, kSelf);
  }
  SetTextCounter(const SetTextCounter&) = delete;
  SetTextCounter& operator=(const SetTextCounter&) = delete;
  int Count() const { return count_; }

 private:
  static constexpr char kSelf[] = "SetTextCounter";
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<SetTextCounter*>(GetPropA(window, kSelf));
    if (message == WM_SETTEXT) ++self->count_;
    return CallWindowProcW(self->original_, window, message, wParam, lParam);
  }
  HWND window_;
  WNDPROC original_ = nullptr;
  int count_ = 0;
};

// A closed target: the posts fail and nothing falls back to another queue; the title
// label says so once, however many ticks fail, and again only after a new title has
// replaced it. The timer runs on, so clicks resume once a live window is picked, and
// a click that lands changes nothing in the label.
TEST_F(ClickerMainWindow, ClosedTargetIsToldOnceWhileTheTimerRunsOn) {
  RecorderWindow doomed;
  const HWND stale = doomed.Window();
  doomed.Destroy();
  ASSERT_FALSE(IsWindow(stale));
  SetTextCounter titleWrites(rt::ToHwnd(rt::WindowHandle(*form_, form::kTitleLabel)));
  Pick(stale);
  Type("20");
  Press();
  ASSERT_TRUE(harness::PumpTimerTicks(kLongestPeriodMs));  // ticks posting to the closed window
  // Whatever they sent this thread arrives before a marker posted now.
  harness::PostMarker(nullptr);
  ASSERT_TRUE(PumpUntil([] { return !testing_support::ThreadMouseMessages().empty(); }, kStartDeadlineMs));
  EXPECT_EQ(Caption(), "停止");
  EXPECT_EQ(Interval(), 20);
  EXPECT_EQ(testing_support::ThreadMouseMessages().size(), 1u) << "only the marker";
  EXPECT_EQ(target_.Clicks(), 0);
  EXPECT_EQ(Title(), kGoneText);
  EXPECT_EQ(titleWrites.Count(), 1) << "the refusal was written more than once";

  // A pick writes its title (as the poll tick does) and the clicks still fail.
  rt::SetCaption(*form_, form::kTitleLabel, "Picked again");
  EXPECT_TRUE(PumpUntil([&] { return Title() == kGoneText; }, kStartDeadlineMs));
  ASSERT_TRUE(harness::PumpTimerTicks(kLongestPeriodMs));
  EXPECT_EQ(titleWrites.Count(), 3) << "the pick's title, then the refusal once more";

  Pick(target_.Window());
  EXPECT_TRUE(WaitForClicks(target_, 3));
  EXPECT_EQ(Title(), kGoneText);
  EXPECT_EQ(titleWrites.Count(), 3) << "a click that landed wrote the title";
  Press();
  EXPECT_EQ(Caption(), "开始");
}

// Wine refuses no post for rights, and no queue of it fills up: what the label says of
// each error is checked on the words alone.
struct RefusalCase {
  const char* name;
  uint32_t error;
  const char* text;  // null: the label is left as it is
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class ClickerRefusalText : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ClickerRefusalText, NamesWhatHappened) {
  const RefusalCase& c = GetParam();
  if (c.text) {
    EXPECT_STREQ(clicker::RefusalText(c.error), c.text);
  } else {
    EXPECT_EQ(clicker::RefusalText(c.error), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ClickerRefusalText,
    ::testing::Values(RefusalCase{"WindowGone", ERROR_INVALID_WINDOW_HANDLE, kGoneText},
                      RefusalCase{"HigherRights", ERROR_ACCESS_DENIED, kHigherRightsText},
                      RefusalCase{"QueueFull", ERROR_NOT_ENOUGH_QUOTA, nullptr},
                      RefusalCase{"NoError", ERROR_SUCCESS, nullptr}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Refusals of each kind, as ticks would meet them: each kind is written once however
// often it comes, the latest kind replaces the one before, and an error with no words
// leaves the label alone.
TEST_F(ClickerMainWindow, EachKindOfRefusalIsWrittenOnceAndTheLatestKindShows) {
  rt::SetCaption(*form_, form::kTitleLabel, "Picked");
  SetTextCounter titleWrites(rt::ToHwnd(rt::WindowHandle(*form_, form::kTitleLabel)));
  struct Step {
    uint32_t error;
    const char* title;
    int writes;
  };
  const Step steps[] = {
      {ERROR_NOT_ENOUGH_QUOTA, "Picked", 0},  {ERROR_ACCESS_DENIED, kHigherRightsText, 1},
      {ERROR_ACCESS_DENIED, kHigherRightsText, 1}, {ERROR_NOT_ENOUGH_QUOTA, kHigherRightsText, 1},
      {ERROR_INVALID_WINDOW_HANDLE, kGoneText, 2}, {ERROR_INVALID_WINDOW_HANDLE, kGoneText, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.error);
    clicker::TellRefusal(*form_, step.error);
    EXPECT_EQ(Title(), step.title);
    EXPECT_EQ(titleWrites.Count(), step.writes);
  }
}

// Before any pick the handle box is empty: handle 0, the desktop's icon view.
TEST_F(ClickerMainWindow, EmptyHandleBoxClicksTheDesktopIconView) {
  RecorderWindow progman("Progman", "Program Manager");
  RecorderWindow defView("SHELLDLL_DefView", "", progman.Window());
  RecorderWindow iconView("SysListView32", "", defView.Window());
  rt::SetContent(*form_, form::kHandleBox, "");
  Type("50");
  Press();
  EXPECT_TRUE(WaitForClicks(iconView, 2));
  EXPECT_EQ(target_.Clicks(), 0);
  EXPECT_TRUE(testing_support::ThreadMouseMessages().empty());
}

}  // namespace
