// Memory after idling, and the CPU time a program uses while it waits or clicks.
#include <cstdint>
#include <cstdio>

#include "benchmark/bench.h"
#include "tests/helpers/recording_target_process.h"

namespace bench {
namespace {

constexpr DWORD kIdleBeforeMemoryMs = 3000;
constexpr DWORD kCpuWindowMs = 10000;
constexpr int kClickPeriodMs = 10;
constexpr DWORD kClickerStartMs = 500;  // past the bare clicker's own start-up
constexpr RECT kProgramTargetPlace = {20, 20, 420, 520};
constexpr RECT kFloorTargetPlace = {860, 20, 1260, 520};

// CPU time the two processes use over the same kCpuWindowMs; -1 where it cannot be read.
Pair CpuOver(const ProcessUsage& program, const ProcessUsage& floor) {
  const double program0 = program.Read().cpuMs, floor0 = floor.Read().cpuMs;
  Sleep(kCpuWindowMs);
  const double program1 = program.Read().cpuMs, floor1 = floor.Read().cpuMs;
  return {program0 < 0 || program1 < 0 ? -1 : program1 - program0,
          floor0 < 0 || floor1 < 0 ? -1 : floor1 - floor0};
}

}  // namespace

IdleCost MeasureIdleCost(const Programs& programs) {
  IdleCost result;
  result.cpuWindowMs = kCpuWindowMs;
  Process program(programs.tremblix, kNoConsole);
  Process floor(programs.floorWindow, kNoConsole);
  Process themed(programs.floorThemed, kNoConsole);
  const HWND mainWindow = FirstWindow(program);
  const HWND floorWindow = FirstWindow(floor);
  const HWND themedWindow = FirstWindow(themed);
  if (!mainWindow || !floorWindow || !themedWindow) {
    result.note = "idle cost: a program showed no window";
    return result;
  }
  const ProcessUsage programUsage(programs.tremblix, program.Handle());
  const ProcessUsage floorUsage(programs.floorWindow, floor.Handle());
  const ProcessUsage themedUsage(programs.floorThemed, themed.Handle());
  Sleep(kIdleBeforeMemoryMs);
  const Usage programNow = programUsage.Read(), floorNow = floorUsage.Read(), themedNow = themedUsage.Read();
  result.peakWorkingSetKb = {programNow.peakWorkingSetKb, floorNow.peakWorkingSetKb,
                             themedNow.peakWorkingSetKb};
  result.privateKb = {programNow.privateKb, floorNow.privateKb, themedNow.privateKb};

  result.stoppedCpuMs = CpuOver(programUsage, floorUsage);
  std::fprintf(stderr, "idle cost: stopped %.1f / %.1f ms\n", result.stoppedCpuMs.program,
               result.stoppedCpuMs.floor);
  floor.Close(floorWindow);
  themed.Close(themedWindow);

  harness::RecordingTarget programTarget("bench-program-cpu", kProgramTargetPlace);
  harness::RecordingTarget floorTarget("bench-floor-cpu", kFloorTargetPlace);
  if (!programTarget.Started() || !floorTarget.Started() ||
      !StartClicking(mainWindow, programTarget.Window(), kClickPeriodMs)) {
    result.note = "idle cost: could not start clicking";
    return result;
  }
  Process clicker(programs.floorClicker,
                  WithArguments(harness::HandleText(floorTarget.Window()) + " " + std::to_string(kClickPeriodMs)));
  Sleep(kClickerStartMs);
  const ProcessUsage clickerUsage(programs.floorClicker, clicker.Handle());
  result.clickingCpuMs = CpuOver(programUsage, clickerUsage);
  StopClicking(mainWindow);
  std::fprintf(stderr, "idle cost: clicking %.1f / %.1f ms\n", result.clickingCpuMs.program,
               result.clickingCpuMs.floor);
  return result;
}

}  // namespace bench
