// Windows in the test's own thread that record what they receive. The harness's pump
// serves these tests, dispatching through the runtime and keeping the mouse messages
// posted to the thread itself.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "clicker/clicker.h"
#include "form/main_window.h"
#include "runtime/form.h"
#include "tests/helpers/harness.h"
#include "tests/helpers/recording_target_process.h"

namespace testing_support {

using harness::HandleText;
using harness::kClickLParam;
using harness::NowMs;
using harness::PumpFor;
using harness::PumpUntil;

// The Start/Stop button and the click timer, bound to their handlers as the program binds
// them, for a main window built in the test's own thread.
inline const std::array<rt::Binding, 2> kClickerBindings = {{
    {form::kStartStopButton, rt::Event::Click, clicker::OnStartStop},
    {form::kClickTimer, rt::Event::Tick, clicker::OnClickTick},
}};

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  double atMs;     // NowMs() when the window procedure ran
  DWORD postedMs;  // GetMessageTime(): when it was posted
};

// Mouse messages posted to the thread itself (no window), kept by the pump; other
// thread messages, WM_QUIT included, are dropped.
std::vector<Received>& ThreadMouseMessages();

// A hidden window of the given class (registered on first use) that records every
// mouse message it receives. Hidden, so the real pointer never reaches it.
class RecorderWindow {
 public:
  explicit RecorderWindow(const std::string& className = "ClickerTestRecorder",
                          const std::string& title = "", HWND parent = nullptr);
  ~RecorderWindow();
  RecorderWindow(const RecorderWindow&) = delete;
  RecorderWindow& operator=(const RecorderWindow&) = delete;

  HWND Window() const { return window_; }
  const std::vector<Received>& Messages() const { return messages_; }
  void Destroy();

  // As a recording target keeps them, for the harness's readers.
  std::vector<recording::Entry> Entries() const;
  // Left-button presses at the click point: one per background click; their post times.
  int Clicks() const;
  std::vector<DWORD> ClickTimes() const;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
  std::vector<Received> messages_;
};

// Clicks a window got from a timer of this thread still running at `periodMs` or
// faster: markers are posted around two ticks of a clock timer at that period, and only
// the clicks between them count. Anything posted before the first marker arrives before
// it, so a stopped timer gives 0 however late its last posts are; a running one ticks
// before the clock's second tick.
int ClicksWhileObserved(const RecorderWindow& window, double periodMs);

// The median of the intervals between successive times; 0 with fewer than two.
double MedianInterval(const std::vector<DWORD>& times);

// The median interval between click post times lies between two thirds and one and a half
// of `periodMs`: midway to a timer at twice or at half the rate. A busy machine makes some
// ticks late and drops others, which stretches the mean (at 10 ms under an emulator, to
// 17 ms once) but not the median; a timer at another rate moves every interval.
::testing::AssertionResult TicksAtPeriod(const std::vector<DWORD>& times, double periodMs);

}  // namespace testing_support
