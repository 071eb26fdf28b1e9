// The whole job, driven like a user: tremblix.exe and a recording target run as
// their own processes; the target is picked by dragging the crosshair onto it,
// the interval is typed, Start and Stop are clicked with the mouse.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/win/clicker_test_support.h"
#include "tests/helpers/user_input.h"
#include "tests/win/recording_target_process.h"

namespace {

using testing_support::HandleText;
using testing_support::kClickLParam;
using testing_support::NowMs;
using testing_support::RecordingTarget;
using namespace user_input;

constexpr DWORD kDeadlineMs = 10000;
constexpr DWORD kPollPeriodMs = 10;
constexpr DWORD kStartDeadlineMs = 30000;

// Client-area places of the controls used here (the form's stored layout).
constexpr POINT kCrosshairCentre = {5 + 16, 5 + 16};  // the crosshair
constexpr POINT kIntervalBoxCorner = {40, 8};         // the period box
constexpr POINT kButtonCorner = {144, 8};             // the Start/Stop button, 40 x 24
constexpr POINT kHandleBoxCorner = {158, 85};         // the handle box

template <typename Condition>
bool WaitFor(Condition done, DWORD timeoutMs = kDeadlineMs) {
  for (DWORD waited = 0;; waited += kPollPeriodMs) {
    if (done()) return true;
    if (waited >= timeoutMs) return false;
    Sleep(kPollPeriodMs);
  }
}

class Tremblix {
 public:
  Tremblix() {
    char command[1024];
    snprintf(command, sizeof command, "\"%s\"", testing_support::WindowsPath(TREMBLIX_EXE).c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_)) {
      return;
    }
    WaitFor([&] { return (window_ = FindMainWindow()) != nullptr; }, kStartDeadlineMs);
  }
  ~Tremblix() {
    if (process_.hProcess == nullptr) return;
    if (!Close()) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  Tremblix(const Tremblix&) = delete;
  Tremblix& operator=(const Tremblix&) = delete;

  HWND Window() const { return window_; }
  DWORD Thread() const { return process_.dwThreadId; }

  GUITHREADINFO Gui() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(process_.dwThreadId, &info);
    return info;
  }

  // True when the process exited with code 0 after WM_CLOSE.
  bool Close() {
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      PostMessageA(window_, WM_CLOSE, 0, 0);
      if (WaitForSingleObject(process_.hProcess, kDeadlineMs) == WAIT_TIMEOUT) return false;
    }
    DWORD code = 1;
    GetExitCodeProcess(process_.hProcess, &code);
    return code == 0;
  }

 private:
  HWND FindMainWindow() const {
    for (HWND w = FindWindowA(nullptr, "Corvane-Tremblix"); w != nullptr;
         w = FindWindowExA(nullptr, w, nullptr, "Corvane-Tremblix")) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid == process_.dwProcessId && IsWindowVisible(w)) return w;
    }
    return nullptr;
  }

  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
};

int ClicksIn(const std::vector<recording::Entry>& entries) {
  int clicks = 0;
  for (const auto& e : entries) clicks += e.message == WM_LBUTTONDOWN && e.lParam == kClickLParam;
  return clicks;
}

TEST(ClickerEndToEnd, DragPickedTargetIsClickedEvery50MillisecondsUntilStop) {
  constexpr int kPeriodMs = 50;
  constexpr DWORD kCountMs = 2000;

  RecordingTarget target("clicker-end-to-end", RECT{850, 100, 1230, 600});
  ASSERT_TRUE(target.Started());
  Tremblix app;
  ASSERT_NE(app.Window(), nullptr) << "tremblix.exe did not show its window";
  const HWND main = app.Window();
  const HWND crosshair = ChildAt(main, {kCrosshairCentre.x - 16, kCrosshairCentre.y - 16});
  const HWND intervalBox = ChildAt(main, kIntervalBoxCorner);
  const HWND button = ChildAt(main, kButtonCorner);
  const HWND handleBox = ChildAt(main, kHandleBoxCorner);
  ASSERT_TRUE(crosshair && intervalBox && button && handleBox);

  // Pick: press on the crosshair, drag onto the target, wait for the readout, release.
  MoveTo(ScreenPoint(main, kCrosshairCentre));
  LeftButton(true);
  ASSERT_TRUE(WaitFor([&] { return app.Gui().hwndCapture == crosshair; })) << "the drag did not start";
  const POINT from = ScreenPoint(main, kCrosshairCentre), to = Centre(target.Window());
  constexpr int kSteps = 10;
  for (int step = 1; step <= kSteps; ++step) {
    MoveTo({from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps});
  }
  const std::string wanted = HandleText(target.Window());
  const std::wstring wantedText(wanted.begin(), wanted.end());
  EXPECT_TRUE(WaitFor([&] { return TextOf(handleBox) == wantedText; })) << "the pick did not find the target";
  LeftButton(false);
  ASSERT_TRUE(WaitFor([&] { return app.Gui().hwndCapture == nullptr; })) << "the drag did not end";

  // Type 50 into the interval box, replacing its "1".
  ClickAt(Centre(intervalBox));
  ASSERT_TRUE(WaitFor([&] { return app.Gui().hwndFocus == intervalBox; }));
  PressKey(VK_END);
  for (int i = 0; i < 4; ++i) PressKey(VK_BACK);
  PressKey('5');
  PressKey('0');
  ASSERT_TRUE(WaitFor([&] { return TextOf(intervalBox) == L"50"; })) << "typed: " << TextOf(intervalBox).size();

  ClickAt(Centre(button));
  ASSERT_TRUE(WaitFor([&] { return TextOf(button) == L"停止"; }));
  ASSERT_TRUE(WaitFor([&] { return ClicksIn(target.Entries()) >= 1; })) << "no click reached the target";

  const double t0 = NowMs();
  const int c0 = ClicksIn(target.Entries());
  Sleep(kCountMs);
  const int c1 = ClicksIn(target.Entries());
  const double expected = (NowMs() - t0) / kPeriodMs;
  EXPECT_GE(c1 - c0, expected * 0.85 - 1);
  EXPECT_LE(c1 - c0, expected * 1.15 + 1);

  ClickAt(Centre(button));
  ASSERT_TRUE(WaitFor([&] { return TextOf(button) == L"开始"; }));
  Sleep(4 * kPeriodMs);  // posts of a tick just before the stop may still be on their way
  const int stopped = ClicksIn(target.Entries());
  Sleep(10 * kPeriodMs);
  EXPECT_EQ(ClicksIn(target.Entries()), stopped) << "clicks went on after Stop";

  // Every background click arrived whole: move, press, release at (105, 398).
  std::vector<std::array<uint32_t, 3>> clicks;
  for (const auto& e : target.Entries()) {
    if (e.lParam == kClickLParam) clicks.push_back({e.message, e.wParam, e.lParam});
  }
  ASSERT_EQ(clicks.size(), 3u * static_cast<unsigned>(stopped));
  for (std::size_t i = 0; i < clicks.size(); i += 3) {
    ASSERT_EQ(clicks[i], (std::array<uint32_t, 3>{WM_MOUSEMOVE, 2, kClickLParam})) << i;
    ASSERT_EQ(clicks[i + 1], (std::array<uint32_t, 3>{WM_LBUTTONDOWN, 1, kClickLParam})) << i;
    ASSERT_EQ(clicks[i + 2], (std::array<uint32_t, 3>{WM_LBUTTONUP, 0, kClickLParam})) << i;
  }

  EXPECT_TRUE(app.Close()) << "tremblix.exe did not exit with code 0";
}

}  // namespace
