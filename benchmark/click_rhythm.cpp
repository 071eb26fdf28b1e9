// Click rhythm: the presses tremblix.exe delivers to a recording target at a given
// period, beside the required floor clicking at the same period, both started and
// stopped by the same presses of their Start/Stop buttons. Both run at the same time,
// each against its own target, so noise hits both alike.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "benchmark/bench.h"
#include "form/main_window.h"
#include "tests/helpers/recording_target_process.h"

namespace bench {
namespace {

constexpr int kPeriodsMs[] = {10, 20, 50, 100};
constexpr DWORD kWindowMs = 5000;
constexpr double kRhythmGoal = 0.98;  // the least rate, as a share of the required floor's
constexpr double kFirstPressDeadlineMs = 15000;
constexpr double kControlTimeoutMs = 5000;
// Away from the centred windows and from each other.
constexpr RECT kProgramTargetPlace = {20, 20, 420, 520};
constexpr RECT kFloorTargetPlace = {860, 20, 1260, 520};

bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG,
                             static_cast<UINT>(kControlTimeoutMs), &ignored) != 0;
}

bool PressAndExpect(HWND button, const wchar_t* caption) {
  return Send(button, BM_CLICK, 0, 0) && harness::WideText(button) == caption;
}

int PressCount(const harness::RecordingTarget& target) {
  int count = 0;
  for (const recording::Entry& e : target.Entries()) count += e.message == WM_LBUTTONDOWN;
  return count;
}

// Both programs have clicked twice since the counts `a0` and `b0`.
bool WaitForPresses(const harness::RecordingTarget& a, int a0,
                    const harness::RecordingTarget& b, int b0) {
  const double deadline = NowMs() + kFirstPressDeadlineMs;
  while (NowMs() < deadline) {
    if (PressCount(a) >= a0 + 2 && PressCount(b) >= b0 + 2) return true;
    Sleep(5);
  }
  return false;
}

}  // namespace

// The left-button presses recorded after entry `from`, and their rhythm from their
// post times. The rate counts intervals between presses over the time they span, so
// neither program gains or loses a press by the phase of its timer in the window.
Presses PressesSince(const std::vector<recording::Entry>& entries, size_t from, int periodMs) {
  Presses presses;
  uint32_t first = 0, last = 0;
  double previousGap = 0;
  bool any = false;
  for (size_t i = from; i < entries.size(); ++i) {
    if (entries[i].message != WM_LBUTTONDOWN) continue;
    const uint32_t time = entries[i].time;
    if (any) {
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
    any = true;
    last = time;
    ++presses.count;
  }
  if (presses.count > 1 && last != first)
    presses.perWindow = kWindowMs * (presses.count - 1) / static_cast<double>(last - first);
  return presses;
}

int SpareBursts(int presses) { return 1 + presses / 100; }

bool RhythmHolds(const Presses& program, const Presses& floor, double leastRate) {
  return floor.perWindow > 0 && program.perWindow >= leastRate * floor.perWindow &&
         program.bursts <= floor.bursts + SpareBursts(program.count);
}

bool StartClicking(HWND mainWindow, HWND target, int periodMs) {
  const HWND handleBox = harness::ControlOf(mainWindow, form::kHandleBox);
  const HWND periodBox = harness::ControlOf(mainWindow, form::kPeriodBox);
  const HWND button = harness::ControlOf(mainWindow, form::kStartStopButton);
  if (!handleBox || !periodBox || !button) return false;
  // What a pick writes, and what the user types.
  return harness::SetText(handleBox, harness::HandleText(target)) &&
         harness::SetText(periodBox, std::to_string(periodMs)) && PressAndExpect(button, L"停止");
}

bool StopClicking(HWND mainWindow) {
  const HWND button = harness::ControlOf(mainWindow, form::kStartStopButton);
  return button && PressAndExpect(button, L"开始");
}

ClickRhythm MeasureClickRhythm(const Programs& programs) {
  ClickRhythm result;
  result.windowMs = kWindowMs;
  Process program(programs.tremblix, kNoConsole);
  Process floor(programs.floor, kNoConsole);
  const HWND mainWindow = FirstWindow(program);
  const HWND floorWindow = FirstWindow(floor);
  if (!mainWindow || !floorWindow) {
    result.note = "click rhythm: a program showed no window";
    return result;
  }
  PlaceWindow(floorWindow, WindowPlace::kAbove);
  // One pair of targets for every period: the ring holds far more than all the presses.
  harness::RecordingTarget programTarget("bench-program-clicks", kProgramTargetPlace);
  harness::RecordingTarget floorTarget("bench-floor-clicks", kFloorTargetPlace);
  if (!programTarget.Started() || !floorTarget.Started()) {
    result.note = "click rhythm: a recording target did not start";
    return result;
  }
  for (const int period : kPeriodsMs) {
    const std::string suffix = std::to_string(period);
    const int programPresses = PressCount(programTarget), floorPresses = PressCount(floorTarget);
    if (!StartClicking(mainWindow, programTarget.Window(), period) ||
        !StartClicking(floorWindow, floorTarget.Window(), period)) {
      result.note = "click rhythm: the controls did not answer";
      break;
    }
    if (!WaitForPresses(programTarget, programPresses, floorTarget, floorPresses)) {
      StopClicking(mainWindow);
      StopClicking(floorWindow);
      result.note = "click rhythm: no presses arrived at " + suffix + " ms";
      break;
    }
    const size_t programFrom = programTarget.Entries().size();
    const size_t floorFrom = floorTarget.Entries().size();
    Sleep(kWindowMs);
    const std::vector<recording::Entry> programEntries = programTarget.Entries();
    const std::vector<recording::Entry> floorEntries = floorTarget.Entries();
    StopClicking(mainWindow);
    StopClicking(floorWindow);

    const Presses p = PressesSince(programEntries, programFrom, period);
    const Presses f = PressesSince(floorEntries, floorFrom, period);
    Rhythm rhythm;
    rhythm.periodMs = period;
    rhythm.clicks = {static_cast<double>(p.count), static_cast<double>(f.count)};
    rhythm.perWindow = {p.perWindow, f.perWindow};
    rhythm.closestMs = {p.closestMs, f.closestMs};
    rhythm.bursts = {static_cast<double>(p.bursts), static_cast<double>(f.bursts)};
    rhythm.catchUps = {static_cast<double>(p.catchUps), static_cast<double>(f.catchUps)};
    rhythm.holds = RhythmHolds(p, f, kRhythmGoal);
    result.periods.push_back(rhythm);
    std::fprintf(stderr, "click rhythm %d ms: %d / %d presses\n", period, p.count, f.count);
  }
  program.Close(mainWindow);
  floor.Close(floorWindow);
  return result;
}

}  // namespace bench
