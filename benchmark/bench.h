// What the benchmark's pieces share: clocks, started programs, and the figures each
// measurement hands to the table.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tests/helpers/recording.h"

namespace bench {

double NowMs();  // QueryPerformanceCounter, in milliseconds
double Median(std::vector<double> values);

// A Unix path from CMake becomes a Z: path, as Wine maps the Unix root there.
std::string WindowsPath(const std::string& path);

// A program started as an ordinary process; ended when this goes, by force if need be.
class Launched {
 public:
  explicit Launched(const std::string& commandLine);
  ~Launched();
  Launched(const Launched&) = delete;
  Launched& operator=(const Launched&) = delete;

  bool Started() const { return process_.hProcess != nullptr; }
  HANDLE Process() const { return process_.hProcess; }
  double CreatedAtMs() const { return createdAtMs_; }  // just before CreateProcess

  // The process's first visible top-level window, polled for until `deadlineMs`;
  // null when none came or the process ended.
  HWND VisibleWindow(double deadlineMs = 30000);
  // Sends WM_CLOSE to its window (WM_QUIT to its thread when it has none) and waits.
  void Close();

 private:
  PROCESS_INFORMATION process_{};
  double createdAtMs_ = 0;
  HWND window_ = nullptr;
};

struct Usage {
  double cpuMs = -1;             // user and kernel time so far, all threads
  double peakWorkingSetKb = -1;  // the most memory it has had resident
  double privateKb = -1;         // memory of its own (private bytes), resident part under Wine
};

// Whether a /proc command line is a run of `program` (a Windows path, any case).
bool RunsProgram(std::string cmdline, const std::string& program);

// The counters of a started program; `program` is the Windows path it was started from.
class ProcessUsage {
 public:
  ProcessUsage(const std::string& program, HANDLE process);
  Usage Read() const;

 private:
  HANDLE process_;
  std::string procFolder_;  // under Wine: the Linux process's /proc folder on the Z: drive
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

// tremblix.exe's own controls, driven from outside as a user would: the handle box
// set to `target`, the interval box to `periodMs`, then the Start/Stop button pressed. True when the
// button then reads "停止".
bool StartClicking(HWND mainWindow, HWND target, int periodMs);
// Presses the Start/Stop button again; true when it reads "开始".
bool StopClicking(HWND mainWindow);

// The paths of what is measured (Windows paths).
struct Programs {
  std::string tremblix;
  std::string floorWindow;
  std::string floorClicker;
  std::string floorThemed;  // floorWindow with the program's manifest and one button
};

// Figures of one program, or the same figure of the program and its floor; `themed`
// is the themed floor's, where it was measured.
struct Pair {
  double program = 0;
  double floor = 0;
  double themed = 0;
};

struct StartUp {
  Pair visibleMs;   // medians: process creation to the window being visible
  Pair paintedMs;   // ... to its client area showing what it will show
  Pair cpuMs;       // the process's CPU time by then
  int launches = 0;
  std::string note;  // empty when every launch was measured
};
StartUp MeasureStartUp(const Programs& programs, int launches);

struct IdleCost {
  Pair peakWorkingSetKb;
  Pair privateKb;
  Pair stoppedCpuMs;   // over cpuWindowMs, the floor being the empty window
  Pair clickingCpuMs;  // clicking every 10 ms, the floor being the bare timer
  double cpuWindowMs = 0;
  std::string note;
};
IdleCost MeasureIdleCost(const Programs& programs);

struct Rhythm {
  int periodMs = 0;
  Pair clicks;      // left-button presses delivered within the window
  Pair perWindow;   // the same, from the intervals between them: free of timer phase
  Pair closestMs;   // the closest two presses
  Pair bursts;      // presses closer than half the period to the one before
  Pair catchUps;    // ... of which the one before came late by as much: the schedule held
};
// The left-button presses a recording target holds from entry `from` on.
struct Presses {
  int count = 0;
  double perWindow = 0;  // presses per 5 s, from the first and last press times
  double closestMs = 0;
  int bursts = 0;    // presses closer than half the period to the one before
  int catchUps = 0;  // bursts that only make up for the late press before them
};
Presses PressesSince(const std::vector<recording::Entry>& entries, size_t from, int periodMs);

struct ClickRhythm {
  std::vector<Rhythm> periods;
  double windowMs = 0;
  std::string note;
};
ClickRhythm MeasureClickRhythm(const Programs& programs);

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

}  // namespace bench
