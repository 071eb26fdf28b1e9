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
  ASSERT_TRUE(PumpUntil([&] { return !Ticks(form::kColourTimer).empty(); }, 3000));
  // The creation event comes right after the timers start; creating the window itself
  // can take a while on a busy machine.
  ASSERT_EQ(Recorded().creates, 1);
  const DWORD after = Ticks(form::kColourTimer)[0] - Recorded().createdAt;
  EXPECT_GE(after, 490u);
  EXPECT_LE(after, 800u);
}

TEST_F(RuntimeTimers, StoppedTimersNeverTickUntilGivenAPositiveInterval) {
  EXPECT_EQ(rt::Interval(*form, form::kPollTimer), 0);
  EXPECT_EQ(rt::Interval(*form, form::kClickTimer), 0);
  PumpFor(700);
  EXPECT_TRUE(Ticks(form::kPollTimer).empty());
  EXPECT_TRUE(Ticks(form::kClickTimer).empty());
  EXPECT_FALSE(Ticks(form::kColourTimer).empty()) << "the pump ran long enough to see ticks";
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
  PumpFor(400);
  EXPECT_EQ(Ticks(form::kClickTimer).size(), seen);
}

TEST_F(RuntimeTimers, RewritingTheRunningValueKeepsTheRhythm) {
  constexpr DWORD kPeriod = 400;
  const DWORD start = GetTickCount();
  rt::SetInterval(*form, form::kPollTimer, kPeriod);
  PumpUntil([&] { return GetTickCount() - start >= kPeriod / 2; });
  rt::SetInterval(*form, form::kPollTimer, kPeriod);  // a restart would put the tick at 600 ms
  ASSERT_TRUE(PumpUntil([&] { return !Ticks(form::kPollTimer).empty(); }));
  const DWORD first = Ticks(form::kPollTimer)[0] - start;
  EXPECT_GE(first, kPeriod - 10);
  EXPECT_LT(first, kPeriod + kPeriod / 4);
}

TEST_F(RuntimeTimers, ANewValueRestartsThePeriodFromTheWrite) {
  const DWORD start = GetTickCount();
  rt::SetInterval(*form, form::kPollTimer, 400);
  PumpUntil([&] { return GetTickCount() - start >= 200; });
  const DWORD rewritten = GetTickCount();
  rt::SetInterval(*form, form::kPollTimer, 300);
  ASSERT_TRUE(PumpUntil([&] { return !Ticks(form::kPollTimer).empty(); }));
  const DWORD first = Ticks(form::kPollTimer)[0] - rewritten;
  EXPECT_GE(first, 290u);
  EXPECT_LT(first, 700u) << "without a restart it would come at 200 ms";
}

TEST_F(RuntimeTimers, PositiveIntervalTicksAtItsPeriod) {
  constexpr DWORD kPeriod = 100;
  constexpr DWORD kSpan = 1500;
  rt::SetInterval(*form, form::kClickTimer, kPeriod);
  PumpFor(kSpan);
  rt::SetInterval(*form, form::kClickTimer, 0);
  const double expected = static_cast<double>(kSpan) / kPeriod;
  const double got = static_cast<double>(Ticks(form::kClickTimer).size());
  EXPECT_GE(got, expected * 0.85 - 1);
  EXPECT_LE(got, expected * 1.15 + 1);
}

TEST_F(RuntimeTimers, TimersEndWithTheWindow) {
  rt::SetInterval(*form, form::kClickTimer, 20);
  ASSERT_TRUE(PumpUntil([&] { return !Ticks(form::kClickTimer).empty(); }));
  DestroyWindow(hwnd);
  const size_t seen = Ticks(form::kClickTimer).size();
  PumpFor(200);
  EXPECT_EQ(Ticks(form::kClickTimer).size(), seen);
}

}  // namespace
