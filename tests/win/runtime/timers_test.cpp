// Timer intervals: the stored value is the timer's whole state, negative values are
// stored as 0, rewriting the stored value leaves the rhythm alone, and only a
// positive interval ticks.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/win/runtime/support.h"

namespace {

using namespace runtime_test;
using rt::Timer;

class RuntimeTimers : public ::testing::Test, public MainWindowFixture {
 protected:
  const std::vector<DWORD>& Ticks(Timer timer) { return Recorded().ticks[timer.index]; }
};

TEST_F(RuntimeTimers, ColourTimerFirstTicksAbout500MsAfterCreation) {
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(rt::Interval(*form, form::kColourTimer), 500);
  // The creation event comes right after the timers start; creating the window itself
  // can take a while on a busy machine.
  ASSERT_EQ(Recorded().creates, 1);
  // Bounds midway to a tick at once and to one a whole period late, as clocks of this
  // thread started with the timer: a busy thread (the first paint, a loaded machine)
  // dispatches every timer late, but in the order they fell due.
  ASSERT_TRUE(PumpUntil([&] { return Recorded().colourTicksAtThreeQuarters.has_value(); }, 5000));
  EXPECT_EQ(Recorded().colourTicksAtQuarter, std::optional<std::size_t>(0)) << "ticked at once";
  EXPECT_EQ(Recorded().colourTicksAtThreeQuarters, std::optional<std::size_t>(1))
      << "no tick, or more than one, within 750 ms";
}

TEST_F(RuntimeTimers, StoppedTimersNeverTickUntilGivenAPositiveInterval) {
  EXPECT_EQ(rt::Interval(*form, form::kPollTimer), 0);
  EXPECT_EQ(rt::Interval(*form, form::kClickTimer), 0);
  // Watched until the colour timer, started with them, has ticked.
  ASSERT_TRUE(PumpUntil([&] { return !Ticks(form::kColourTimer).empty(); }));
  EXPECT_TRUE(Ticks(form::kPollTimer).empty());
  EXPECT_TRUE(Ticks(form::kClickTimer).empty());
}

TEST_F(RuntimeTimers, IntervalsReadBackAsStored) {
  struct Case {
    int32_t written;
    int32_t read;
  };
  const Case cases[] = {{150, 150}, {-5, 0}, {705032704, 705032704}, {INT32_MIN, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    rt::SetInterval(*form, form::kPollTimer, c.written);
    EXPECT_EQ(rt::Interval(*form, form::kPollTimer), c.read);
  }
}

TEST_F(RuntimeTimers, NegativeIntervalStopsARunningTimer) {
  rt::SetInterval(*form, form::kClickTimer, 50);
  ASSERT_TRUE(PumpUntil([&] { return Ticks(form::kClickTimer).size() >= 2; }));
  rt::SetInterval(*form, form::kClickTimer, -5);
  EXPECT_EQ(rt::Interval(*form, form::kClickTimer), 0);
  const size_t seen = Ticks(form::kClickTimer).size();
  PumpUntilTimerFires(400);  // eight periods of the stopped timer
  EXPECT_EQ(Ticks(form::kClickTimer).size(), seen);
}

// A rewrite at `rewrittenAt` that restarted the timer would put the first tick at
// rewrittenAt + period instead of at the period: the bound is midway. The rewrite comes
// late in the period, so that a late tick on a busy machine has room.
TEST_F(RuntimeTimers, RewritingTheRunningValueKeepsTheRhythm) {
  constexpr DWORD kPeriod = 1000;
  const DWORD start = GetTickCount();
  rt::SetInterval(*form, form::kPollTimer, kPeriod);
  PumpUntil([&] { return GetTickCount() - start >= kPeriod / 2; });
  const DWORD rewrittenAt = GetTickCount() - start;
  rt::SetInterval(*form, form::kPollTimer, kPeriod);
  ASSERT_TRUE(PumpUntil([&] { return !Ticks(form::kPollTimer).empty(); }));
  ASSERT_LT(rewrittenAt, kPeriod) << "the rewrite came after the first tick was due";
  const DWORD first = Ticks(form::kPollTimer)[0] - start;
  EXPECT_GE(first, (rewrittenAt + kPeriod) / 2) << "midway to a tick at the rewrite";
  EXPECT_LT(first, kPeriod + rewrittenAt / 2) << "midway to a restart at the rewrite";
}

// Restarted, the first tick comes the new period after the write. Without a restart it
// would come when the old period ends, and with the new period counted from the start,
// that much earlier than right: each bound is midway to one of them.
TEST_F(RuntimeTimers, ANewValueRestartsThePeriodFromTheWrite) {
  constexpr DWORD kOldPeriod = 1000, kNewPeriod = 300;
  const DWORD start = GetTickCount();
  rt::SetInterval(*form, form::kPollTimer, kOldPeriod);
  PumpUntil([&] { return GetTickCount() - start >= 200; });
  const DWORD rewritten = GetTickCount();
  rt::SetInterval(*form, form::kPollTimer, kNewPeriod);
  ASSERT_TRUE(PumpUntil([&] { return !Ticks(form::kPollTimer).empty(); }));
  const DWORD first = Ticks(form::kPollTimer)[0] - rewritten;
  const DWORD oldDue = kOldPeriod - (rewritten - start);
  EXPECT_GE(first, kNewPeriod - (rewritten - start) / 2) << "midway to the new period counted from the start";
  EXPECT_LT(first, (kNewPeriod + oldDue) / 2) << "midway to the old period, due " << oldDue << " ms after the write";
}

// The rate from the recorded tick times, judged from below: midway to a timer at half
// the rate; the ceiling only catches one at twice the rate.
TEST_F(RuntimeTimers, PositiveIntervalTicksAtItsPeriod) {
  constexpr DWORD kPeriod = 100;
  constexpr size_t kTicks = 15;
  rt::SetInterval(*form, form::kClickTimer, kPeriod);
  ASSERT_TRUE(PumpUntil([&] { return Ticks(form::kClickTimer).size() >= kTicks; }, 4 * kTicks * kPeriod));
  rt::SetInterval(*form, form::kClickTimer, 0);
  const std::vector<DWORD>& ticks = Ticks(form::kClickTimer);
  const double mean = double(ticks.back() - ticks.front()) / double(ticks.size() - 1);
  EXPECT_LT(mean, kPeriod * 1.5);
  EXPECT_GT(mean, kPeriod / 1.5);
}

TEST_F(RuntimeTimers, TimersEndWithTheWindow) {
  rt::SetInterval(*form, form::kClickTimer, 20);
  ASSERT_TRUE(PumpUntil([&] { return !Ticks(form::kClickTimer).empty(); }));
  DestroyWindow(hwnd);
  const size_t seen = Ticks(form::kClickTimer).size();
  PumpUntilTimerFires(200);  // ten periods of the click timer
  EXPECT_EQ(Ticks(form::kClickTimer).size(), seen);
}

}  // namespace
