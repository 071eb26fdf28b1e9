// Start-up: from process creation to the main window visible and painted.
//
// "Painted" is read off the screen, as a user would see it: a launch counts as done
// when every pixel of the window's area that the settled window shows differently
// from the empty screen shows its settled colour. A WM_NULL round-trip after
// visibility would only prove that the thread reached a message loop, not that the
// paint (and the children's paints) happened, so it is not used. Each program's
// settled look is learnt from one launch that is not counted; pixels that change
// while settled (the contact label's colour, a caret) are left out, and both programs of
// a pair are judged on one mask, the pixels that both show settled: neither needs to
// finish drawing what the other is let off.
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
constexpr DWORD kQuietMs = 300;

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

// The two looks of a pair cut down to the pixels both show settled, each with its own
// colours there.
struct Masked {
  Look contender, floor;
};
Masked OnOneMask(const Look& contender, const Look& floor) {
  Masked masked;
  for (size_t i = 0, j = 0; i < contender.where.size() && j < floor.where.size();) {
    if (contender.where[i] < floor.where[j]) {
      ++i;
    } else if (floor.where[j] < contender.where[i]) {
      ++j;
    } else {
      masked.contender.where.push_back(contender.where[i]);
      masked.contender.colour.push_back(contender.colour[i]);
      masked.floor.where.push_back(floor.where[j]);
      masked.floor.colour.push_back(floor.colour[j]);
      ++i, ++j;
    }
  }
  return masked;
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
      End(program);
      break;
    }
    Sleep(1);  // leave the machine to the program being measured
  }
  return launch;
}

// The launches of one pair's round, one after the other, each after the last one's
// window has left the screen: the judged pair and the self-check pair alike.
struct PairOfLaunches {
  Launch contender, floor;
};
PairOfLaunches LaunchPair(const std::string& contender, const std::string& floor, const Masked& looks,
                          bool contenderFirst, const ScreenArea& area, const std::vector<unsigned>& empty) {
  PairOfLaunches pair;
  if (contenderFirst) pair.contender = Measure(contender, area, looks.contender, empty);
  pair.floor = Measure(floor, area, looks.floor, empty);
  if (!contenderFirst) pair.contender = Measure(contender, area, looks.contender, empty);
  return pair;
}

void Record(const Launch& launch, std::vector<double>& visible, std::vector<double>& painted,
            std::vector<double>& cpu) {
  visible.push_back(launch.paintedMs < 0 ? -1 : launch.visibleMs);
  painted.push_back(launch.paintedMs);
  cpu.push_back(launch.paintedMs < 0 ? -1 : launch.cpuMs);
}

}  // namespace

StartUp MeasureStartUp(const Programs& programs, int rounds) {
  StartUp result;
  const ScreenArea area(CentredArea());
  const std::vector<unsigned> empty = area.Read();
  const Look program = Learn(programs.tremblix, area, empty);
  const Look floor = Learn(programs.floor, area, empty);
  const Look copy = Learn(programs.floorCopy, area, empty);
  const Masked judged = OnOneMask(program, floor);
  const Masked self = OnOneMask(copy, floor);
  std::fprintf(stderr, "start-up: settled pixels tremblix %zu, floor %zu, copy %zu; one mask of %zu and %zu\n",
               program.where.size(), floor.where.size(), copy.where.size(), judged.floor.where.size(),
               self.floor.where.size());
  if (judged.floor.where.empty() || self.floor.where.empty()) {
    result.note = "start-up: a program showed no window, or nothing of it differed from the empty screen";
    return result;
  }

  // Each round launches the program and the required floor, then the floor's copy and
  // the floor; which of a pair goes first alternates from round to round, so that
  // neither always follows the other's exit.
  Series visible, painted, cpu, selfVisible, selfPainted, selfCpu;
  int missed = 0;
  for (int i = 0; i < rounds; ++i) {
    const bool contenderFirst = i % 2 == 0;
    const PairOfLaunches p = LaunchPair(programs.tremblix, programs.floor, judged, contenderFirst, area, empty);
    const PairOfLaunches s = LaunchPair(programs.floorCopy, programs.floor, self, contenderFirst, area, empty);
    for (const Launch* launch : {&p.contender, &p.floor, &s.contender, &s.floor}) missed += launch->paintedMs < 0;
    Record(p.contender, visible.contender, painted.contender, cpu.contender);
    Record(p.floor, visible.floor, painted.floor, cpu.floor);
    Record(s.contender, selfVisible.contender, selfPainted.contender, selfCpu.contender);
    Record(s.floor, selfVisible.floor, selfPainted.floor, selfCpu.floor);
    std::fprintf(stderr, "start-up round %d: tremblix %.0f, floor %.0f; copy %.0f, floor %.0f ms\n", i + 1,
                 p.contender.paintedMs, p.floor.paintedMs, s.contender.paintedMs, s.floor.paintedMs);
  }
  result.rounds = rounds;
  result.visibleMs = FigureOf(visible);
  result.paintedMs = {FigureOf(painted), FigureOf(selfPainted)};
  result.cpuMs = FigureOf(cpu);
  if (missed > 0) {
    char text[160];
    std::snprintf(text, sizeof text, "start-up: %d of %d launches never showed their settled look", missed,
                  4 * rounds);
    result.note = text;
  }
  return result;
}

}  // namespace bench
