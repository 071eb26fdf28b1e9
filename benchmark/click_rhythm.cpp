// Click rhythm: the presses tremblix.exe delivers to a recording target at a given
// period, beside a bare timer that posts the same three messages at the same period.
// Both run at the same time, each against its own target, so noise hits both alike.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "benchmark/bench.h"
#include "tests/win/recording_target_process.h"

namespace bench {
namespace {

constexpr int kPeriodsMs[] = {10, 20, 50, 100};
constexpr DWORD kWindowMs = 5000;
constexpr double kFirstPressDeadlineMs = 15000;
constexpr double kControlTimeoutMs = 5000;
// Away from the centred windows and from each other.
constexpr RECT kProgramTargetPlace = {20, 20, 420, 520};
constexpr RECT kFloorTargetPlace = {860, 20, 1260, 520};

struct Child {
  HWND edit[2] = {};  // in creation order: the period box is created before the handle box
  int edits = 0;
  HWND button = nullptr;
};

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
  auto* found = static_cast<Child*>(reinterpret_cast<void*>(param));
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  if (lstrcmpiW(name, L"Edit") == 0 && found->edits < 2) found->edit[found->edits++] = window;
  if (lstrcmpiW(name, L"Button") == 0) found->button = window;
  return TRUE;
}

bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result = nullptr) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG,
                             static_cast<UINT>(kControlTimeoutMs), result ? result : &ignored) != 0;
}

std::wstring TextOf(HWND window) {
  wchar_t text[64] = {};
  Send(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
  return text;
}

struct Controls {
  HWND handleBox = nullptr;    // the handle box, hidden
  HWND intervalBox = nullptr;  // the period box
  HWND button = nullptr;       // the Start/Stop button
};

Controls ControlsOf(HWND mainWindow) {
  Child found;
  EnumChildWindows(mainWindow, CollectChild, reinterpret_cast<LPARAM>(&found));
  Controls controls;
  controls.button = found.button;
  for (int i = 0; i < found.edits; ++i) {
    if (IsWindowVisible(found.edit[i]))
      controls.intervalBox = found.edit[i];
    else
      controls.handleBox = found.edit[i];
  }
  return controls;
}

bool PressAndExpect(HWND button, const wchar_t* caption) {
  return Send(button, BM_CLICK, 0, 0) && TextOf(button) == caption;
}

std::wstring HandleText(HWND window) {
  return std::to_wstring(static_cast<int32_t>(reinterpret_cast<intptr_t>(window)));
}

int PressCount(const testing_support::RecordingTarget& target) {
  int count = 0;
  for (const recording::Entry& e : target.Entries()) count += e.message == WM_LBUTTONDOWN;
  return count;
}

// Both programs have clicked twice since the counts `a0` and `b0`.
bool WaitForPresses(const testing_support::RecordingTarget& a, int a0,
                    const testing_support::RecordingTarget& b, int b0) {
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

bool StartClicking(HWND mainWindow, HWND target, int periodMs) {
  const Controls controls = ControlsOf(mainWindow);
  if (!controls.handleBox || !controls.intervalBox || !controls.button) return false;
  // What a pick writes, and what the user types.
  const std::wstring handle = HandleText(target);
  const std::wstring period = std::to_wstring(periodMs);
  return Send(controls.handleBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(handle.c_str())) &&
         Send(controls.intervalBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(period.c_str())) &&
         PressAndExpect(controls.button, L"停止");
}

bool StopClicking(HWND mainWindow) {
  const Controls controls = ControlsOf(mainWindow);
  return controls.button && PressAndExpect(controls.button, L"开始");
}

ClickRhythm MeasureClickRhythm(const Programs& programs) {
  ClickRhythm result;
  result.windowMs = kWindowMs;
  Launched program("\"" + programs.tremblix + "\"");
  const HWND mainWindow = program.VisibleWindow();
  if (!mainWindow) {
    result.note = "click rhythm: tremblix.exe showed no window";
    return result;
  }
  // One pair of targets for every period: the ring holds far more than all the presses.
  testing_support::RecordingTarget programTarget("bench-program-clicks", kProgramTargetPlace);
  testing_support::RecordingTarget floorTarget("bench-floor-clicks", kFloorTargetPlace);
  if (!programTarget.Started() || !floorTarget.Started()) {
    result.note = "click rhythm: a recording target did not start";
    return result;
  }
  for (const int period : kPeriodsMs) {
    const std::string suffix = std::to_string(period);
    const int programPresses = PressCount(programTarget), floorPresses = PressCount(floorTarget);
    if (!StartClicking(mainWindow, programTarget.Window(), period)) {
      result.note = "click rhythm: tremblix.exe's controls did not answer";
      break;
    }
    Launched floor("\"" + programs.floorClicker + "\" " +
                   std::to_string(static_cast<int32_t>(reinterpret_cast<intptr_t>(floorTarget.Window()))) +
                   " " + suffix);
    if (!WaitForPresses(programTarget, programPresses, floorTarget, floorPresses)) {
      StopClicking(mainWindow);
      result.note = "click rhythm: no presses arrived at " + suffix + " ms";
      break;
    }
    const size_t programFrom = programTarget.Entries().size();
    const size_t floorFrom = floorTarget.Entries().size();
    Sleep(kWindowMs);
    const std::vector<recording::Entry> programEntries = programTarget.Entries();
    const std::vector<recording::Entry> floorEntries = floorTarget.Entries();
    StopClicking(mainWindow);
    floor.Close();

    const Presses p = PressesSince(programEntries, programFrom, period);
    const Presses f = PressesSince(floorEntries, floorFrom, period);
    Rhythm rhythm;
    rhythm.periodMs = period;
    rhythm.clicks = {static_cast<double>(p.count), static_cast<double>(f.count)};
    rhythm.perWindow = {p.perWindow, f.perWindow};
    rhythm.closestMs = {p.closestMs, f.closestMs};
    rhythm.bursts = {static_cast<double>(p.bursts), static_cast<double>(f.bursts)};
    rhythm.catchUps = {static_cast<double>(p.catchUps), static_cast<double>(f.catchUps)};
    result.periods.push_back(rhythm);
    std::fprintf(stderr, "click rhythm %d ms: %d / %d presses\n", period, p.count, f.count);
  }
  return result;
}

}  // namespace bench
