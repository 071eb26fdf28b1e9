// Memory after idling, and the CPU time a program uses while it waits or clicks, in
// rounds. Each round starts the program, the required floor and the floor's copy anew,
// in the round's order, and all three are measured the same way at the same time: the
// program is judged by its pairs with the floor, the self-check by the copy's. They click
// in place: before each window all three are restarted (Stop, Start) as a user restarts
// the program, so each window has every timer started anew. A user starts the program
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
// round's clicking is kClickingWindows windows of 1 s, each with the timers started anew,
// and the rounds' pairs are what the median and its bound are taken over. A window is a
// whole number of colour periods (500 ms), so each holds as many colour ticks of all.
constexpr int kClickingWindows = 28;
constexpr DWORD kWindowMs = 1000;
// After a restart: its own messages and repaints handled before the window opens.
constexpr DWORD kRestartSettleMs = 150;
// Each program clicks its own target, away from the windows at the screen's middle.
constexpr RECT kTargetPlaces[kContestants] = {{20, 20, 420, 380}, {860, 20, 1260, 380}, {20, 420, 420, 780}};

// The CPU time of each over the same window, in the order given; -1 where one cannot be
// read. They are read in the same order before and after, so each over the same span.
std::vector<double> CpuOver(const std::vector<const ProcessUsage*>& usages, DWORD windowMs) {
  std::vector<double> before;
  for (const ProcessUsage* usage : usages) before.push_back(usage->CpuMs());
  Sleep(windowMs);
  std::vector<double> used;
  for (size_t i = 0; i < usages.size(); ++i) {
    const double after = usages[i]->CpuMs();
    used.push_back(before[i] < 0 || after < 0 ? -1 : after - before[i]);
  }
  return used;
}

double Sum(double total, double more) { return total < 0 || more < 0 ? -1 : total + more; }

struct Running {
  std::unique_ptr<Process> process;
  HWND window = nullptr;
  std::unique_ptr<ProcessUsage> usage;
  Usage memory;
  double clickingMs = 0;  // summed over the windows
  double stoppedMs = -1;
};

}  // namespace

IdleCost MeasureIdleCost(const Programs& programs, int rounds) {
  IdleCost result;
  result.windowMs = kWindowMs;
  result.clickingWindows = kClickingWindows;
  result.stoppedMs = kStoppedMs;
  std::unique_ptr<harness::RecordingTarget> targets[kContestants];
  const char* const names[kContestants] = {"bench-program-cpu", "bench-floor-cpu", "bench-copy-cpu"};
  for (int p = 0; p < kContestants; ++p) {
    targets[p] = std::make_unique<harness::RecordingTarget>(names[p], kTargetPlaces[p]);
    if (!targets[p]->Started()) {
      result.note = "idle cost: a recording target did not start";
      return result;
    }
  }
  const std::string paths[kContestants] = {programs.tremblix, programs.floor, programs.floorCopy};
  Rounds workingSet, privateAsWindows, privateRaw, clicking;
  for (int round = 0; round < rounds && result.note.empty(); ++round) {
    const int* order = OrderOfRound(round);
    Running running[kContestants];
    for (int k = 0; k < kContestants; ++k)
      running[order[k]].process = std::make_unique<Process>(paths[order[k]], kNoConsole);
    for (int k = 0; k < kContestants; ++k) {
      Running& r = running[order[k]];
      r.window = FirstWindow(*r.process);
      if (!r.window) {
        result.note = "idle cost: a program showed no window";
        break;
      }
      r.usage = std::make_unique<ProcessUsage>(paths[order[k]], r.process->Handle());
      // Up at once: each takes the place of its start, so every program takes each.
      PlaceWindow(r.window, static_cast<WindowPlace>(k));
    }
    if (!result.note.empty()) break;
    std::vector<const ProcessUsage*> inOrder;
    for (int k = 0; k < kContestants; ++k) inOrder.push_back(running[order[k]].usage.get());
    Sleep(kIdleBeforeMemoryMs);
    for (int k = 0; k < kContestants; ++k) running[order[k]].memory = running[order[k]].usage->Read();
    if (round == 0) {
      const std::vector<double> stopped = CpuOver(inOrder, kStoppedMs);
      for (int k = 0; k < kContestants; ++k) running[order[k]].stoppedMs = stopped[k];
      result.stoppedCpuMs = {running[kProgram].stoppedMs, running[kFloor].stoppedMs};
    }

    for (int window = -1; window < kClickingWindows && result.note.empty(); ++window) {
      // Stopped and started again in the round's order, turned by one place each window,
      // so that each restarts first, second and third alike; then read in that order.
      std::vector<int> now;
      for (int k = 0; k < kContestants; ++k) now.push_back(order[(k + window + 1) % kContestants]);
      bool restarted = true;
      if (window >= 0)
        for (const int p : now) restarted = restarted && StopClicking(running[p].window);
      for (const int p : now)
        restarted = restarted && StartClicking(running[p].window, targets[p]->Window(), kClickPeriodMs);
      if (!restarted) {
        result.note = "idle cost: the clicking did not start or restart";
        break;
      }
      if (window < 0) continue;  // started: the windows follow, each after a restart
      Sleep(kRestartSettleMs);
      std::vector<const ProcessUsage*> usages;
      for (const int p : now) usages.push_back(running[p].usage.get());
      const std::vector<double> used = CpuOver(usages, kWindowMs);
      for (int k = 0; k < kContestants; ++k) running[now[k]].clickingMs = Sum(running[now[k]].clickingMs, used[k]);
    }
    // Ended at once, all alike: closed, a window takes about 2 s to leave Xvfb's screen.
    for (int k = 0; k < kContestants; ++k) running[order[k]].process->Kill();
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
                 "idle round %d (tremblix / floor / copy): working set %.0f / %.0f / %.0f KB, private as Windows "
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
  return result;
}

}  // namespace bench
