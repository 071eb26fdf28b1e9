// Memory after idling, and the CPU time a program uses while it waits or clicks, in
// rounds. Each round measures two pairs the same way, one after the other: the program
// beside the required floor (judged), then the floor's copy beside the floor (the
// self-check). A pair's two programs start anew in the round, in alternating order, and
// click in place: before each window both are restarted (Stop, Start) as a user restarts
// the program, so each window has both timers started anew. A user starts the program
// once and clicks for as long as it runs, so what clicking costs is a running program's
// time while its timer runs, not a new process's start-up tail.
#include <cstdio>
#include <memory>

#include "benchmark/bench.h"
#include "tests/helpers/recording_target_process.h"

namespace bench {
namespace {

constexpr DWORD kIdleBeforeMemoryMs = 3000;
constexpr DWORD kStoppedMs = 10000;
constexpr int kClickPeriodMs = 10;
// Two copies of one program clicking side by side differ by about a tenth in a second's
// CPU time, either way, and the spread narrows as the root of the time measured: a
// round's clicking is 16 windows of 1 s (sixteen timer starts), and the rounds' pairs
// are what the median and its bound are taken over. A window is a whole number of colour
// periods (500 ms), so each holds as many colour ticks of both.
constexpr int kClickingWindows = 16;
constexpr DWORD kWindowMs = 1000;
// After a restart: its own messages and repaints handled before the window opens.
constexpr DWORD kRestartSettleMs = 150;
constexpr RECT kContenderTargetPlace = {20, 20, 420, 520};
constexpr RECT kFloorTargetPlace = {860, 20, 1260, 520};

// Both CPU times over the same window, as {first, second}; -1 where one cannot be read.
// The first is read first before and after, so each is read over the same span.
Pair CpuOver(const ProcessUsage& first, const ProcessUsage& second, DWORD windowMs) {
  const double before[] = {first.CpuMs(), second.CpuMs()};
  Sleep(windowMs);
  const double after[] = {first.CpuMs(), second.CpuMs()};
  auto used = [](double b, double a) { return b < 0 || a < 0 ? -1 : a - b; };
  return {used(before[0], after[0]), used(before[1], after[1])};
}

// {first, second} as {contender, floor}.
Pair AsPair(const Pair& inOrder, bool contenderFirst) {
  return contenderFirst ? inOrder : Pair{inOrder.floor, inOrder.program};
}

double Sum(double total, double more) { return total < 0 || more < 0 ? -1 : total + more; }

// What one pair gave in one round: {contender, floor}.
struct PairRound {
  Usage contender, floor;  // memory after kIdleBeforeMemoryMs
  Pair clickingMs{0, 0};   // summed over the windows
  Pair stoppedMs{-1, -1};
  std::string failure;
};

struct Running {
  std::unique_ptr<Process> process;
  HWND window = nullptr;
  std::unique_ptr<ProcessUsage> usage;
  const harness::RecordingTarget* target = nullptr;
};

void Start(Running& running, const std::string& path) {
  running.process = std::make_unique<Process>(path, kNoConsole);
}

// One round of a pair: both started anew (`contenderFirst` says which first), their
// memory after idling, then both clicking their own target in kClickingWindows windows.
PairRound MeasurePair(const std::string& contenderPath, const std::string& floorPath, bool contenderFirst,
                      const harness::RecordingTarget& contenderTarget, const harness::RecordingTarget& floorTarget,
                      bool measureStopped) {
  PairRound round;
  Running contender, floor;
  if (contenderFirst) Start(contender, contenderPath);
  Start(floor, floorPath);
  if (!contenderFirst) Start(contender, contenderPath);
  contender.window = FirstWindow(*contender.process);
  floor.window = FirstWindow(*floor.process);
  if (!contender.window || !floor.window) {
    round.failure = "a program showed no window";
    return round;
  }
  contender.usage = std::make_unique<ProcessUsage>(contenderPath, contender.process->Handle());
  floor.usage = std::make_unique<ProcessUsage>(floorPath, floor.process->Handle());
  contender.target = &contenderTarget;
  floor.target = &floorTarget;
  // Up at once: one at the centre, the other above it, swapping from round to round.
  PlaceWindow(contender.window, contenderFirst);
  PlaceWindow(floor.window, !contenderFirst);
  Sleep(kIdleBeforeMemoryMs);
  round.contender = contender.usage->Read();
  round.floor = floor.usage->Read();
  Running& first = contenderFirst ? contender : floor;
  Running& second = contenderFirst ? floor : contender;
  if (measureStopped) round.stoppedMs = AsPair(CpuOver(*first.usage, *second.usage, kStoppedMs), contenderFirst);

  if (!StartClicking(first.window, first.target->Window(), kClickPeriodMs) ||
      !StartClicking(second.window, second.target->Window(), kClickPeriodMs))
    round.failure = "could not start clicking";
  for (int window = 0; window < kClickingWindows && round.failure.empty(); ++window) {
    // Which of the two restarts first, and is read first, alternates too.
    const bool contenderLeads = contenderFirst == (window % 2 == 0);
    Running& a = contenderLeads ? contender : floor;
    Running& b = contenderLeads ? floor : contender;
    if (!StopClicking(a.window) || !StopClicking(b.window) ||
        !StartClicking(a.window, a.target->Window(), kClickPeriodMs) ||
        !StartClicking(b.window, b.target->Window(), kClickPeriodMs)) {
      round.failure = "the clicking did not restart";
      break;
    }
    Sleep(kRestartSettleMs);
    const Pair used = AsPair(CpuOver(*a.usage, *b.usage, kWindowMs), contenderLeads);
    round.clickingMs = {Sum(round.clickingMs.program, used.program), Sum(round.clickingMs.floor, used.floor)};
  }
  // Ended at once, both alike: closed, a window takes about 2 s to leave Xvfb's screen.
  contender.process->Kill();
  floor.process->Kill();
  return round;
}

}  // namespace

IdleCost MeasureIdleCost(const Programs& programs, int rounds) {
  IdleCost result;
  result.windowMs = kWindowMs;
  result.clickingWindows = kClickingWindows;
  result.stoppedMs = kStoppedMs;
  harness::RecordingTarget contenderTarget("bench-contender-cpu", kContenderTargetPlace);
  harness::RecordingTarget floorTarget("bench-floor-cpu", kFloorTargetPlace);
  if (!contenderTarget.Started() || !floorTarget.Started()) {
    result.note = "idle cost: a recording target did not start";
    return result;
  }
  Series workingSet, privateAsWindows, privateRaw, clicking;
  Series selfWorkingSet, selfPrivateAsWindows, selfClicking;
  for (int round = 0; round < rounds; ++round) {
    const bool contenderFirst = round % 2 == 0;
    const PairRound judged =
        MeasurePair(programs.tremblix, programs.floor, contenderFirst, contenderTarget, floorTarget, round == 0);
    const PairRound self =
        MeasurePair(programs.floorCopy, programs.floor, contenderFirst, contenderTarget, floorTarget, false);
    if (!judged.failure.empty() || !self.failure.empty()) {
      result.note = "idle cost: " + (judged.failure.empty() ? self.failure : judged.failure);
      break;
    }
    workingSet.contender.push_back(judged.contender.peakWorkingSetKb);
    workingSet.floor.push_back(judged.floor.peakWorkingSetKb);
    privateAsWindows.contender.push_back(judged.contender.privateAsWindowsKb);
    privateAsWindows.floor.push_back(judged.floor.privateAsWindowsKb);
    privateRaw.contender.push_back(judged.contender.privateKb);
    privateRaw.floor.push_back(judged.floor.privateKb);
    clicking.contender.push_back(judged.clickingMs.program);
    clicking.floor.push_back(judged.clickingMs.floor);
    selfWorkingSet.contender.push_back(self.contender.peakWorkingSetKb);
    selfWorkingSet.floor.push_back(self.floor.peakWorkingSetKb);
    selfPrivateAsWindows.contender.push_back(self.contender.privateAsWindowsKb);
    selfPrivateAsWindows.floor.push_back(self.floor.privateAsWindowsKb);
    selfClicking.contender.push_back(self.clickingMs.program);
    selfClicking.floor.push_back(self.clickingMs.floor);
    if (round == 0) result.stoppedCpuMs = judged.stoppedMs;
    std::fprintf(stderr,
                 "idle round %d: working set %.0f / %.0f KB, private as Windows counts it %.0f / %.0f KB, "
                 "clicking %.1f / %.1f ms; copy and floor %.0f / %.0f KB, %.0f / %.0f KB, %.1f / %.1f ms\n",
                 round + 1, judged.contender.peakWorkingSetKb, judged.floor.peakWorkingSetKb,
                 judged.contender.privateAsWindowsKb, judged.floor.privateAsWindowsKb, judged.clickingMs.program,
                 judged.clickingMs.floor, self.contender.peakWorkingSetKb, self.floor.peakWorkingSetKb,
                 self.contender.privateAsWindowsKb, self.floor.privateAsWindowsKb, self.clickingMs.program,
                 self.clickingMs.floor);
    result.rounds = round + 1;
  }
  result.peakWorkingSetKb = {FigureOf(workingSet), FigureOf(selfWorkingSet)};
  result.privateAsWindowsKb = {FigureOf(privateAsWindows), FigureOf(selfPrivateAsWindows)};
  result.privateKb = FigureOf(privateRaw);
  result.clickingCpuMs = {FigureOf(clicking), FigureOf(selfClicking)};
  return result;
}

}  // namespace bench
