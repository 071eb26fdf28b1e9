// The clicking load alone, for a profiler outside Wine (scripts/profile-clicking): the
// program and the required floor each click their own recording target every 10 ms,
// as in the clicking CPU rounds, for a given time. "clicking" on stderr says the load has
// begun; the profiler finds the two processes by their command lines.
#include <cstdio>
#include <string>

#include "benchmark/bench.h"
#include "tests/helpers/recording_target_process.h"

namespace bench {
namespace {

constexpr int kClickPeriodMs = 10;
constexpr RECT kProgramTargetPlace = {20, 20, 420, 520};
constexpr RECT kFloorTargetPlace = {860, 20, 1260, 520};

}  // namespace

std::string HoldClickingLoad(const Programs& programs, int seconds) {
  harness::RecordingTarget programTarget("bench-program-load", kProgramTargetPlace);
  harness::RecordingTarget floorTarget("bench-floor-load", kFloorTargetPlace);
  if (!programTarget.Started() || !floorTarget.Started()) return "clicking load: a recording target did not start";
  Process program(programs.tremblix, kNoConsole);
  Process floor(programs.floor, kNoConsole);
  const HWND mainWindow = FirstWindow(program);
  const HWND floorWindow = FirstWindow(floor);
  if (!mainWindow || !floorWindow) return "clicking load: a program showed no window";
  PlaceWindow(floorWindow, WindowPlace::kAbove);
  if (!StartClicking(mainWindow, programTarget.Window(), kClickPeriodMs) ||
      !StartClicking(floorWindow, floorTarget.Window(), kClickPeriodMs))
    return "clicking load: could not start clicking";
  const size_t programFrom = programTarget.Entries().size(), floorFrom = floorTarget.Entries().size();
  std::fprintf(stderr, "clicking for %d s\n", seconds);
  Sleep(static_cast<DWORD>(seconds) * 1000);
  const Presses p = PressesSince(programTarget.Entries(), programFrom, kClickPeriodMs);
  const Presses f = PressesSince(floorTarget.Entries(), floorFrom, kClickPeriodMs);
  StopClicking(mainWindow);
  StopClicking(floorWindow);
  floor.Close(floorWindow);
  program.Close(mainWindow);
  std::fprintf(stderr, "clicking load done: %d / %d presses\n", p.count, f.count);
  return {};
}

}  // namespace bench
