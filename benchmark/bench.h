// What the benchmark's pieces share: the clock and started programs (from the test
// harness), the screen read-back, and the figures each measurement hands to the table.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/helpers/harness.h"
#include "tests/helpers/recording.h"

namespace bench {

using harness::NowMs;
double Median(std::vector<double> values);

// Measures taken in pairs, a contender's and the floor's in the same round, started,
// restarted and measured the same way, in orders that take turns, so that whatever else
// the machine does at that moment slows both: the ratio of each pair, and their median,
// least and greatest. Entry i of each list is round i; a measure that was not taken (0
// or less) leaves its pair out.
struct PairedRatios {
  double median = 0;
  double least = 0;
  double most = 0;
  int pairs = 0;
  double upper = 0;  // the 90 % upper bound of the median (UpperBoundOfMedian)
};
PairedRatios RatiosOfPairs(const std::vector<double>& contender, const std::vector<double>& floor);
// The one-sided 90 % upper bound of the median of `ratios` by a bootstrap over them: the
// 90th percentile of the medians of kResamples resamples of their own size, drawn with
// replacement by a fixed generator, so the same pairs always give the same bound.
inline constexpr int kResamples = 10000;
double UpperBoundOfMedian(const std::vector<double>& ratios);
// "clicking CPU median ratio vs required floor: 1.017 (min 0.97, max 1.08, 12 pairs;
// 90 % upper bound 1.031)"
std::string RatioLine(const char* measure, const PairedRatios& ratios, const char* floorName = "required floor");
// A figure meets a goal of at most `most` times its floor when some pair was measured and
// the 90 % upper bound of the median of the pairs' ratios is no more than that.
bool WithinGoal(const PairedRatios& ratios, double most);

// Every judged figure is met when the 90 % upper bound of its median pair ratio is at most
// kRequiredGoal.
inline constexpr double kRequiredGoal = 1.05;
// The required floor judged against a copy of itself with the same pairing and rounds, and
// judged as the program is: the measurement is trusted when the copy's median is within
// kSelfCheckMargin of 1 and its bound is within the goal. (A bound below 1 - 0.05 cannot
// come with a median within the margin, so the margin says that side.)
inline constexpr double kSelfCheckMargin = 0.02;
bool SelfCheckHolds(const PairedRatios& self);
// "self-check clicking CPU: 1.004 (min 0.95, max 1.06, 12 pairs; 90 % upper bound 1.021)"
std::string SelfCheckLine(const char* measure, const PairedRatios& self);

// One measure of a contender and of the floor, round by round: entry i of each list is
// round i, 0 or less where it was not measured.
struct Series {
  std::vector<double> contender, floor;
};
// The medians of each, and the contender's ratio to the floor as medians of the rounds' pairs.
struct Figure {
  double contender = 0, floor = 0;
  PairedRatios ratios;
};
Figure FigureOf(const Series& series);
// A judged figure: the program against the required floor, and the floor's copy against
// the floor in the same rounds.
struct Judged {
  Figure program;
  Figure self;
};

// Each round measures three programs the same way: the program, the required floor and a
// copy of the floor's file. The program and the copy are each paired with the floor of
// their round, so the self-check is taken with the very pairing and rounds the judged
// figure is.
enum Contestant { kProgram, kFloor, kCopy, kContestants };
// The order a round starts them in: every order of the three in turn, so that over six
// rounds the program and the copy each start before the floor three times, and each of
// the three starts first, second and third twice.
const int* OrderOfRound(int round);
// Within a round the programs are restarted before each window in the round's order
// turned by `turn` places: `now` gets the contestants in the order they restart.
void RestartOrder(const int* order, int turn, int now[kContestants]);
// A round's windows, clicking every 10 ms, then one at each period of the rhythm: the
// clicking windows are a whole number of restart turns, so each program restarts first,
// second and third alike in every round.
inline constexpr int kClickingWindows = 27;
inline constexpr int kRhythmPeriodsMs[] = {10, 20, 50, 100};
// One measure of the three, round by round (0 or less where it was not taken).
struct Rounds {
  std::vector<double> of[kContestants];
  void Add(double program, double floor, double copy);
  Judged Figures() const;  // the program's pairs with the floor, and the copy's
};

// Programs are started through the harness: harness::Process, harness::Tremblix.
using harness::Process;
using harness::WindowsPath;
// The measured programs are GUI programs: no console window for them.
inline const harness::StartOptions kNoConsole{{}, {}, CREATE_NO_WINDOW};
// The first visible top-level window of a started program, looked for every millisecond
// (start-up is timed by it); null when none came or the program ended.
HWND FirstWindow(const Process& program, double deadlineMs = harness::kStartDeadlineMs);
// Where the measured windows go when more than one is up: at the screen's centre, where
// each starts, above it or below it, clear of the recording targets at the screen's
// sides, so that none covers another's label.
enum class WindowPlace { kCentre, kAbove, kBelow };
void PlaceWindow(HWND window, WindowPlace place);

struct Usage {
  double cpuMs = -1;             // user and kernel time so far, all threads
  double peakWorkingSetKb = -1;  // the most memory it has had resident
  double privateKb = -1;         // memory of its own (private bytes), resident part under Wine
  // The same with the exe's image counted as Windows counts it (ImageLayout): Wine reads
  // an image whose sections are not page-aligned in the file into private pages whole.
  double privateAsWindowsKb = -1;
};

// An exe's image as Windows charges it to the process: the pages of its writable sections
// (data, bss, the import table) are private, its code and read-only pages are not, since
// they are mapped from the file whatever its file alignment.
struct ImageLayout {
  bool valid = false;
  uint64_t base = 0;  // the preferred load address, where Wine puts an exe
  uint64_t size = 0;  // SizeOfImage
  double writableKb = 0;  // the writable sections, each in whole 4 KB pages
};
// From the PE headers of the file's bytes; not valid when they cannot be read.
ImageLayout ImageLayoutOf(const std::string& file);
// Private memory as Windows counts it, from a /proc/<pid>/smaps text: the anonymous pages
// of every mapping outside the image, as for the raw figure, and the image's writable
// pages in place of whatever of the image is anonymous. -1 when the layout is not valid or
// no mapping starts at its base (the image is not where it was looked for).
double PrivateAsWindowsKb(const std::string& smaps, const ImageLayout& image);

// The CPUs of a list as taskset prints it ("0-3,8,10-11"), in order; empty when unreadable.
std::vector<int> CoresOfList(const std::string& list);

// Whether a /proc command line is a run of `program` (a Windows path, any case).
bool RunsProgram(std::string cmdline, const std::string& program);

// The counters of a started program; `program` is the Windows path it was started from.
class ProcessUsage {
 public:
  ProcessUsage(const std::string& program, HANDLE process);
  Usage Read() const;
  double CpuMs() const;  // Read().cpuMs alone, quick enough to read beside another's

 private:
  HANDLE process_;
  std::string procFolder_;  // under Wine: the Linux process's /proc folder on the Z: drive
  ImageLayout image_;       // of the program's exe file
};

// A rectangle of the screen read back pixel by pixel, as the user would see it.
class ScreenArea {
 public:
  explicit ScreenArea(const RECT& area);
  ~ScreenArea();
  ScreenArea(const ScreenArea&) = delete;
  ScreenArea& operator=(const ScreenArea&) = delete;

  std::vector<unsigned> Read() const;  // 0x00RRGGBB, row by row

 private:
  RECT area_;
  HDC screen_ = nullptr;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  unsigned* bits_ = nullptr;
};

// The main window's controls, driven from outside as a user would: the handle box set to
// `target`, the interval box to `periodMs`, then the Start/Stop button pressed. True when
// the button then reads "停止". The required floor has the same controls by the same
// control IDs, and is driven by the same calls.
bool StartClicking(HWND mainWindow, HWND target, int periodMs);
// Presses the Start/Stop button again; true when it reads "开始".
bool StopClicking(HWND mainWindow);

// The paths of what is measured (Windows paths).
struct Programs {
  std::string tremblix;
  std::string floor;      // the required floor (floor_required.cpp)
  std::string floorCopy;  // a copy of its file, for the self-check
};
// A copy of the floor's file beside it, for the self-check: a second file, so that its
// process is told from the floor's by its command line. Empty when it cannot be made.
std::string CopyOfFloor(const std::string& floor);

// Figures of the program and its floor, measured at the same time.
struct Pair {
  double program = 0;
  double floor = 0;
};

struct StartUp {
  Judged paintedMs;  // process creation to its client area showing what it will show
  Figure visibleMs;  // ... to the window being visible (context)
  Figure cpuMs;      // the process's CPU time by then (context)
  int rounds = 0;
  std::string note;  // empty when every launch was measured
};
StartUp MeasureStartUp(const Programs& programs, int rounds);

// The left-button presses a recording target holds from entry `from` on.
struct Presses {
  int count = 0;
  double intervalMs = 0;  // the mean time between them, from the first and last press times
  double closestMs = 0;
  int bursts = 0;    // presses closer than half the period to the one before
  int catchUps = 0;  // bursts that only make up for the late press before them
};
Presses PressesSince(const std::vector<recording::Entry>& entries, size_t from, int periodMs);
// The presses of several windows together: counts and bursts summed, the closest kept.
void Add(Presses& total, const Presses& window);
// The rhythm is judged against the required floor's own in the same windows: the time
// between presses at most kRhythmGoal times the floor's (a rate of at least 0.98 of its
// rate) by the bound of the windows' pairs, and no more bursts than it had but for a
// margin of SpareBursts: Wine's timer makes up for a late tick in both alike, and on a
// busy machine one more late tick in one of them is noise. A program that bunches its
// clicks every few ticks has a burst for every few clicks, far beyond the margin.
inline constexpr double kRhythmGoal = 1 / 0.98;
bool RhythmHolds(const PairedRatios& intervals, const Presses& program, const Presses& floor);
// One burst, and one more for every full hundred presses.
int SpareBursts(int presses);

struct Rhythm {
  int periodMs = 0;
  Judged intervalMs;                  // window by window
  Presses presses[kContestants];      // all windows of all rounds
  bool holds = false;                 // RhythmHolds
};

// The rounds: in each, the program, the required floor and the floor's copy are started
// anew and measured side by side: memory after idling, CPU time while clicking, and the
// click rhythm at each period.
struct SideBySide {
  Judged peakWorkingSetKb;    // after kIdleBeforeMemoryMs
  Judged privateAsWindowsKb;  // the image's writable pages only, as Windows counts it
  Figure privateKb;           // raw, as context
  // Clicking every 10 ms in clickingWindows windows of windowMs each, all three programs
  // restarted in place (Stop, Start) before each window.
  Judged clickingCpuMs;
  double windowMs = 0;
  int clickingWindows = 0;
  std::vector<Rhythm> rhythm;
  double rhythmWindowMs = 0;
  bool coresTurned = false;  // the programs took turns on cores of their own (side_by_side.cpp)
  // Over stoppedMs in the first round, all three idle: the program and the floor.
  Pair stoppedCpuMs{-1, -1};
  double stoppedMs = 0;
  int rounds = 0;
  std::string note;
};
// `cores`: the host's CPUs of this run (./bench passes them), for the programs to click on.
SideBySide MeasureSideBySide(const Programs& programs, int rounds, const std::vector<int>& cores);

// This thread's messages handled as the program's message loop handles them.
void PumpAsTheLoop();
// The microseconds of each of `samples` runs of `step` after `warmUp` untimed ones, this
// thread's messages pumped after each: within the time when `pumpTimed` (what a tick
// leaves for the loop, its paint), else between the runs as the loop does between ticks.
std::vector<double> TimedRuns(const std::function<void()>& step, int samples, int warmUp, bool pumpTimed);

struct PollTick {
  double tickUs = 0;    // median of the whole poll tick
  double tickP90Us = 0;
  double lookupUs = 0;  // medians of its parts, timed on their own
  double frameUs = 0;
  double handleUs = 0;
  double titleUs = 0;
  int ticks = 0;
  std::string note;
};
PollTick MeasurePollTick();

// Microseconds per call, medians, in the driver's process (tick_cost.cpp).
struct TickCost {
  double clickTickUs = 0;   // the whole click tick
  double dispatchUs = 0;    // its WM_TIMER through the message loop's handling to the main window
  double readUs = 0;        // the handle box's content as the runtime reads it
  double codePageUs = 0;    // ... of which the text through code page 936
  double numberUs = 0;      // the text-to-number conversion and the integer truncation
  double postsUs = 0;       // the three posts
  double floorTickUs = 0;   // the required floor's: its reading of the handle box, three posts
  double floorTextUs = 0;
  double floorNumberUs = 0;
  double colourTickUs = 0;       // the colour tick and the repaint it leaves for the loop
  double floorColourTickUs = 0;  // the required floor's: its transparent label redrawn
  double setColourUs = 0;        // the program's colour set: the window erased under the label
  double labelPaintUs = 0;       // the contact label's own paint
  int samples = 0;
  std::string note;
};
TickCost MeasureTickCost();

}  // namespace bench
