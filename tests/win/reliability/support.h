// The two sides of the reliability tests: tremblix.exe as its own process, driven
// and read from outside like another program would; windows of this test that play
// the targets; a hung program; and the probe that tells whether tremblix answers.
#pragma once
#include <windows.h>

#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/helpers/recording.h"

namespace reliability {

constexpr DWORD kClickLParam = 0x018E0069;  // client point (105, 398)

double NowMs();
// Dispatches this thread's messages until `done` holds or `timeoutMs` has passed.
bool PumpUntil(const std::function<bool()>& done, double timeoutMs);
void PumpFor(double ms);

inline RECT Place(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }
POINT Centre(const RECT& rect);
// The handle as the program writes it into its handle box: signed decimal.
std::string HandleText(HWND window);
// A Unix path from CMake as Wine sees it.
std::string WindowsPath(const std::string& path);

// tremblix.exe started as an ordinary process; ended by force if a test leaves it running.
class Tremblix {
 public:
  Tremblix();  // starts it and waits until the crosshair is on the screen
  ~Tremblix();
  Tremblix(const Tremblix&) = delete;
  Tremblix& operator=(const Tremblix&) = delete;

  bool Started() const { return crosshair_ != nullptr; }
  HANDLE Process() const { return process_.hProcess; }
  DWORD Id() const { return process_.dwProcessId; }
  bool Running() const;

  HWND Main() const { return main_; }
  HWND Crosshair() const { return crosshair_; }    // the crosshair
  HWND IntervalBox() const { return interval_; }   // the period box
  HWND Button() const { return button_; }          // the Start/Stop button
  HWND HandleBox() const { return handleBox_; }    // the handle box
  HWND TitleLabel() const { return titleLabel_; }  // the title label

  // WM_SETTEXT and WM_GETTEXT as another program sends them: ANSI, any length.
  bool SetText(HWND control, const std::string& text);
  std::string Text(HWND control) const;

  void ClickButton();  // the real mouse on the Start/Stop button
  // Presses the left button on the crosshair and moves the pointer to `to` with it held.
  void DragTo(POINT to);
  void MoveTo(POINT to);
  void ReleaseButton();
  // True once the handle box names `window` (pumping this thread meanwhile).
  bool WaitForPick(HWND window, double timeoutMs = 5000);

  // WM_CLOSE, then the exit code; nothing if the process did not end in time.
  std::optional<DWORD> Close();

 private:
  PROCESS_INFORMATION process_{};
  HWND main_ = nullptr;
  HWND crosshair_ = nullptr;
  HWND interval_ = nullptr;
  HWND button_ = nullptr;
  HWND handleBox_ = nullptr;
  HWND titleLabel_ = nullptr;
};

// How long `window` took to answer WM_NULL, or nothing if it did not within `timeoutMs`.
std::optional<double> Ping(HWND window, UINT timeoutMs);

// WM_NULL probes every few milliseconds for `ms`, this thread pumping in between.
struct Responsiveness {
  int probes = 0;
  int late = 0;        // not answered within the limit
  double worstMs = 0;  // the slowest answer (one given up after 10 s counts as 10 s)
  double totalMs = 0;
};
Responsiveness WatchResponsiveness(HWND window, double ms, UINT limitMs = 100);
std::string Describe(const Responsiveness& r);
std::ostream& operator<<(std::ostream& out, const Responsiveness& r);
// At most one late answer in twenty, and none slower than a second: a busy machine
// delays a few, a hang or a slow handler fails many or takes long.
bool Responsive(const Responsiveness& r);

// A top-level window of this test, in one colour: something to drag onto. It
// counts the background clicks (left-button presses at the click point) it gets.
class TargetWindow {
 public:
  TargetWindow(const RECT& place, const std::wstring& title, COLORREF colour);
  ~TargetWindow();
  TargetWindow(const TargetWindow&) = delete;
  TargetWindow& operator=(const TargetWindow&) = delete;

  HWND Window() const { return window_; }
  POINT Centre() const;
  COLORREF Colour() const { return colour_; }
  int Clicks() const { return static_cast<int>(clickTimes_.size()); }
  const std::vector<double>& ClickTimes() const { return clickTimes_; }  // NowMs() at dispatch
  int ButtonUps() const { return buttonUps_; }  // any WM_LBUTTONUP
  void Destroy();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
  COLORREF colour_;
  HBRUSH brush_ = nullptr;
  std::vector<double> clickTimes_;
  int buttonUps_ = 0;
};

// hung_target.exe: a window of another process whose thread does not pump until woken.
class HungTarget {
 public:
  HungTarget(const std::string& title, const RECT& place);
  ~HungTarget();
  HungTarget(const HungTarget&) = delete;
  HungTarget& operator=(const HungTarget&) = delete;

  bool Started() const { return window_ != nullptr && record_ != nullptr && wake_ != nullptr; }
  HWND Window() const { return window_; }
  void Wake();  // it drains its queue, then pumps as usual
  void Kill();  // ends the process; its window goes with it
  // The mouse messages dispatched since it woke, oldest first, with their post times.
  std::vector<recording::Entry> Entries() const;

 private:
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
  HANDLE wake_ = nullptr;
  HANDLE mapping_ = nullptr;
  const recording::Record* record_ = nullptr;
};

// Left-button presses at the click point among `entries`, by their post times.
std::vector<DWORD> ClickTimes(const std::vector<recording::Entry>& entries);

// Click `times` (milliseconds) seen over `windowMs` came every `periodMs`: their count
// and the span from first to last within +-15 % plus one tick.
::testing::AssertionResult KeepsRhythm(const std::vector<double>& times, double periodMs,
                                       double windowMs);

}  // namespace reliability
