#include "tests/win/clicker_test_support.h"

#include <algorithm>

#include "runtime/form.h"

namespace testing_support {
namespace {

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }

void RegisterRecorderClass(const std::string& name, WNDPROC procedure) {
  WNDCLASSA wc{};
  if (GetClassInfoA(GetModuleHandleA(nullptr), name.c_str(), &wc) && wc.lpfnWndProc == procedure) return;
  wc = WNDCLASSA{};
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = name.c_str();
  RegisterClassA(&wc);
}

}  // namespace

std::vector<Received>& ThreadMouseMessages() {
  static std::vector<Received> messages;
  return messages;
}

namespace {

void Dispatch(const MSG& msg) {
  if (msg.hwnd != nullptr)
    rt::ProcessMessage(msg);
  else if (IsMouseMessage(msg.message))
    ThreadMouseMessages().push_back({msg.message, msg.wParam, msg.lParam, NowMs(), msg.time});
}

// Every pump of these tests dispatches this way.
const bool kDispatching = (harness::SetDispatcher(Dispatch), true);

}  // namespace

RecorderWindow::RecorderWindow(const std::string& className, const std::string& title, HWND parent) {
  RegisterRecorderClass(className, Procedure);
  const DWORD style = parent != nullptr ? WS_CHILD : WS_OVERLAPPEDWINDOW;
  window_ = CreateWindowExA(0, className.c_str(), title.c_str(), style, 0, 0, 400, 500, parent,
                            nullptr, GetModuleHandleA(nullptr), this);
}

RecorderWindow::~RecorderWindow() { Destroy(); }

void RecorderWindow::Destroy() {
  if (window_ != nullptr) DestroyWindow(window_);
  window_ = nullptr;
}

LRESULT CALLBACK RecorderWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<RecorderWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self != nullptr && IsMouseMessage(message)) {
    self->messages_.push_back({message, wParam, lParam, NowMs(), static_cast<DWORD>(GetMessageTime())});
  }
  if (message == WM_NCDESTROY && self != nullptr) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<recording::Entry> RecorderWindow::Entries() const {
  std::vector<recording::Entry> entries;
  for (const Received& m : messages_)
    entries.push_back({m.message, static_cast<uint32_t>(m.wParam), static_cast<uint32_t>(m.lParam), m.postedMs});
  return entries;
}

int RecorderWindow::Clicks() const { return static_cast<int>(ClickTimes().size()); }

std::vector<DWORD> RecorderWindow::ClickTimes() const { return harness::ClickTimes(Entries()); }

int ClicksWhileObserved(const RecorderWindow& window, double periodMs) {
  const size_t markers = harness::Markers(window.Entries());
  harness::PostMarker(window.Window());
  harness::PumpUntil([&] { return harness::Markers(window.Entries()) > markers; });
  if (!harness::PumpTimerTicks(periodMs)) return -1;
  harness::PostMarker(window.Window());
  harness::PumpUntil([&] { return harness::Markers(window.Entries()) > markers + 1; });
  // The clicks between this call's two markers.
  size_t seen = 0;
  int clicks = 0;
  for (const recording::Entry& e : window.Entries()) {
    if (harness::IsMarker(e))
      ++seen;
    else if (seen == markers + 1 && e.message == WM_LBUTTONDOWN && e.lParam == kClickLParam)
      ++clicks;
  }
  return clicks;
}

double MedianInterval(const std::vector<DWORD>& times) {
  if (times.size() < 2) return 0;
  std::vector<DWORD> intervals;
  for (size_t i = 1; i < times.size(); ++i) intervals.push_back(times[i] - times[i - 1]);
  std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
  return intervals[intervals.size() / 2];
}

::testing::AssertionResult TicksAtPeriod(const std::vector<DWORD>& times, double periodMs) {
  if (times.size() < 2) return ::testing::AssertionFailure() << times.size() << " clicks";
  const double median = MedianInterval(times);
  const double mean = static_cast<double>(times.back() - times.front()) / static_cast<double>(times.size() - 1);
  if (median < periodMs / 1.5 || median > periodMs * 1.5)
    return ::testing::AssertionFailure() << "a click every " << median << " ms (median; mean " << mean
                                         << " ms) over " << times.size() << " clicks, not every "
                                         << periodMs << " ms";
  return ::testing::AssertionSuccess() << "a click every " << median << " ms (median)";
}

}  // namespace testing_support
