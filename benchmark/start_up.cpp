// Start-up: from process creation to the main window visible and painted.
//
// "Painted" is read off the screen, as a user would see it: a launch counts as done
// when every pixel of the window's area that the settled window shows differently
// from the empty screen shows its settled colour. A WM_NULL round-trip after
// visibility would only prove that the thread reached a message loop, not that the
// paint (and the children's paints) happened, so it is not used. Each program's
// settled look is learnt from one launch that is not counted; pixels that change
// while settled (the contact label's colour, a caret) are left out.
#include <cstdio>

#include "benchmark/bench.h"

namespace bench {
namespace {

constexpr int kWindowWidth = 292;  // the main window's outer size; the floors' too
constexpr int kWindowHeight = 106;
constexpr DWORD kSettleMs = 1500;
constexpr DWORD kStableGapMs = 300;
constexpr double kPaintDeadlineMs = 15000;
constexpr double kEmptyDeadlineMs = 3000;
// Between launches: the last program's exit must not overlap the next one's start.
constexpr DWORD kQuietMs = 300;

// All three programs centre their window on the primary screen.
RECT CentredArea() {
  const int left = (GetSystemMetrics(SM_CXSCREEN) - kWindowWidth) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - kWindowHeight) / 2;
  return {left, top, left + kWindowWidth, top + kWindowHeight};
}

struct Look {
  std::vector<size_t> where;  // pixels the settled window changes for good
  std::vector<unsigned> colour;
};

bool Shows(const std::vector<unsigned>& pixels, const Look& look) {
  if (look.where.empty() || pixels.empty()) return false;
  for (size_t i = 0; i < look.where.size(); ++i)
    if (pixels[look.where[i]] != look.colour[i]) return false;
  return true;
}

// Waits for the previous program's window to have left the screen, then a little more.
void WaitForQuiet(const ScreenArea& area, const std::vector<unsigned>& empty) {
  const double deadline = NowMs() + kEmptyDeadlineMs;
  while (NowMs() < deadline && area.Read() != empty) Sleep(1);
  Sleep(kQuietMs);
}

Look Learn(const std::string& path, const ScreenArea& area, const std::vector<unsigned>& empty) {
  Look look;
  WaitForQuiet(area, empty);
  Process program(path, kNoConsole);
  if (!FirstWindow(program)) return look;
  Sleep(kSettleMs);
  const std::vector<unsigned> first = area.Read();
  Sleep(kStableGapMs);
  const std::vector<unsigned> second = area.Read();
  Sleep(kStableGapMs);
  const std::vector<unsigned> third = area.Read();
  for (size_t i = 0; i < first.size() && i < empty.size(); ++i) {
    if (first[i] == second[i] && second[i] == third[i] && first[i] != empty[i]) {
      look.where.push_back(i);
      look.colour.push_back(first[i]);
    }
  }
  return look;
}

struct Launch {
  double visibleMs = -1;
  double paintedMs = -1;
  double cpuMs = -1;  // the process's own CPU time by then: what contention cannot stretch
};

Launch Measure(const std::string& path, const ScreenArea& area, const Look& look,
               const std::vector<unsigned>& empty) {
  WaitForQuiet(area, empty);
  Process program(path, kNoConsole);
  Launch launch;
  if (!FirstWindow(program)) return launch;
  launch.visibleMs = NowMs() - program.CreatedAtMs();
  const double deadline = program.CreatedAtMs() + kPaintDeadlineMs;
  while (NowMs() < deadline) {
    const bool painted = Shows(area.Read(), look);
    if (painted) {
      launch.paintedMs = NowMs() - program.CreatedAtMs();
      launch.cpuMs = ProcessUsage(path, program.Handle()).Read().cpuMs;
      break;
    }
    Sleep(1);  // leave the machine to the program being measured
  }
  return launch;
}

}  // namespace

StartUp MeasureStartUp(const Programs& programs, int launches) {
  StartUp result;
  // The program and the required floor it is judged against run one after the other, so
  // each round gives one pair; which of the two goes first alternates from round to round,
  // so that neither always follows the other's exit. The themed and bare floors close
  // each round.
  enum { kProgram, kRequired, kThemed, kBare, kAll };
  const std::string paths[kAll] = {programs.tremblix, programs.floorRequired, programs.floorThemed,
                                   programs.floorWindow};
  const char* const names[kAll] = {"tremblix", "required", "themed", "bare"};
  const ScreenArea area(CentredArea());
  const std::vector<unsigned> empty = area.Read();
  Look looks[kAll];
  for (int p = 0; p < kAll; ++p) {
    looks[p] = Learn(paths[p], area, empty);
    if (looks[p].where.empty()) {
      result.note = "start-up: a program showed no window, or nothing of it differed from the empty screen";
      return result;
    }
  }

  Series visible, painted, cpu;
  std::vector<double>* const visibleOf[kAll] = {&visible.program, &visible.required, &visible.themed, &visible.bare};
  std::vector<double>* const paintedOf[kAll] = {&painted.program, &painted.required, &painted.themed, &painted.bare};
  std::vector<double>* const cpuOf[kAll] = {&cpu.program, &cpu.required, &cpu.themed, &cpu.bare};
  int missed = 0;
  for (int i = 0; i < launches; ++i) {
    const int order[kAll] = {i % 2 ? kRequired : kProgram, i % 2 ? kProgram : kRequired, kThemed, kBare};
    for (const int p : order) {
      const Launch launch = Measure(paths[p], area, looks[p], empty);
      missed += launch.paintedMs < 0;
      visibleOf[p]->push_back(launch.paintedMs < 0 ? -1 : launch.visibleMs);
      paintedOf[p]->push_back(launch.paintedMs);
      cpuOf[p]->push_back(launch.paintedMs < 0 ? -1 : launch.cpuMs);
      std::fprintf(stderr, " %s %.0f/%.0f (cpu %.0f)", names[p], launch.visibleMs, launch.paintedMs,
                   launch.cpuMs);
    }
    std::fprintf(stderr, "\n");
  }
  result.launches = launches;
  result.visibleMs = FigureOf(visible);
  result.paintedMs = FigureOf(painted);
  result.cpuMs = FigureOf(cpu);
  if (missed > 0) {
    char text[160];
    std::snprintf(text, sizeof text, "start-up: %d of %d launches never showed their settled look",
                  missed, kAll * launches);
    result.note = text;
  }
  return result;
}

}  // namespace bench
