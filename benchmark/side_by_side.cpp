// Memory after idling, the CPU time a program uses while it waits or clicks, and the rhythm
// of its clicks, in rounds. Each round starts the program, the required floor and the
// floor's copy anew, in the round's order, and all three are measured the same way at the
// same time: the program is judged by its pairs with the floor, the self-check by the
// copy's. They click in place: before each window all three are restarted (Stop, Start)
// as a user restarts the program, so each window has every timer started anew. A user
// starts the program once and clicks for as long as it runs, so what clicking costs is a
// running program's time while its timer runs, not a new process's start-up tail.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "benchmark/bench.h"
#include "tests/helpers/recording_target_process.h"

namespace bench {
namespace {

constexpr DWORD kIdleBeforeMemoryMs = 3000;
constexpr DWORD kStoppedMs = 10000;
constexpr int kClickPeriodMs = 10;
// Two copies of one program clicking side by side differ by about a tenth in a second's
// CPU time, either way, and the spread narrows as the root of the time measured: a
// round's clicking is kClickingWindows windows of 1 s, each with the timers started anew,
// and the rounds' pairs are what the median and its bound are taken over. A window is a
// whole number of colour periods (500 ms), so each holds as many colour ticks of all.
constexpr DWORD kWindowMs = 1000;
// The rhythm: one window a round at each period, so each period has a pair every round.
constexpr DWORD kRhythmWindowMs = 1000;
// After a restart: its own messages and repaints handled before the window opens.
constexpr DWORD kRestartSettleMs = 150;
// The targets, away from the windows at the screen's middle: the program that starts k-th
// in a round clicks the k-th, so each program takes each target with the order.
constexpr RECT kTargetPlaces[kContestants] = {{20, 20, 420, 380}, {860, 20, 1260, 380}, {20, 420, 420, 780}};

double Sum(double total, double more) { return total < 0 || more < 0 ? -1 : total + more; }

// A program's CPU time in a window hangs on the core it runs on: pinned to one core for
// 10 s a program read a third more than its copy on the next, and beside a busy process of
// our own (a target, the Wine server) more again. So while measured the three programs
// each click on a core of their own, away from the driver, the targets and the servers,
// which keep the last core (./bench starts the servers there), and every program takes
// each of those cores in turn within each window, so a slow core slows all alike. Under
// Wine an affinity mask's bits are the host's CPU numbers. Without a core for each and
// one more, the programs run where the scheduler puts them.
class CoreTurns {
 public:
  explicit CoreTurns(const std::vector<int>& cores) : cores_(cores) {
    if (cores_.size() < kContestants + 1) {
      cores_.clear();
      return;
    }
    // From here on, what this process starts starts on the last core too.
    SetProcessAffinityMask(GetCurrentProcess(), Mask(cores_.back()));
  }
  ~CoreTurns() {
    DWORD_PTR all = 0;
    for (const int core : cores_) all |= Mask(core);
    if (all) SetProcessAffinityMask(GetCurrentProcess(), all);
  }
  CoreTurns(const CoreTurns&) = delete;
  CoreTurns& operator=(const CoreTurns&) = delete;

  bool On() const { return !cores_.empty(); }
  int Turns() const { return On() ? static_cast<int>(cores_.size()) - 1 : 1; }
  // Turn `turn` of a window: the program started k-th on the program cores' (turn + k)-th.
  void Take(const HANDLE byPlace[kContestants], int turn) const {
    if (!On()) return;
    for (int k = 0; k < kContestants; ++k) SetProcessAffinityMask(byPlace[k], Mask(cores_[(turn + k) % Turns()]));
  }

 private:
  static DWORD_PTR Mask(int core) { return static_cast<DWORD_PTR>(1) << core; }
  std::vector<int> cores_;
};

struct Running {
  std::unique_ptr<Process> process;
  HWND window = nullptr;
  std::unique_ptr<ProcessUsage> usage;
  const harness::RecordingTarget* target = nullptr;
  Usage memory;
  double clickingMs = 0;  // summed over the windows
  double stoppedMs = -1;
};

// One window of a round: the three stopped (when clicking) and started again at `periodMs`
// in the round's order turned by `turn` places, left to settle, then measured over
// `windowMs` while they take their turns on the cores; each one's CPU time in it (-1 where
// it cannot be read), read in that order before and after, so each over the same span.
// None when a Start/Stop button did not answer.
struct Measured {
  std::vector<double> cpuMs;  // by contestant
  DWORD openedAt = 0;         // GetTickCount when the window opened
};
Measured Window(Running running[], const int* order, int turn, bool clicking, int periodMs, DWORD windowMs,
                const CoreTurns& cores) {
  int now[kContestants];
  RestartOrder(order, turn, now);
  bool restarted = true;
  if (clicking)
    for (const int p : now) restarted = restarted && StopClicking(running[p].window);
  for (const int p : now) restarted = restarted && StartClicking(running[p].window, running[p].target->Window(), periodMs);
  if (!restarted) return {};
  Sleep(kRestartSettleMs);
  Measured measured;
  measured.openedAt = GetTickCount();
  HANDLE byPlace[kContestants];
  for (int k = 0; k < kContestants; ++k) byPlace[k] = running[order[k]].process->Handle();
  double before[kContestants];
  for (const int p : now) before[p] = running[p].usage->CpuMs();
  for (int t = 0; t < cores.Turns(); ++t) {
    cores.Take(byPlace, turn + t);
    Sleep(windowMs / cores.Turns());
  }
  measured.cpuMs.resize(kContestants);
  for (const int p : now) {
    const double after = running[p].usage->CpuMs();
    measured.cpuMs[p] = before[p] < 0 || after < 0 ? -1 : after - before[p];
  }
  return measured;
}

// The entry of the first press posted at `tick` or later (GetTickCount wraps).
size_t FirstAt(const std::vector<recording::Entry>& entries, DWORD tick) {
  size_t i = 0;
  while (i < entries.size() && static_cast<int32_t>(entries[i].time - tick) < 0) ++i;
  return i;
}

double IntervalOrNone(const Presses& p) { return p.count > 1 ? p.intervalMs : -1; }

}  // namespace

// The left-button presses recorded after entry `from`, and their rhythm from their post
// times. The interval is the time between presses over the time they span, so no program
// gains or loses a press by the phase of its timer in the window.
Presses PressesSince(const std::vector<recording::Entry>& entries, size_t from, int periodMs) {
  Presses presses;
  uint32_t first = 0, last = 0;
  double previousGap = 0;
  for (size_t i = from; i < entries.size(); ++i) {
    if (entries[i].message != WM_LBUTTONDOWN) continue;
    const uint32_t time = entries[i].time;
    if (presses.count > 0) {
      const double gap = static_cast<double>(time - last);
      if (presses.count == 1 || gap < presses.closestMs) presses.closestMs = gap;
      if (2 * gap < periodMs) {
        ++presses.bursts;
        // The timer keeps its schedule: a press that came late is followed by one on time.
        if (previousGap > periodMs && 2 * std::abs(previousGap + gap - 2 * periodMs) <= periodMs)
          ++presses.catchUps;
      }
      previousGap = gap;
    } else {
      first = time;
    }
    last = time;
    ++presses.count;
  }
  if (presses.count > 1) presses.intervalMs = static_cast<double>(last - first) / (presses.count - 1);
  return presses;
}

void Add(Presses& total, const Presses& window) {
  if (window.count > 1 && (total.count < 2 || window.closestMs < total.closestMs)) total.closestMs = window.closestMs;
  total.count += window.count;
  total.bursts += window.bursts;
  total.catchUps += window.catchUps;
}

int SpareBursts(int presses) { return 1 + presses / 100; }

bool RhythmHolds(const PairedRatios& intervals, const Presses& program, const Presses& floor) {
  return WithinGoal(intervals, kRhythmGoal) && program.bursts <= floor.bursts + SpareBursts(program.count);
}

SideBySide MeasureSideBySide(const Programs& programs, int rounds, const std::vector<int>& runCores) {
  SideBySide result;
  result.windowMs = kWindowMs;
  result.clickingWindows = kClickingWindows;
  result.rhythmWindowMs = kRhythmWindowMs;
  result.stoppedMs = kStoppedMs;
  const CoreTurns cores(runCores);
  result.coresTurned = cores.On();
  std::unique_ptr<harness::RecordingTarget> targets[kContestants];
  for (int k = 0; k < kContestants; ++k) {
    targets[k] = std::make_unique<harness::RecordingTarget>("bench-target-" + std::to_string(k), kTargetPlaces[k]);
    if (!targets[k]->Started()) {
      result.note = "side by side: a recording target did not start";
      return result;
    }
  }
  const std::string paths[kContestants] = {programs.tremblix, programs.floor, programs.floorCopy};
  constexpr int kPeriods = static_cast<int>(std::size(kRhythmPeriodsMs));
  Rounds workingSet, privateAsWindows, privateRaw, clicking, intervals[kPeriods];
  Presses presses[kPeriods][kContestants];
  for (int round = 0; round < rounds && result.note.empty(); ++round) {
    const int* order = OrderOfRound(round);
    Running running[kContestants];
    for (int k = 0; k < kContestants; ++k) {
      running[order[k]].process = std::make_unique<Process>(paths[order[k]], kNoConsole);
      running[order[k]].target = targets[k].get();
    }
    for (int k = 0; k < kContestants && result.note.empty(); ++k) {
      Running& r = running[order[k]];
      r.window = FirstWindow(*r.process);
      if (!r.window) {
        result.note = "side by side: a program showed no window";
        break;
      }
      r.usage = std::make_unique<ProcessUsage>(paths[order[k]], r.process->Handle());
      // Up at once: each takes the place of its start, so every program takes each.
      PlaceWindow(r.window, static_cast<WindowPlace>(k));
    }
    if (!result.note.empty()) break;
    Sleep(kIdleBeforeMemoryMs);
    for (Running& r : running) r.memory = r.usage->Read();
    if (round == 0) {
      double before[kContestants];
      for (int k = 0; k < kContestants; ++k) before[order[k]] = running[order[k]].usage->CpuMs();
      Sleep(kStoppedMs);
      for (int k = 0; k < kContestants; ++k) {
        Running& r = running[order[k]];
        const double after = r.usage->CpuMs();
        r.stoppedMs = before[order[k]] < 0 || after < 0 ? -1 : after - before[order[k]];
      }
      result.stoppedCpuMs = {running[kProgram].stoppedMs, running[kFloor].stoppedMs};
    }

    int turn = 0;  // each window restarts them in the order turned by one place more
    for (int w = 0; w < kClickingWindows; ++w) {
      const std::vector<double> used = Window(running, order, turn, turn > 0, kClickPeriodMs, kWindowMs, cores).cpuMs;
      ++turn;
      if (used.empty()) {
        result.note = "side by side: the clicking did not start or restart";
        break;
      }
      for (int p = 0; p < kContestants; ++p) running[p].clickingMs = Sum(running[p].clickingMs, used[p]);
    }
    for (int i = 0; i < kPeriods && result.note.empty(); ++i) {
      const Measured window = Window(running, order, turn++, true, kRhythmPeriodsMs[i], kRhythmWindowMs, cores);
      if (window.cpuMs.empty()) {
        result.note = "side by side: the clicking did not restart at " + std::to_string(kRhythmPeriodsMs[i]) + " ms";
        break;
      }
      Presses now[kContestants];
      for (int p = 0; p < kContestants; ++p) {
        const std::vector<recording::Entry> entries = running[p].target->Entries();
        now[p] = PressesSince(entries, FirstAt(entries, window.openedAt), kRhythmPeriodsMs[i]);
        Add(presses[i][p], now[p]);
      }
      intervals[i].Add(IntervalOrNone(now[kProgram]), IntervalOrNone(now[kFloor]), IntervalOrNone(now[kCopy]));
    }
    // Ended at once, all alike: closed, a window takes about 2 s to leave Xvfb's screen.
    for (Running& r : running) r.process->Kill();
    if (!result.note.empty()) break;

    const Running& program = running[kProgram];
    const Running& floor = running[kFloor];
    const Running& copy = running[kCopy];
    workingSet.Add(program.memory.peakWorkingSetKb, floor.memory.peakWorkingSetKb, copy.memory.peakWorkingSetKb);
    privateAsWindows.Add(program.memory.privateAsWindowsKb, floor.memory.privateAsWindowsKb,
                         copy.memory.privateAsWindowsKb);
    privateRaw.Add(program.memory.privateKb, floor.memory.privateKb, copy.memory.privateKb);
    clicking.Add(program.clickingMs, floor.clickingMs, copy.clickingMs);
    std::fprintf(stderr,
                 "round %d (tremblix / floor / copy): working set %.0f / %.0f / %.0f KB, private as Windows "
                 "counts it %.0f / %.0f / %.0f KB, clicking %.1f / %.1f / %.1f ms\n",
                 round + 1, program.memory.peakWorkingSetKb, floor.memory.peakWorkingSetKb,
                 copy.memory.peakWorkingSetKb, program.memory.privateAsWindowsKb, floor.memory.privateAsWindowsKb,
                 copy.memory.privateAsWindowsKb, program.clickingMs, floor.clickingMs, copy.clickingMs);
    result.rounds = round + 1;
  }
  result.peakWorkingSetKb = workingSet.Figures();
  result.privateAsWindowsKb = privateAsWindows.Figures();
  result.privateKb = privateRaw.Figures().program;
  result.clickingCpuMs = clicking.Figures();
  for (int i = 0; i < kPeriods && result.rounds > 0; ++i) {
    Rhythm rhythm;
    rhythm.periodMs = kRhythmPeriodsMs[i];
    rhythm.intervalMs = intervals[i].Figures();
    for (int p = 0; p < kContestants; ++p) rhythm.presses[p] = presses[i][p];
    rhythm.holds = RhythmHolds(rhythm.intervalMs.program.ratios, presses[i][kProgram], presses[i][kFloor]);
    result.rhythm.push_back(rhythm);
  }
  return result;
}

}  // namespace bench
