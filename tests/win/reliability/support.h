// The reliability tests' own side: windows of this test that play the targets, the
// probe that tells whether tremblix answers, and the rhythm of clicks. tremblix.exe and
// the hung program are started and driven through the harness.
#pragma once
#include <windows.h>

#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/helpers/harness.h"
#include "tests/helpers/recording.h"
#include "tests/helpers/recording_target_process.h"

namespace reliability {

// The harness drives tremblix.exe and the helper programs for these tests.
using harness::Centre;
using harness::ClickTimes;
using harness::HandleText;
using harness::HungTarget;
using harness::kClickLParam;
using harness::NowMs;
using harness::PumpFor;
using harness::PumpUntil;
using harness::Tremblix;

inline RECT Place(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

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

// Click `times` (milliseconds, post times where the target has them) came every
// `periodMs`: the mean gap from first to last is below one and a half periods, midway
// to a timer at half the rate, and above two thirds of one, midway to twice the rate.
// A busy machine delays ticks, so the rate is judged from below: over `windowMs` there
// are as many clicks as one every one and a half periods would give.
template <typename Time>
::testing::AssertionResult KeepsRhythm(const std::vector<Time>& times, double periodMs, double windowMs) {
  const double least = windowMs / (1.5 * periodMs) - 1;
  if (static_cast<double>(times.size()) < least || times.size() < 2)
    return ::testing::AssertionFailure() << times.size() << " clicks in " << windowMs << " ms, expected at least "
                                         << least;
  const double mean = static_cast<double>(times.back() - times.front()) / static_cast<double>(times.size() - 1);
  if (mean > periodMs * 1.5 || mean < periodMs / 1.5)
    return ::testing::AssertionFailure() << times.size() << " clicks a mean " << mean << " ms apart, not "
                                         << periodMs << " ms";
  return ::testing::AssertionSuccess() << times.size() << " clicks a mean " << mean << " ms apart";
}

}  // namespace reliability
