// Windows in the test's own thread that record what they receive, and a message
// pump that waits for a condition with a deadline.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

constexpr UINT kClickLParam = 0x018E0069;  // client point (105, 398)

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  double atMs;  // NowMs() when the window procedure ran
};

double NowMs();

// Dispatches this thread's messages until `done` holds or `timeoutMs` has passed;
// returns done(). Mouse messages posted to the thread itself (no window) are kept
// in ThreadMouseMessages(); other thread messages, WM_QUIT included, are dropped.
bool PumpUntil(const std::function<bool()>& done, double timeoutMs);
void PumpFor(double ms);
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

  // Left-button presses at the click point: one per background click.
  int Clicks() const;
  std::vector<double> ClickTimes() const;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
  std::vector<Received> messages_;
};

// The handle as the picker writes it into the handle box.
std::string HandleText(HWND window);

}  // namespace testing_support
