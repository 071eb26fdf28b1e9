#include "tests/win/clicker_test_support.h"

#include <algorithm>

#include "common/number.h"
#include "runtime/form.h"

namespace testing_support {
namespace {

constexpr DWORD kWaitSliceMs = 5;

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

double NowMs() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::vector<Received>& ThreadMouseMessages() {
  static std::vector<Received> messages;
  return messages;
}

bool PumpUntil(const std::function<bool()>& done, double timeoutMs) {
  const double deadline = NowMs() + timeoutMs;
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.hwnd == nullptr) {
        if (IsMouseMessage(msg.message)) {
          ThreadMouseMessages().push_back({msg.message, msg.wParam, msg.lParam, NowMs()});
        }
      } else {
        rt::ProcessMessage(msg);
      }
      if (done()) return true;
    }
    if (done()) return true;
    const double left = deadline - NowMs();
    if (left <= 0) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, std::min<DWORD>(kWaitSliceMs, static_cast<DWORD>(left) + 1),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

void PumpFor(double ms) {
  PumpUntil([] { return false; }, ms);
}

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
    self->messages_.push_back({message, wParam, lParam, NowMs()});
  }
  if (message == WM_NCDESTROY && self != nullptr) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int RecorderWindow::Clicks() const { return static_cast<int>(ClickTimes().size()); }

std::vector<double> RecorderWindow::ClickTimes() const {
  std::vector<double> times;
  for (const Received& m : messages_) {
    if (m.message == WM_LBUTTONDOWN && static_cast<UINT>(m.lParam) == kClickLParam) times.push_back(m.atMs);
  }
  return times;
}

std::string HandleText(HWND window) {
  return common::IntToText(static_cast<int32_t>(reinterpret_cast<intptr_t>(window)));
}

}  // namespace testing_support
