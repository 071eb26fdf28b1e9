// Measures tremblix.exe beside floor programs built with the same toolchain and prints
// one markdown table. Run under Wine in its own Xvfb (./bench does that).
// Usage: bench_driver [--size STRIPPED_I686_EXE] [--launches N] [--rounds N]
//                     [--only start-up|idle|rhythm|tick|tick-cost]
//                     [--program EXE] [--floor EXE] [--themed EXE] [--required EXE]
//                     [--clicker EXE] [--required-clicker EXE]
//                     [--arch NAME]   (another build, e.g. the i686 one, and its floors)
//        bench_driver --hold-clicking SECONDS [--program EXE] [--required-clicker EXE]
//                     (the clicking load alone, for scripts/profile-clicking)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "benchmark/bench.h"

namespace {

// Single pairs on a two-core virtual machine spread by a fifth either way (a launch or a
// round of clicking that meets a busy moment), so a median of nine launches or five
// rounds could move by a tenth from one quiet run to the next (clicking 0.96 to 1.11),
// twice the goal's margin; more pairs make the median steadier, not lower.
constexpr int kLaunches = 15;
constexpr int kIdleRounds = 9;
// Start-up, memory and the clicking CPU time are judged against the floors that do what
// the program must (the required floor, the required clicker), as medians of the
// rounds' pair ratios; the rhythm against the required clicker's own.
constexpr double kRequiredGoal = 1.05;
constexpr double kIdleCpuGoalPercent = 1.0;
constexpr double kRhythmGoal = 0.98;
constexpr double kSizeGoalKiB = 228;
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

void Row(const std::string& measure, const std::string& program, const std::string& required,
         const std::string& requiredRatio, const std::string& themed, const std::string& themedRatio,
         const std::string& bare, const std::string& bareRatio, const std::string& goal, const std::string& verdict) {
  std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", measure.c_str(), program.c_str(),
              required.c_str(), requiredRatio.c_str(), themed.c_str(), themedRatio.c_str(), bare.c_str(),
              bareRatio.c_str(), goal.c_str(), verdict.c_str());
}

void PlainRow(const std::string& measure, const std::string& program, const std::string& goal = "",
              const std::string& verdict = "") {
  Row(measure, program, "", "", "", "", "", "", goal, verdict);
}

// A figure against every floor measured beside it; judged against the required floor
// when `judged`.
void FigureRow(const std::string& measure, const char* format, const bench::Figure& figure, bool judged) {
  const std::string goal = judged ? Format("required ratio <= %.2f", kRequiredGoal) : "";
  if (figure.vsRequired.pairs == 0) {
    Row(measure, "-", "-", "", "", "", "", "", goal, judged ? "not measured" : "");
    return;
  }
  auto value = [&](double v, const bench::PairedRatios& ratios) {
    return ratios.pairs ? Format(format, v) : std::string();
  };
  Row(measure, Format(format, figure.program), Format(format, figure.required), RatioCell(figure.vsRequired),
      value(figure.themed, figure.vsThemed), RatioCell(figure.vsThemed), value(figure.bare, figure.vsBare),
      RatioCell(figure.vsBare), goal, judged ? Verdict(bench::WithinGoal(figure.vsRequired, kRequiredGoal)) : "");
}

void PrintStartUp(const bench::StartUp& startUp) {
  FigureRow(Format("start-up to visible and painted, median of %.0f launches (ms)", startUp.launches), "%.0f",
            startUp.paintedMs, true);
  FigureRow("start-up to visible only (ms)", "%.0f", startUp.visibleMs, false);
  FigureRow("CPU time of the process by then (ms)", "%.0f", startUp.cpuMs, false);
}

// A judged figure on a line of its own, with its spread over the pairs, and its verdict.
void PrintRatioLine(const char* measure, const bench::PairedRatios& ratios, const char* floorName) {
  std::printf("%s\n", bench::RatioLine(measure, ratios, floorName).c_str());
  std::printf("%s goal, median ratio vs %s <= %.2f: %s\n", measure, floorName, kRequiredGoal,
              bench::WithinGoal(ratios, kRequiredGoal) ? "met" : "missed");
}

void PrintStartUpLine(const bench::StartUp& startUp) {
  std::printf("\n");
  PrintRatioLine("start-up", startUp.paintedMs.vsRequired, "required floor");
  if (startUp.paintedMs.vsThemed.pairs > 0)
    std::printf("%s (context)\n", bench::StartUpRatioLine(startUp.paintedMs.vsThemed, "themed floor").c_str());
}

void PrintIdleLines(const bench::IdleCost& idle) {
  if (idle.cpuWindowMs <= 0) return;
  std::printf("\n");
  PrintRatioLine("clicking CPU", idle.clickingCpuMs.vsRequired, "required clicker");
  PrintRatioLine("private memory", idle.privateAsWindowsKb.vsRequired, "required floor");
}

void PrintIdleCost(const bench::IdleCost& idle) {
  if (idle.cpuWindowMs <= 0) return;
  const std::string rounds = Format(", median of %.0f rounds", idle.rounds);
  FigureRow("peak working set after 3 s idle (KB" + rounds + ")", "%.0f", idle.peakWorkingSetKb, true);
  FigureRow("private memory as Windows counts it after 3 s idle: of the exe's image only its writable "
            "sections' pages (KB" + rounds + ")",
            "%.0f", idle.privateAsWindowsKb, true);
  FigureRow("  raw: every anonymous page, the exe's image read in whole by Wine (KB)", "%.0f", idle.privateKb,
            false);
  const double seconds = idle.cpuWindowMs / 1000;
  FigureRow(Format("CPU time in %.0f s, clicking every 10 ms (ms", seconds) + rounds +
                Format(" of %.0f windows, the timers started anew for each", idle.clickingWindows) +
                "; floors: the required clicker with its colour label, the bare timer, each beside the program "
                "alone)",
            "%.1f", idle.clickingCpuMs, true);
  if (idle.stoppedCpuMs.program < 0 || idle.rounds == 0) {
    PlainRow(Format("CPU time in %.0f s, stopped (ms)", seconds), "-", "< 1 % of one core", "not measured");
    return;
  }
  const double stoppedPercent = 100 * idle.stoppedCpuMs.program / idle.cpuWindowMs;
  Row(Format("CPU time in %.0f s, stopped (ms; first round)", seconds),
      Format("%.1f", idle.stoppedCpuMs.program) + Format(" (%.2f %%)", stoppedPercent),
      Format("%.1f", idle.stoppedRequiredCpuMs), "", "", "", Format("%.1f", idle.stoppedCpuMs.floor), "",
      "< 1 % of one core", Verdict(stoppedPercent < kIdleCpuGoalPercent));
}

std::string RhythmCell(double clicks, double perWindow, double closest, double bursts, double catchUps) {
  return Format("%.1f", perWindow) + Format(" (%.0f delivered); ", clicks) + Format("closest %.0f ms; ", closest) +
         Format("%.0f bursts", bursts) + Format(", %.0f catch-up", catchUps);
}

void PrintClickRhythm(const bench::ClickRhythm& rhythm) {
  for (const bench::Rhythm& r : rhythm.periods) {
    const double ratio = r.perWindow.floor > 0 ? r.perWindow.program / r.perWindow.floor : 0;
    Row(Format("clicks per 5 s at %.0f ms", r.periodMs),
        RhythmCell(r.clicks.program, r.perWindow.program, r.closestMs.program, r.bursts.program,
                   r.catchUps.program),
        RhythmCell(r.clicks.floor, r.perWindow.floor, r.closestMs.floor, r.bursts.floor, r.catchUps.floor),
        Format("%.3f", ratio), "", "", "", "", Format("rate >= %.2f", kRhythmGoal) +
            Format(", bursts <= the floor's + %.0f", bench::SpareBursts(static_cast<int>(r.clicks.program))),
        Verdict(r.holds));
  }
}

void PrintPollTick(const bench::PollTick& tick, const std::string& driverArch) {
  if (tick.ticks == 0) return;
  PlainRow(Format("poll tick, median of %.0f (us)", tick.ticks) + " (" + driverArch + ", in the driver's process)",
           Format("%.0f", tick.tickUs) + Format(" (p90 %.0f)", tick.tickP90Us));
  PlainRow("  pointer look-up / frame toggle / handle text / title (us)",
           Format("%.0f / ", tick.lookupUs) + Format("%.0f / ", tick.frameUs) + Format("%.0f / ", tick.handleUs) +
               Format("%.0f", tick.titleUs));
}

// The program's ticks beside the required clicker's, whole and call by call.
void PrintTickCost(const bench::TickCost& cost, const std::string& driverArch) {
  if (cost.samples == 0) return;
  auto ratio = [](double program, double floor) { return floor > 0 ? Format("%.2f", program / floor) : ""; };
  // The posts' time is as much the target's wake-up as the poster's work: no ratio.
  Row(Format("click tick, median of %.0f (us)", cost.samples) + " (" + driverArch + ", in the driver's process)",
      Format("%.1f", cost.clickTickUs), Format("%.1f", cost.floorTickUs), "", "", "", "", "", "", "");
  Row("  its WM_TIMER to the main window / the handle box's text read (of which code page 936) / "
      "text-to-number / three posts (us)",
      Format("%.2f / ", cost.dispatchUs) + Format("%.2f", cost.readUs) + Format(" (%.2f) / ", cost.codePageUs) +
          Format("%.2f / ", cost.numberUs) + Format("%.1f", cost.postsUs),
      Format("- / %.2f / ", cost.floorTextUs) + Format("%.2f (digit loop) / ", cost.floorNumberUs) +
          Format("%.1f", cost.floorTickUs - cost.floorTextUs - cost.floorNumberUs),
      "", "", "", "", "", "", "");
  Row("colour tick with the repaint it leaves for the loop (us)", Format("%.0f", cost.colourTickUs),
      Format("%.0f", cost.floorColourTickUs), ratio(cost.colourTickUs, cost.floorColourTickUs), "", "", "", "", "",
      "");
  Row("  colour set, erasing under the label / the label's own paint (us)",
      Format("%.0f / ", cost.setColourUs) + Format("%.0f", cost.labelPaintUs), "", "", "", "", "", "", "", "");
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
  bench::Programs programs{bench::WindowsPath(TREMBLIX_EXE),         bench::WindowsPath(FLOOR_WINDOW_EXE),
                           bench::WindowsPath(FLOOR_CLICKER_EXE),    bench::WindowsPath(FLOOR_THEMED_EXE),
                           bench::WindowsPath(FLOOR_REQUIRED_EXE), bench::WindowsPath(FLOOR_REQUIRED_CLICKER_EXE)};
  std::string sizePath;
  std::string only;
  int launches = kLaunches;
  int rounds = kIdleRounds;
  int holdSeconds = 0;
  // The programs given are of this architecture; by default this driver's own build.
  std::string arch = kDriverArch;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--size") == 0) sizePath = argv[i + 1];
    if (std::strcmp(argv[i], "--launches") == 0) launches = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    if (std::strcmp(argv[i], "--program") == 0) programs.tremblix = bench::WindowsPath(argv[i + 1]);
    if (std::strcmp(argv[i], "--floor") == 0) programs.floorWindow = bench::WindowsPath(argv[i + 1]);
    if (std::strcmp(argv[i], "--themed") == 0) programs.floorThemed = bench::WindowsPath(argv[i + 1]);
    if (std::strcmp(argv[i], "--required") == 0) programs.floorRequired = bench::WindowsPath(argv[i + 1]);
    if (std::strcmp(argv[i], "--required-clicker") == 0)
      programs.floorRequiredClicker = bench::WindowsPath(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--clicker") == 0) programs.floorClicker = bench::WindowsPath(argv[i + 1]);
    if (std::strcmp(argv[i], "--arch") == 0) arch = argv[i + 1];
    if (std::strcmp(argv[i], "--hold-clicking") == 0) holdSeconds = std::atoi(argv[i + 1]);
  }
  if (holdSeconds > 0) {
    const std::string failure = bench::HoldClickingLoad(programs, holdSeconds);
    if (failure.empty()) return 0;
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
  }
  auto wanted = [&](const char* part) { return only.empty() || only == part; };

  bench::StartUp startUp;
  bench::IdleCost idle;
  bench::ClickRhythm rhythm;
  bench::PollTick tick;
  bench::TickCost tickCost;
  if (wanted("start-up")) startUp = bench::MeasureStartUp(programs, launches);
  if (wanted("idle")) idle = bench::MeasureIdleCost(programs, rounds);
  if (wanted("rhythm")) rhythm = bench::MeasureClickRhythm(programs);
  if (wanted("tick")) tick = bench::MeasurePollTick();
  if (wanted("tick-cost")) tickCost = bench::MeasureTickCost();
  const long long sizeBytes = sizePath.empty() ? -1 : FileBytes(sizePath);

  std::printf("Measured by `./bench` on %s in Xvfb: the %s build of tremblix.exe against %s floors; "
              "size of the i686 release build.\n\n",
              WineVersion().c_str(), arch.c_str(), arch.c_str());
  std::printf("| measure | tremblix | required floor | ratio | themed floor | ratio | bare floor | ratio | goal | |\n"
              "|---|---:|---:|---:|---:|---:|---:|---:|---|---|\n");
  if (wanted("start-up")) PrintStartUp(startUp);
  if (wanted("idle")) PrintIdleCost(idle);
  if (wanted("rhythm")) PrintClickRhythm(rhythm);
  if (wanted("tick")) PrintPollTick(tick, kDriverArch);
  if (wanted("tick-cost")) PrintTickCost(tickCost, kDriverArch);
  if (sizeBytes >= 0) {
    const double kib = sizeBytes / 1024.0;
    PlainRow("stripped i686 tremblix.exe (KiB)", Format("%.1f", kib), Format("<= %.0f KiB", kSizeGoalKiB),
             Verdict(kib <= kSizeGoalKiB));
  }

  if (wanted("start-up")) PrintStartUpLine(startUp);
  if (wanted("idle")) PrintIdleLines(idle);
  for (const std::string* note : {&startUp.note, &idle.note, &rhythm.note, &tick.note, &tickCost.note})
    if (!note->empty()) std::printf("\nNot measured: %s\n", note->c_str());
  return 0;
}
