// Measures tremblix.exe beside the floor programs it cannot beat and prints one
// markdown table. Run under Wine in its own Xvfb (./bench does that).
// Usage: bench_driver [--size STRIPPED_I686_EXE] [--launches N] [--only start-up|idle|rhythm|tick]
//                     [--program EXE] [--floor EXE] [--themed EXE] [--clicker EXE]
//                     [--arch NAME]   (another build, e.g. the i686 one, and its floors)
//                     [--text EXE]    (floor_text.exe: start-up against the themed floor
//                                      that shows the main window's texts, not judged)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "benchmark/bench.h"

namespace {

constexpr int kLaunches = 9;
// Start-up and memory are judged against the themed floor, the clicking CPU time
// against the bare timer.
constexpr double kStartUpGoal = 1.10;
constexpr double kPeakMemoryGoal = 1.10;
constexpr double kPrivateMemoryGoal = 1.15;
constexpr double kClickingCpuGoal = 1.5;
constexpr double kIdleCpuGoalPercent = 1.0;
constexpr double kRhythmGoal = 0.98;
constexpr double kSizeGoalKiB = 256;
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

bool Measured(const bench::Pair& pair) { return pair.program > 0 && pair.floor > 0; }
double Ratio(const bench::Pair& pair) { return Measured(pair) ? pair.program / pair.floor : 0; }
bool ThemedMeasured(const bench::Pair& pair) { return pair.program > 0 && pair.themed > 0; }
double ThemedRatio(const bench::Pair& pair) { return ThemedMeasured(pair) ? pair.program / pair.themed : 0; }

void Row(const std::string& measure, const std::string& program, const std::string& floor,
         const std::string& ratio, const std::string& goal, const std::string& verdict,
         const std::string& themed = "", const std::string& themedRatio = "") {
  std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", measure.c_str(), program.c_str(),
              floor.c_str(), ratio.c_str(), themed.c_str(), themedRatio.c_str(), goal.c_str(),
              verdict.c_str());
}

void PairRow(const std::string& measure, const char* format, const bench::Pair& pair,
             const std::string& goal = "", double most = 0) {
  if (!Measured(pair)) {
    Row(measure, "-", "-", "", goal, most > 0 ? "not measured" : "");
    return;
  }
  const double ratio = Ratio(pair);
  // Judged against the themed floor where it was measured.
  const double judged = ThemedMeasured(pair) ? ThemedRatio(pair) : ratio;
  Row(measure, Format(format, pair.program), Format(format, pair.floor), Format("%.2f", ratio), goal,
      most > 0 ? Verdict(judged <= most) : "",
      ThemedMeasured(pair) ? Format(format, pair.themed) : "",
      ThemedMeasured(pair) ? Format("%.2f", ThemedRatio(pair)) : "");
}

// The ratio columns of start-up are medians of the launch-by-launch ratios, the figure
// judged, not ratios of the medians.
void StartUpRow(const std::string& measure, const bench::Pair& medians, const bench::StartUpRatios& ratios,
                const std::string& goal = "", const std::string& verdict = "") {
  if (ratios.themed.pairs == 0) {
    Row(measure, "-", "-", "", goal, goal.empty() ? "" : "not measured");
    return;
  }
  Row(measure, Format("%.0f", medians.program), Format("%.0f", medians.floor),
      ratios.bare.pairs ? Format("%.2f", ratios.bare.median) : "", goal, verdict, Format("%.0f", medians.themed),
      Format("%.2f", ratios.themed.median));
}

bool StartUpMet(const bench::StartUp& startUp) {
  return startUp.paintedRatios.themed.pairs > 0 && startUp.paintedRatios.themed.median <= kStartUpGoal;
}

void PrintStartUp(const bench::StartUp& startUp) {
  StartUpRow(Format("start-up to visible and painted, median of %.0f launches (ms); ratios: median of the pairs",
                    startUp.launches),
             startUp.paintedMs, startUp.paintedRatios, "themed ratio <= 1.10", Verdict(StartUpMet(startUp)));
  StartUpRow("start-up to visible only (ms)", startUp.visibleMs, startUp.visibleRatios);
  StartUpRow("CPU time of the process by then (ms)", startUp.cpuMs, startUp.cpuRatios);
}

// The judged start-up figure on a line of its own, with its spread over the pairs.
void PrintStartUpLine(const bench::StartUp& startUp) {
  std::printf("\n%s\n", bench::StartUpRatioLine(startUp.paintedRatios.themed).c_str());
  std::printf("start-up goal, median ratio vs themed <= %.2f: %s\n", kStartUpGoal,
              StartUpMet(startUp) ? "met" : "missed");
  // Not judged: how much of the difference is the Chinese texts' font.
  if (startUp.paintedVsText.pairs > 0) {
    std::printf("%s\n",
                bench::StartUpRatioLine(startUp.paintedVsText, "the themed floor with the same texts").c_str());
  }
}

void PrintIdleCost(const bench::IdleCost& idle) {
  PairRow("peak working set after 3 s idle (KB)", "%.0f", idle.peakWorkingSetKb, "themed ratio <= 1.10",
          kPeakMemoryGoal);
  PairRow("private memory after 3 s idle (KB)", "%.0f", idle.privateKb, "themed ratio <= 1.15",
          kPrivateMemoryGoal);
  if (idle.cpuWindowMs <= 0) return;
  const double seconds = idle.cpuWindowMs / 1000;
  if (idle.stoppedCpuMs.program < 0) {
    Row(Format("CPU time in %.0f s, stopped (ms)", seconds), "-", "-", "", "< 1 % of one core",
        "not measured");
    return;
  }
  const double stoppedPercent = 100 * idle.stoppedCpuMs.program / idle.cpuWindowMs;
  Row(Format("CPU time in %.0f s, stopped (ms)", seconds),
      Format("%.1f", idle.stoppedCpuMs.program) + Format(" (%.2f %%)", stoppedPercent),
      Format("%.1f", idle.stoppedCpuMs.floor), "", "< 1 % of one core",
      Verdict(stoppedPercent < kIdleCpuGoalPercent));
  Row(Format("CPU time in %.0f s, clicking every 10 ms (ms)", seconds),
      Format("%.1f", idle.clickingCpuMs.program) +
          Format(" (%.2f %%)", 100 * idle.clickingCpuMs.program / idle.cpuWindowMs),
      Format("%.1f", idle.clickingCpuMs.floor), Format("%.2f", Ratio(idle.clickingCpuMs)), "ratio <= 1.5",
      Measured(idle.clickingCpuMs) ? Verdict(Ratio(idle.clickingCpuMs) <= kClickingCpuGoal) : "not measured");
}

std::string RhythmCell(double clicks, double perWindow, double closest, double bursts, double catchUps) {
  return Format("%.1f", perWindow) + Format(" (%.0f delivered); ", clicks) + Format("closest %.0f ms; ", closest) +
         Format("%.0f bursts", bursts) + Format(", %.0f catch-up", catchUps);
}

void PrintClickRhythm(const bench::ClickRhythm& rhythm) {
  for (const bench::Rhythm& r : rhythm.periods) {
    const double ratio = Ratio(r.perWindow);
    const bool met = ratio >= kRhythmGoal && r.bursts.program == 0;
    Row(Format("clicks per 5 s at %.0f ms", r.periodMs),
        RhythmCell(r.clicks.program, r.perWindow.program, r.closestMs.program, r.bursts.program,
                   r.catchUps.program),
        RhythmCell(r.clicks.floor, r.perWindow.floor, r.closestMs.floor, r.bursts.floor, r.catchUps.floor),
        Format("%.3f", ratio), "rate >= 0.98, no burst", Verdict(met));
  }
}

void PrintPollTick(const bench::PollTick& tick, const std::string& driverArch) {
  if (tick.ticks == 0) return;
  Row(Format("poll tick, median of %.0f (us)", tick.ticks) + " (" + driverArch + ", in the driver's process)",
      Format("%.0f", tick.tickUs) + Format(" (p90 %.0f)", tick.tickP90Us), "", "", "", "");
  Row("  pointer look-up / frame toggle / handle text / title (us)",
      Format("%.0f / ", tick.lookupUs) + Format("%.0f / ", tick.frameUs) +
          Format("%.0f / ", tick.handleUs) + Format("%.0f", tick.titleUs),
      "", "", "", "");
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
  bench::Programs programs{bench::WindowsPath(TREMBLIX_EXE), bench::WindowsPath(FLOOR_WINDOW_EXE),
                           bench::WindowsPath(FLOOR_CLICKER_EXE), bench::WindowsPath(FLOOR_THEMED_EXE), {}};
  std::string sizePath;
  std::string only;
  int launches = kLaunches;
  // The programs given are of this architecture; by default this driver's own build.
  std::string arch = kDriverArch;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--size") == 0) sizePath = argv[i + 1];
    if (std::strcmp(argv[i], "--launches") == 0) launches = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    if (std::strcmp(argv[i], "--program") == 0) programs.tremblix = bench::WindowsPath(argv[i + 1]);
    if (std::strcmp(argv[i], "--floor") == 0) programs.floorWindow = bench::WindowsPath(argv[i + 1]);
    if (std::strcmp(argv[i], "--themed") == 0) programs.floorThemed = bench::WindowsPath(argv[i + 1]);
    if (std::strcmp(argv[i], "--text") == 0) programs.floorText = bench::WindowsPath(argv[i + 1]);
    if (std::strcmp(argv[i], "--clicker") == 0) programs.floorClicker = bench::WindowsPath(argv[i + 1]);
    if (std::strcmp(argv[i], "--arch") == 0) arch = argv[i + 1];
  }
  auto wanted = [&](const char* part) { return only.empty() || only == part; };

  bench::StartUp startUp;
  bench::IdleCost idle;
  bench::ClickRhythm rhythm;
  bench::PollTick tick;
  if (wanted("start-up")) startUp = bench::MeasureStartUp(programs, launches);
  if (wanted("idle")) idle = bench::MeasureIdleCost(programs);
  if (wanted("rhythm")) rhythm = bench::MeasureClickRhythm(programs);
  if (wanted("tick")) tick = bench::MeasurePollTick();
  const long long sizeBytes = sizePath.empty() ? -1 : FileBytes(sizePath);

  std::printf("Measured by `./bench` on %s in Xvfb: the %s build of tremblix.exe against %s floors; "
              "size of the i686 release build.\n\n",
              WineVersion().c_str(), arch.c_str(), arch.c_str());
  std::printf("| measure | tremblix | bare floor | ratio | themed floor | ratio | goal | |\n"
              "|---|---:|---:|---:|---:|---:|---|---|\n");
  if (wanted("start-up")) PrintStartUp(startUp);
  if (wanted("idle")) PrintIdleCost(idle);
  if (wanted("rhythm")) PrintClickRhythm(rhythm);
  if (wanted("tick")) PrintPollTick(tick, kDriverArch);
  if (sizeBytes >= 0) {
    const double kib = sizeBytes / 1024.0;
    Row("stripped i686 tremblix.exe (KiB)", Format("%.1f", kib), "", "", "<= 256 KiB",
        Verdict(kib <= kSizeGoalKiB));
  }

  if (wanted("start-up")) PrintStartUpLine(startUp);
  for (const std::string* note : {&startUp.note, &idle.note, &rhythm.note, &tick.note})
    if (!note->empty()) std::printf("\nNot measured: %s\n", note->c_str());
  return 0;
}
