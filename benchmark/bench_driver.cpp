// Measures tremblix.exe beside the required floor, built with the same toolchain, and
// prints one markdown table. Run under Wine in its own Xvfb (./bench does that).
// Usage: bench_driver [--size STRIPPED_I686_EXE] [--launches N] [--rounds N]
//                     [--only start-up|side-by-side|tick|tick-cost]
//                     [--program EXE] [--required EXE]
//                     [--arch NAME]   (another build, e.g. the i686 one, and its floor)
//                     [--cores LIST]  (the host CPUs of this run, as taskset lists them)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "benchmark/bench.h"

namespace {

// Each judged figure is the median of its rounds' pair ratios, met when the 90 % upper
// bound of that median is at most kRequiredGoal. A single pair spreads by a tenth or
// more either way, so the bound needs many pairs to come near the median: as many as fit
// in about twelve minutes for the whole ./bench, in whole turns of the six orders of a
// round's three programs (OrderOfRound).
constexpr int kStartUpRounds = 120;
constexpr int kSideBySideRounds = 12;
constexpr double kIdleCpuGoalPercent = 1.0;
constexpr double kSizeGoalKiB = 192;
#if defined(_WIN64)
constexpr char kDriverArch[] = "x86_64";
#else
constexpr char kDriverArch[] = "i686";
#endif

std::string Format(const char* format, double value) {
  char text[256];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Verdict(bool met) { return met ? "met" : "**missed**"; }

// "1.034 (0.97 to 1.10)": the median of the pairs' ratios, to three places as the ratio
// lines give it, and their spread.
std::string RatioCell(const bench::PairedRatios& ratios) {
  if (ratios.pairs == 0) return "";
  return Format("%.3f", ratios.median) + Format(" (%.2f", ratios.least) + Format(" to %.2f)", ratios.most);
}

void Row(const std::string& measure, const std::string& program, const std::string& floor,
         const std::string& ratio = "", const std::string& upper = "", const std::string& self = "",
         const std::string& goal = "", const std::string& verdict = "") {
  std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", measure.c_str(), program.c_str(), floor.c_str(),
              ratio.c_str(), upper.c_str(), self.c_str(), goal.c_str(), verdict.c_str());
}

// Every judged figure with its self-check; the table says whether they all held.
struct Verdicts {
  bool trusted = true;
  std::string strays;  // the self-checks that did not hold
  void Note(const std::string& measure, const bench::PairedRatios& self) {
    if (bench::SelfCheckHolds(self)) return;
    trusted = false;
    strays += (strays.empty() ? "" : "; ") + measure + Format(" %.3f", self.median) +
              Format(" (bound %.3f)", self.upper);
  }
};
Verdicts verdicts;

// A figure against the required floor, as context: its medians and pair ratios.
void FigureRow(const std::string& measure, const char* format, const bench::Figure& figure) {
  if (figure.ratios.pairs == 0)
    Row(measure, "-", "-");
  else
    Row(measure, Format(format, figure.contender), Format(format, figure.floor), RatioCell(figure.ratios));
}

// A judged figure: beside the program's pairs, their bound, the copy's self-check (its
// median and bound) and the verdict, `met` as the caller judged it.
void JudgedRow(const std::string& measure, const char* format, const bench::Judged& judged, const std::string& goal,
               bool met, const std::string& programNote = "", const std::string& floorNote = "") {
  const bench::Figure& figure = judged.program;
  if (figure.ratios.pairs == 0) {
    Row(measure, "-", "-", "", "", "", goal, "not measured");
    return;
  }
  const std::string self = Format("%.3f", judged.self.ratios.median) + Format(" (%.3f)", judged.self.ratios.upper);
  const std::string verdict = Verdict(met);
  Row(measure, Format(format, figure.contender) + programNote, Format(format, figure.floor) + floorNote,
      RatioCell(figure.ratios), Format("%.3f", figure.ratios.upper), self, goal,
      verdicts.trusted ? verdict : verdict + ", not trusted");
}

const std::string kBoundGoal = Format("upper bound <= %.2f", bench::kRequiredGoal);

void BoundRow(const std::string& measure, const char* format, const bench::Judged& judged) {
  JudgedRow(measure, format, judged, kBoundGoal, bench::WithinGoal(judged.program.ratios, bench::kRequiredGoal));
}

void PrintStartUp(const bench::StartUp& startUp) {
  BoundRow(Format("start-up to visible and painted, median of %.0f rounds (ms)", startUp.rounds), "%.0f",
           startUp.paintedMs);
  FigureRow("start-up to visible only (ms)", "%.0f", startUp.visibleMs);
  FigureRow("CPU time of the process by then (ms)", "%.0f", startUp.cpuMs);
}

std::string PressesNote(const bench::Presses& p) {
  return Format(" (%.0f presses, ", p.count) + Format("closest %.0f ms, ", p.closestMs) +
         Format("%.0f bursts, ", p.bursts) + Format("%.0f catch-up)", p.catchUps);
}

void PrintSideBySide(const bench::SideBySide& side) {
  if (side.rounds == 0) return;
  const std::string rounds = Format(", median of %.0f rounds", side.rounds);
  BoundRow("peak working set after 3 s idle (KB" + rounds + ")", "%.0f", side.peakWorkingSetKb);
  BoundRow("private memory as Windows counts it after 3 s idle: of the exe's image only its writable "
           "sections' pages (KB" + rounds + ")",
           "%.0f", side.privateAsWindowsKb);
  FigureRow("  raw: every anonymous page, the exe's image read in whole by Wine (KB)", "%.0f", side.privateKb);
  BoundRow(Format("CPU time clicking every 10 ms, in %.0f windows", side.clickingWindows) +
               Format(" of %.0f s, each program restarted in place before each (ms", side.windowMs / 1000) + rounds +
               ")",
           "%.1f", side.clickingCpuMs);
  const std::string stopped = Format("CPU time in %.0f s, stopped (ms; first round)", side.stoppedMs / 1000);
  if (side.stoppedCpuMs.program < 0) {
    Row(stopped, "-", "-", "", "", "", "< 1 % of one core", "not measured");
  } else {
    const double stoppedPercent = 100 * side.stoppedCpuMs.program / side.stoppedMs;
    Row(stopped, Format("%.1f", side.stoppedCpuMs.program) + Format(" (%.2f %%)", stoppedPercent),
        Format("%.1f", side.stoppedCpuMs.floor), "", "", "", "< 1 % of one core",
        Verdict(stoppedPercent < kIdleCpuGoalPercent));
  }
  for (const bench::Rhythm& r : side.rhythm) {
    const bench::Presses& program = r.presses[bench::kProgram];
    JudgedRow(Format("time between presses clicking every %.0f ms", r.periodMs) +
                  Format(", one %.0f s window a round (ms)", side.rhythmWindowMs / 1000),
              "%.2f", r.intervalMs,
              Format("upper bound <= %.3f", bench::kRhythmGoal) +
                  Format(", bursts <= the floor's + %.0f", bench::SpareBursts(program.count)),
              r.holds, PressesNote(program), PressesNote(r.presses[bench::kFloor]));
  }
}

void PrintPollTick(const bench::PollTick& tick, const std::string& driverArch) {
  if (tick.ticks == 0) return;
  Row(Format("poll tick, median of %.0f (us)", tick.ticks) + " (" + driverArch + ", in the driver's process)",
      Format("%.0f", tick.tickUs) + Format(" (p90 %.0f)", tick.tickP90Us), "");
  Row("  pointer look-up / frame toggle / handle text / title (us)",
      Format("%.0f / ", tick.lookupUs) + Format("%.0f / ", tick.frameUs) + Format("%.0f / ", tick.handleUs) +
          Format("%.0f", tick.titleUs),
      "");
}

// The program's ticks beside the required floor's, whole and call by call.
void PrintTickCost(const bench::TickCost& cost, const std::string& driverArch) {
  if (cost.samples == 0) return;
  auto ratio = [](double program, double floor) { return floor > 0 ? Format("%.2f", program / floor) : ""; };
  // The posts' time is as much the target's wake-up as the poster's work: no ratio.
  Row(Format("click tick, median of %.0f (us)", cost.samples) + " (" + driverArch + ", in the driver's process)",
      Format("%.1f", cost.clickTickUs), Format("%.1f", cost.floorTickUs));
  Row("  its WM_TIMER to the main window / the handle box's text read (of which code page 936) / "
      "text-to-number / three posts (us)",
      Format("%.2f / ", cost.dispatchUs) + Format("%.2f", cost.readUs) + Format(" (%.2f) / ", cost.codePageUs) +
          Format("%.2f / ", cost.numberUs) + Format("%.1f", cost.postsUs),
      Format("- / %.2f / ", cost.floorTextUs) + Format("%.2f / ", cost.floorNumberUs) +
          Format("%.1f", cost.floorTickUs - cost.floorTextUs - cost.floorNumberUs));
  Row("colour tick with the repaint it leaves for the loop (us)", Format("%.0f", cost.colourTickUs),
      Format("%.0f", cost.floorColourTickUs), ratio(cost.colourTickUs, cost.floorColourTickUs));
  Row("  colour set, erasing under the label / the label's own paint (us)",
      Format("%.0f / ", cost.setColourUs) + Format("%.0f", cost.labelPaintUs), "");
}

long long FileBytes(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(bench::WindowsPath(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string WineVersion() {
  using Version = const char*(CDECL*)();
  const auto version = reinterpret_cast<Version>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")));
  return version ? std::string("Wine ") + version() : "Windows";
}

}  // namespace

int main(int argc, char** argv) {
  bench::Programs programs{bench::WindowsPath(TREMBLIX_EXE), bench::WindowsPath(FLOOR_REQUIRED_EXE), {}};
  std::string sizePath;
  std::string only;
  int launches = kStartUpRounds;
  int rounds = kSideBySideRounds;
  // The programs given are of this architecture; by default this driver's own build.
  std::string arch = kDriverArch;
  std::vector<int> cores;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--size") == 0) sizePath = argv[i + 1];
    if (std::strcmp(argv[i], "--launches") == 0) launches = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    if (std::strcmp(argv[i], "--program") == 0) programs.tremblix = bench::WindowsPath(argv[i + 1]);
    if (std::strcmp(argv[i], "--required") == 0) programs.floor = bench::WindowsPath(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--arch") == 0) arch = argv[i + 1];
    if (std::strcmp(argv[i], "--cores") == 0) cores = bench::CoresOfList(argv[i + 1]);
  }
  programs.floorCopy = bench::CopyOfFloor(programs.floor);
  auto wanted = [&](const char* part) { return only.empty() || only == part; };

  bench::StartUp startUp;
  bench::SideBySide side;
  bench::PollTick tick;
  bench::TickCost tickCost;
  if (programs.floorCopy.empty()) {
    startUp.note = "the self-check: no copy of the required floor could be made";
  } else {
    if (wanted("start-up")) startUp = bench::MeasureStartUp(programs, launches);
    if (wanted("side-by-side")) side = bench::MeasureSideBySide(programs, rounds, cores);
  }
  if (wanted("tick")) tick = bench::MeasurePollTick();
  if (wanted("tick-cost")) tickCost = bench::MeasureTickCost();
  const long long sizeBytes = sizePath.empty() ? -1 : FileBytes(sizePath);

  struct Named {
    std::string measure;
    const bench::Judged* figure;
  };
  std::vector<Named> judged = {{"start-up", &startUp.paintedMs},
                               {"peak working set", &side.peakWorkingSetKb},
                               {"private memory", &side.privateAsWindowsKb},
                               {"clicking CPU", &side.clickingCpuMs}};
  for (const bench::Rhythm& r : side.rhythm)
    judged.push_back({Format("rhythm at %.0f ms", r.periodMs), &r.intervalMs});
  bool anyJudged = false;
  for (const Named& j : judged) {
    if (j.figure->program.ratios.pairs == 0 && j.figure->self.ratios.pairs == 0) continue;
    anyJudged = true;
    verdicts.Note(j.measure, j.figure->self.ratios);
  }

  std::printf("Measured by `./bench` on %s in Xvfb: the %s build of tremblix.exe against the required floor "
              "of the same build; size of the i686 release build.\n\n",
              WineVersion().c_str(), arch.c_str());
  if (anyJudged && verdicts.trusted)
    std::printf("Every self-check (the required floor against a copy of itself) within 1.00 +- %.2f, its 90 %% "
                "upper bound at most %.2f: the measurement is trusted.\n\n",
                bench::kSelfCheckMargin, bench::kRequiredGoal);
  if (anyJudged && !verdicts.trusted)
    std::printf("**Not trusted**: a self-check (the required floor against a copy of itself) strays from 1.00 by "
                "more than %.2f, or its 90 %% upper bound is above %.2f: %s.\n\n",
                bench::kSelfCheckMargin, bench::kRequiredGoal, verdicts.strays.c_str());
  std::printf("| measure | tremblix | required floor | median ratio (least to greatest pair) | 90 %% upper bound "
              "| self-check (its bound) | goal | |\n"
              "|---|---:|---:|---:|---:|---:|---|---|\n");
  if (wanted("start-up")) PrintStartUp(startUp);
  if (wanted("side-by-side")) PrintSideBySide(side);
  if (wanted("tick")) PrintPollTick(tick, kDriverArch);
  if (wanted("tick-cost")) PrintTickCost(tickCost, kDriverArch);
  if (sizeBytes >= 0) {
    const double kib = sizeBytes / 1024.0;
    Row("stripped i686 tremblix.exe (KiB)", Format("%.1f", kib), "", "", "", "", Format("<= %.0f KiB", kSizeGoalKiB),
        Verdict(kib <= kSizeGoalKiB));
  }

  std::printf("\n");
  for (const Named& j : judged) {
    if (j.figure->program.ratios.pairs == 0 && j.figure->self.ratios.pairs == 0) continue;
    std::printf("%s\n", bench::RatioLine(j.measure.c_str(), j.figure->program.ratios).c_str());
    std::printf("%s\n", bench::SelfCheckLine(j.measure.c_str(), j.figure->self.ratios).c_str());
  }
  if (side.rounds > 0)
    std::printf("\nWhile measured side by side, the programs %s.\n",
                side.coresTurned ? "each clicked on a core of their own, taking each in turn"
                                 : "ran where the scheduler put them (no core for each and one more given)");
  for (const std::string* note : {&startUp.note, &side.note, &tick.note, &tickCost.note})
    if (!note->empty()) std::printf("\nNot measured: %s\n", note->c_str());
  return 0;
}
