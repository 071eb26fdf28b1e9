// Start-up: from process creation to the main window visible and painted.
//
// "Painted" is read off the screen, as a user would see it: a launch counts as done
// when every pixel of the window's area that the settled window shows differently
// from the empty screen shows its settled colour. A WM_NULL round-trip after
// visibility would only prove that the thread reached a message loop, not that the
// paint (and the children's paints) happened, so it is not used. Each program's
// settled look is learnt from one launch that is not counted; pixels that change
// while settled (the contact label's colour, a caret) are left out, and every program is
// judged on one mask, the pixels that all show settled: none needs to finish drawing what
// another is let off.
#include <cstdio>

#include "benchmark/bench.h"

namespace bench {
namespace {

constexpr int kWindowWidth = 292;  // the main window's outer size; the floor's too
constexpr int kWindowHeight = 106;
constexpr DWORD kSettleMs = 1500;
constexpr DWORD kStableGapMs = 300;
constexpr double kPaintDeadlineMs = 15000;
constexpr double kEmptyDeadlineMs = 3000;
// Between launches: the last program's exit must not overlap the next one's start.
constexpr DWORD kQuietMs = 100;

// Each launch is ended as soon as it has been measured, and every program alike: closed
// by WM_CLOSE, a captioned window takes about 2 s to leave Xvfb's screen where no window
// manager runs, and with those closings between them launches fell into two clusters
// about 25 ms apart; ended at once, they gather within a few milliseconds.
void End(Process& program) { program.Kill(); }

// Every program measured centres its window on the primary screen.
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
  End(program);
  for (size_t i = 0; i < first.size() && i < empty.size(); ++i) {
    if (first[i] == second[i] && second[i] == third[i] && first[i] != empty[i]) {
      look.where.push_back(i);
      look.colour.push_back(first[i]);
    }
  }
  return look;
}

// The looks of a round's programs cut down to the pixels all of them show settled, each
// with its own colours there: one mask for every program judged.
std::vector<Look> OnOneMask(const std::vector<Look>& looks) {
  std::vector<Look> masked(looks.size());
  if (looks.empty()) return masked;
  std::vector<size_t> at(looks.size(), 0);  // where each look's walk stands
  for (size_t i = 0; i < looks[0].where.size(); ++i) {
    const size_t pixel = looks[0].where[i];
    bool inAll = true;
    for (size_t l = 1; l < looks.size(); ++l) {
      while (at[l] < looks[l].where.size() && looks[l].where[at[l]] < pixel) ++at[l];
      inAll = inAll && at[l] < looks[l].where.size() && looks[l].where[at[l]] == pixel;
    }
    if (!inAll) continue;
    masked[0].where.push_back(pixel);
    masked[0].colour.push_back(looks[0].colour[i]);
    for (size_t l = 1; l < looks.size(); ++l) {
      masked[l].where.push_back(pixel);
      masked[l].colour.push_back(looks[l].colour[at[l]]);
    }
  }
  return masked;
}

struct Launch {
  double visibleMs = -1;
  double paintedMs = -1;
  double cpuMs = -1;  // the process's own CPU time by then: what contention cannot stretch
};

// One launch, after the last one's window has left the screen.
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
      End(program);
      break;
    }
    Sleep(1);  // leave the machine to the program being measured
  }
  return launch;
}

}  // namespace

StartUp MeasureStartUp(const Programs& programs, int rounds) {
  StartUp result;
  const ScreenArea area(CentredArea());
  const std::vector<unsigned> empty = area.Read();
  const std::string paths[kContestants] = {programs.tremblix, programs.floor, programs.floorCopy};
  std::vector<Look> learnt;
  for (const std::string& path : paths) learnt.push_back(Learn(path, area, empty));
  const std::vector<Look> looks = OnOneMask(learnt);
  std::fprintf(stderr, "start-up: settled pixels tremblix %zu, floor %zu, copy %zu; %zu on the mask\n",
               learnt[kProgram].where.size(), learnt[kFloor].where.size(), learnt[kCopy].where.size(),
               looks[kFloor].where.size());
  if (looks[kFloor].where.empty()) {
    result.note = "start-up: a program showed no window, or nothing of it differed from the empty screen";
    return result;
  }

  // Each round launches the three one after the other, in the round's order.
  Rounds visible, painted, cpu;
  int missed = 0;
  for (int i = 0; i < rounds; ++i) {
    Launch launch[kContestants];
    const int* order = OrderOfRound(i);
    for (int k = 0; k < kContestants; ++k) {
      const int p = order[k];
      launch[p] = Measure(paths[p], area, looks[p], empty);
      missed += launch[p].paintedMs < 0;
    }
    auto visibleOf = [&](int p) { return launch[p].paintedMs < 0 ? -1 : launch[p].visibleMs; };
    auto cpuOf = [&](int p) { return launch[p].paintedMs < 0 ? -1 : launch[p].cpuMs; };
    visible.Add(visibleOf(kProgram), visibleOf(kFloor), visibleOf(kCopy));
    painted.Add(launch[kProgram].paintedMs, launch[kFloor].paintedMs, launch[kCopy].paintedMs);
    cpu.Add(cpuOf(kProgram), cpuOf(kFloor), cpuOf(kCopy));
    std::fprintf(stderr, "start-up round %d: tremblix %.0f, floor %.0f, copy %.0f ms\n", i + 1,
                 launch[kProgram].paintedMs, launch[kFloor].paintedMs, launch[kCopy].paintedMs);
  }
  result.rounds = rounds;
  result.visibleMs = visible.Figures().program;
  result.paintedMs = painted.Figures();
  result.cpuMs = cpu.Figures().program;
  if (missed > 0) {
    char text[160];
    std::snprintf(text, sizeof text, "start-up: %d of %d launches never showed their settled look", missed,
                  kContestants * rounds);
    result.note = text;
  }
  return result;
}

}  // namespace bench
