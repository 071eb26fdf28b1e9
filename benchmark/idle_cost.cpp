// Memory after idling, and the CPU time a program uses while it waits or clicks, in
// rounds: each round starts the program beside its floors anew, so each gives one pair
// per floor, and the figures judged are the medians of the pairs' ratios.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "benchmark/bench.h"
#include "tests/helpers/recording_target_process.h"

namespace bench {
namespace {

constexpr DWORD kIdleBeforeMemoryMs = 3000;
constexpr DWORD kCpuWindowMs = 10000;
constexpr int kClickPeriodMs = 10;
constexpr DWORD kClickerStartMs = 500;  // past the clickers' own start-up
constexpr RECT kProgramTargetPlace = {20, 20, 420, 520};
constexpr RECT kRequiredTargetPlace = {440, 540, 840, 780};
constexpr RECT kBareTargetPlace = {860, 20, 1260, 520};

// The clicking CPU time is summed over this many windows, each with both timers started
// anew: what a timer's start fixes (its offset, the order of the wake-ups) holds for as
// long as it runs, and one start can put the pair's ratio a tenth either way.
constexpr int kClickingWindows = 5;

// The CPU time each process uses over the same window; -1 where it cannot be read.
std::vector<double> CpuOver(const std::vector<const ProcessUsage*>& usages, DWORD windowMs) {
  std::vector<double> before;
  for (const ProcessUsage* usage : usages) before.push_back(usage->Read().cpuMs);
  Sleep(windowMs);
  std::vector<double> used;
  for (size_t i = 0; i < usages.size(); ++i) {
    const double after = usages[i]->Read().cpuMs;
    used.push_back(before[i] < 0 || after < 0 ? -1 : after - before[i]);
  }
  return used;
}

// Started in the order given: the program and the floor it is judged against swap
// places from round to round, so that neither always starts on a quieter machine.
std::unique_ptr<Process> Start(const std::string& path) { return std::make_unique<Process>(path, kNoConsole); }

// -1 where a process's CPU time could not be read.
struct ClickingCpu {
  double programMs = 0;
  double clickerMs = 0;
  bool restarted = true;  // false when the program's clicking did not restart
};

// The program, already clicking, and one clicker clicking together for kCpuWindowMs in
// all, in kClickingWindows windows: before each, the program's clicking restarts and a new
// clicker starts, and neither start falls in a window.
ClickingCpu ClickBeside(HWND mainWindow, const harness::RecordingTarget& programTarget,
                        const ProcessUsage& programUsage, const std::string& clicker,
                        const harness::RecordingTarget& clickerTarget) {
  ClickingCpu total;
  for (int window = 0; window < kClickingWindows; ++window) {
    if (!StopClicking(mainWindow) || !StartClicking(mainWindow, programTarget.Window(), kClickPeriodMs)) {
      total.restarted = false;
      return total;
    }
    Process process(clicker,
                    WithArguments(harness::HandleText(clickerTarget.Window()) + " " + std::to_string(kClickPeriodMs)));
    Sleep(kClickerStartMs);
    const ProcessUsage usage(clicker, process.Handle());
    const std::vector<double> used = CpuOver({&programUsage, &usage}, kCpuWindowMs / kClickingWindows);
    process.Close(nullptr);  // the clickers end on WM_QUIT to their thread
    total.programMs = total.programMs < 0 || used[0] < 0 ? -1 : total.programMs + used[0];
    total.clickerMs = total.clickerMs < 0 || used[1] < 0 ? -1 : total.clickerMs + used[1];
  }
  return total;
}

}  // namespace

IdleCost MeasureIdleCost(const Programs& programs, int rounds) {
  IdleCost result;
  result.cpuWindowMs = kCpuWindowMs;
  result.clickingWindows = kClickingWindows;
  harness::RecordingTarget programTarget("bench-program-cpu", kProgramTargetPlace);
  harness::RecordingTarget requiredTarget("bench-required-cpu", kRequiredTargetPlace);
  harness::RecordingTarget bareTarget("bench-bare-cpu", kBareTargetPlace);
  if (!programTarget.Started() || !requiredTarget.Started() || !bareTarget.Started()) {
    result.note = "idle cost: a recording target did not start";
    return result;
  }
  Series workingSet, privateAsWindowsKb, privateKb, clicking, besideBare;
  for (int round = 0; round < rounds; ++round) {
    const bool programFirst = round % 2 == 0;
    std::unique_ptr<Process> program, required;
    if (programFirst) program = Start(programs.tremblix);
    required = Start(programs.floorRequired);
    if (!programFirst) program = Start(programs.tremblix);
    Process themed(programs.floorThemed, kNoConsole);
    Process bare(programs.floorWindow, kNoConsole);
    const HWND mainWindow = FirstWindow(*program);
    const HWND requiredWindow = FirstWindow(*required);
    const HWND themedWindow = FirstWindow(themed);
    const HWND bareWindow = FirstWindow(bare);
    if (!mainWindow || !requiredWindow || !themedWindow || !bareWindow) {
      result.note = "idle cost: a program showed no window";
      break;
    }
    const ProcessUsage programUsage(programs.tremblix, program->Handle());
    const ProcessUsage requiredUsage(programs.floorRequired, required->Handle());
    const ProcessUsage themedUsage(programs.floorThemed, themed.Handle());
    const ProcessUsage bareUsage(programs.floorWindow, bare.Handle());
    Sleep(kIdleBeforeMemoryMs);
    const Usage now[] = {programUsage.Read(), requiredUsage.Read(), themedUsage.Read(), bareUsage.Read()};
    workingSet.program.push_back(now[0].peakWorkingSetKb);
    workingSet.required.push_back(now[1].peakWorkingSetKb);
    workingSet.themed.push_back(now[2].peakWorkingSetKb);
    workingSet.bare.push_back(now[3].peakWorkingSetKb);
    privateAsWindowsKb.program.push_back(now[0].privateAsWindowsKb);
    privateAsWindowsKb.required.push_back(now[1].privateAsWindowsKb);
    privateAsWindowsKb.themed.push_back(now[2].privateAsWindowsKb);
    privateAsWindowsKb.bare.push_back(now[3].privateAsWindowsKb);
    privateKb.program.push_back(now[0].privateKb);
    privateKb.required.push_back(now[1].privateKb);
    privateKb.themed.push_back(now[2].privateKb);
    privateKb.bare.push_back(now[3].privateKb);
    std::fprintf(stderr,
                 "idle cost round %d: working set %.0f / %.0f / %.0f / %.0f KB, private as Windows counts it "
                 "%.0f / %.0f / %.0f / %.0f KB, raw %.0f / %.0f / %.0f / %.0f KB\n",
                 round + 1, now[0].peakWorkingSetKb, now[1].peakWorkingSetKb, now[2].peakWorkingSetKb,
                 now[3].peakWorkingSetKb, now[0].privateAsWindowsKb, now[1].privateAsWindowsKb,
                 now[2].privateAsWindowsKb, now[3].privateAsWindowsKb, now[0].privateKb, now[1].privateKb,
                 now[2].privateKb, now[3].privateKb);

    if (round == 0) {
      // Judged as under 1 % of a core, whatever the floors do.
      const std::vector<double> stopped = CpuOver({&programUsage, &requiredUsage, &bareUsage}, kCpuWindowMs);
      result.stoppedCpuMs = {stopped[0], stopped[2]};
      result.stoppedRequiredCpuMs = stopped[1];
      std::fprintf(stderr, "idle cost: stopped %.1f / %.1f / %.1f ms\n", stopped[0], stopped[1], stopped[2]);
    }
    required->Close(requiredWindow);
    themed.Close(themedWindow);
    bare.Close(bareWindow);

    // The judged pair clicks with no third clicker beside it: on two cores a third timer
    // at the same period moved the pair's ratio more than the goal's margin. The bare
    // clicker runs beside the program afterwards, as context.
    if (!StartClicking(mainWindow, programTarget.Window(), kClickPeriodMs)) {
      result.note = "idle cost: could not start clicking";
      break;
    }
    const ClickingCpu judged =
        ClickBeside(mainWindow, programTarget, programUsage, programs.floorRequiredClicker, requiredTarget);
    const ClickingCpu context = ClickBeside(mainWindow, programTarget, programUsage, programs.floorClicker, bareTarget);
    StopClicking(mainWindow);
    program->Close(mainWindow);
    if (!judged.restarted || !context.restarted) {
      result.note = "idle cost: tremblix.exe's clicking did not restart";
      break;
    }
    clicking.program.push_back(judged.programMs);
    clicking.required.push_back(judged.clickerMs);
    besideBare.program.push_back(context.programMs);
    besideBare.bare.push_back(context.clickerMs);
    std::fprintf(stderr, "idle cost round %d: clicking %.1f / %.1f ms, beside the bare clicker %.1f / %.1f ms\n",
                 round + 1, judged.programMs, judged.clickerMs, context.programMs, context.clickerMs);
    result.rounds = round + 1;
  }
  result.peakWorkingSetKb = FigureOf(workingSet);
  result.privateAsWindowsKb = FigureOf(privateAsWindowsKb);
  result.privateKb = FigureOf(privateKb);
  result.clickingCpuMs = FigureOf(clicking);
  const Figure bare = FigureOf(besideBare);
  result.clickingCpuMs.bare = bare.bare;
  result.clickingCpuMs.vsBare = bare.vsBare;
  return result;
}

}  // namespace bench
