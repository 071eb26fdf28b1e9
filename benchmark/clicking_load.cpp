// The clicking load alone, for a profiler outside Wine (scripts/profile-clicking): the
// program and the required clicker each click their own recording target every 10 ms,
// as in the clicking CPU rounds, for a given time. "clicking" on stderr says the load has
// begun; the profiler finds the two processes by their command lines.
#include <cstdio>
#include <string>

#include "benchmark/bench.h"
#include "tests/helpers/recording_target_process.h"

namespace bench {
namespace {

constexpr int kClickPeriodMs = 10;
constexpr DWORD kClickerStartMs = 500;
constexpr RECT kProgramTargetPlace = {20, 20, 420, 520};
constexpr RECT kFloorTargetPlace = {860, 20, 1260, 520};

}  // namespace

std::string HoldClickingLoad(const Programs& programs, int seconds) {
  harness::RecordingTarget programTarget("bench-program-load", kProgramTargetPlace);
  harness::RecordingTarget floorTarget("bench-floor-load", kFloorTargetPlace);
  if (!programTarget.Started() || !floorTarget.Started()) return "clicking load: a recording target did not start";
  Process program(programs.tremblix, kNoConsole);
  const HWND mainWindow = FirstWindow(program);
  if (!mainWindow) return "clicking load: tremblix.exe showed no window";
  if (!StartClicking(mainWindow, programTarget.Window(), kClickPeriodMs))
    return "clicking load: could not start clicking";
  Process floor(programs.floorRequiredClicker,
                WithArguments(harness::HandleText(floorTarget.Window()) + " " + std::to_string(kClickPeriodMs)));
  Sleep(kClickerStartMs);
  const size_t programFrom = programTarget.Entries().size(), floorFrom = floorTarget.Entries().size();
  std::fprintf(stderr, "clicking for %d s\n", seconds);
  Sleep(static_cast<DWORD>(seconds) * 1000);
  const Presses p = PressesSince(programTarget.Entries(), programFrom, kClickPeriodMs);
  const Presses f = PressesSince(floorTarget.Entries(), floorFrom, kClickPeriodMs);
  StopClicking(mainWindow);
  floor.Close(nullptr);  // it ends on WM_QUIT to its thread
  program.Close(mainWindow);
  std::fprintf(stderr, "clicking load done: %d / %d presses\n", p.count, f.count);
  return {};
}

}  // namespace bench
