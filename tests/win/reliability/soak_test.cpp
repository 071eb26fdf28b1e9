// tremblix.exe clicking at the shortest period while a scripted drag picks a new
// target every few seconds, for TREMBLIX_SOAK_SECONDS (60 by default; scripts/soak
// runs it longer). What the process holds is sampled every second between the drags:
// after the warm-up, GDI objects, USER objects and handles must come back to exactly
// their count and private memory must not grow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "form/main_window.h"
#include "tests/win/reliability/process_counters.h"
#include "tests/win/reliability/support.h"

namespace reliability {
namespace {

constexpr double kDefaultSeconds = 60;
constexpr double kWarmUpMs = 15000;
constexpr double kPickEveryMs = 4000;
constexpr double kSampleEveryMs = 1000;
constexpr double kNominalClicksPerSecond = 100;  // the 10 ms floor of window timers
constexpr int64_t kMemorySlackBytes = 256 * 1024;
constexpr std::size_t kSettledSamples = 3;

double SoakMs() {
  const char* text = std::getenv("TREMBLIX_SOAK_SECONDS");
  const double seconds = text ? std::atof(text) : kDefaultSeconds;
  return 1000 * (seconds > 0 ? seconds : kDefaultSeconds);
}

struct Sample {
  double atMs;
  Counters counters;
};

// Least-squares growth over the samples' whole span, in the counter's unit.
double Growth(const std::vector<Sample>& samples, int64_t Counters::*counter) {
  if (samples.size() < 2) return 0;
  double meanT = 0, meanV = 0;
  for (const Sample& s : samples) {
    meanT += s.atMs;
    meanV += static_cast<double>(s.counters.*counter);
  }
  meanT /= static_cast<double>(samples.size());
  meanV /= static_cast<double>(samples.size());
  double covariance = 0, variance = 0;
  for (const Sample& s : samples) {
    covariance += (s.atMs - meanT) * (static_cast<double>(s.counters.*counter) - meanV);
    variance += (s.atMs - meanT) * (s.atMs - meanT);
  }
  return variance > 0 ? covariance / variance * (samples.back().atMs - samples.front().atMs) : 0;
}

// The lowest of a few samples: a repaint may hold a DC for a moment now and then.
int64_t Settled(const std::vector<Sample>& samples, int64_t Counters::*counter, bool atTheEnd) {
  const std::size_t n = std::min<std::size_t>(kSettledSamples, samples.size());
  int64_t lowest = INT64_MAX;
  for (std::size_t i = 0; i < n; ++i) {
    const Sample& s = atTheEnd ? samples[samples.size() - 1 - i] : samples[i];
    lowest = std::min(lowest, s.counters.*counter);
  }
  return lowest;
}

struct Figure {
  const char* name;
  int64_t Counters::*counter;
  const char* CounterSources::*source;
  int64_t slack;  // how far the end may lie above the start
};

TEST(ReliabilitySoak, ClickingAndPickingLeaveEveryCounterFlat) {
  const double soakMs = SoakMs();
  ASSERT_GT(soakMs, kWarmUpMs + 4 * kPickEveryMs) << "too short a soak to judge";
  TargetWindow left(Place(40, 100, 240, 160), L"soak left", RGB(0x20, 0x90, 0x70));
  TargetWindow right(Place(1000, 100, 240, 160), L"soak right", RGB(0x90, 0x30, 0x60));
  Tremblix app;
  ASSERT_TRUE(app.Started());
  ASSERT_TRUE(harness::SetText(app.Control(form::kPeriodBox), "1"));
  app.ClickStartStop();
  ASSERT_TRUE(PumpUntil([&] { return harness::Text(app.Control(form::kStartStopButton)) == "停止"; }, 5000))
      << "the click on Start was not taken; " << app.Situation();

  CounterSources sources;
  std::vector<Sample> samples;  // after the warm-up
  Responsiveness answers;
  int picks = 0, missedPicks = 0;
  std::string firstMiss;  // what the program and this process saw at the first missed pick
  const double start = NowMs();
  double measuredFrom = 0;
  int clicksAtMeasureStart = 0;
  while (NowMs() - start < soakMs) {
    TargetWindow& target = picks % 2 == 0 ? left : right;
    app.DragTo(target.Centre());
    if (!app.WaitForPick(target.Window(), 5000)) {
      ++missedPicks;
      if (firstMiss.empty()) {
        const POINT at = target.Centre();
        firstMiss = "at pick " + std::to_string(picks + 1) + " the handle box held \"" +
                    harness::Text(app.Control(form::kHandleBox)) + "\" for target " +
                    harness::HandleText(target.Window()) + "; under the pointer: " +
                    harness::HandleText(WindowFromPoint(at)) + ", capture: " +
                    harness::HandleText(app.Gui().hwndCapture) + ", crosshair: " +
                    harness::HandleText(app.Control(form::kCrosshair));
      }
    }
    app.ReleaseButton();
    const double released = NowMs();
    ++picks;
    // The release handled before sampling: the crosshair has let the capture go, and the
    // program answers again once its handler has returned.
    PumpUntil([&] { return app.Gui().hwndCapture == nullptr; }, 5000);
    Ping(app.MainWindow(), 5000);
    // Idle between drags: the poll timer is stopped, only the clicks go on.
    const double nextPick = released + kPickEveryMs;
    while (NowMs() < nextPick) {
      const double now = NowMs() - start;
      if (now >= kWarmUpMs) {
        if (samples.empty()) {
          measuredFrom = now;
          clicksAtMeasureStart = left.Clicks() + right.Clicks();
        }
        samples.push_back({now, SampleCounters(app.Handle(), app.Id(), &sources)});
      }
      const Responsiveness r = WatchResponsiveness(app.MainWindow(), kSampleEveryMs);
      answers.probes += r.probes;
      answers.late += r.late;
      answers.totalMs += r.totalMs;
      answers.worstMs = std::max(answers.worstMs, r.worstMs);
    }
  }
  const double measuredMs = NowMs() - start - measuredFrom;
  const int clicks = left.Clicks() + right.Clicks() - clicksAtMeasureStart;
  app.ClickStartStop();
  ASSERT_GE(samples.size(), 4u);

  const Figure figures[] = {
      {"GDI objects", &Counters::gdiObjects, &CounterSources::gdiObjects, 0},
      {"USER objects", &Counters::userObjects, &CounterSources::userObjects, 0},
      {"handles", &Counters::handles, &CounterSources::handles, 0},
      {"private bytes", &Counters::privateBytes, &CounterSources::privateBytes, kMemorySlackBytes},
  };
  std::printf("  soak of %.0f s: %d picks, %d clicks in the %.0f s after the warm-up (%.1f/s)\n",
              soakMs / 1000, picks, clicks, measuredMs / 1000, clicks / (measuredMs / 1000));
  std::printf("  %s\n", Describe(answers).c_str());
  std::printf("  %-14s %14s %14s %14s %14s %16s\n", "counter", "after warm-up", "at the end",
              "lowest", "highest", "trend over run");
  for (const Figure& f : figures) {
    int64_t lowest = samples.front().counters.*f.counter, highest = lowest;
    for (const Sample& s : samples) {
      lowest = std::min(lowest, s.counters.*f.counter);
      highest = std::max(highest, s.counters.*f.counter);
    }
    const int64_t first = Settled(samples, f.counter, false);
    const int64_t last = Settled(samples, f.counter, true);
    const double growth = Growth(samples, f.counter);
    std::printf("  %-14s %14lld %14lld %14lld %14lld %+16.1f\n", f.name,
                static_cast<long long>(first), static_cast<long long>(last),
                static_cast<long long>(lowest), static_cast<long long>(highest), growth);
    std::printf("      from %s\n", sources.*f.source);
    EXPECT_GT(first, 0) << f.name << " could not be read";
    EXPECT_LE(last, first + f.slack) << f.name << " grew";
    // A leak of one object per pick or a few bytes per click shows as a steady climb.
    EXPECT_LT(growth, f.slack > 0 ? static_cast<double>(f.slack) : 1.0)
        << f.name << " climb through the run";
  }

  EXPECT_EQ(missedPicks, 0) << "drags that did not pick their target; " << firstMiss;
  EXPECT_TRUE(Responsive(answers)) << answers;
  // The floor of window timers is about 10 ms; the drags and a busy machine cost some.
  EXPECT_GT(clicks, kNominalClicksPerSecond * 0.5 * measuredMs / 1000)
      << "the clicking slowed down";
  EXPECT_EQ(app.Close(), 0u);
}

}  // namespace
}  // namespace reliability
