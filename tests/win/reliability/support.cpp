#include "tests/win/reliability/support.h"

#include <algorithm>
#include <cstdio>

namespace reliability {
namespace {

constexpr double kProbeGapMs = 20;
constexpr UINT kGiveUpMs = 10000;
constexpr wchar_t kTargetClass[] = L"TremblixReliabilityTarget";

}  // namespace

std::optional<double> Ping(HWND window, UINT timeoutMs) {
  DWORD_PTR result = 0;
  const double start = NowMs();
  if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result))
    return std::nullopt;
  return NowMs() - start;
}

Responsiveness WatchResponsiveness(HWND window, double ms, UINT limitMs) {
  Responsiveness r;
  const double start = NowMs();
  while (NowMs() - start < ms) {
    const double asked = NowMs();
    ++r.probes;
    if (!Ping(window, limitMs)) {
      ++r.late;
      Ping(window, kGiveUpMs);  // how late: the answer when it comes
    }
    const double took = NowMs() - asked;
    r.worstMs = std::max(r.worstMs, took);
    r.totalMs += took;
    PumpFor(kProbeGapMs);
  }
  return r;
}

std::string Describe(const Responsiveness& r) {
  char text[160];
  std::snprintf(text, sizeof text, "%d WM_NULL probes, %d late, mean %.1f ms, worst %.1f ms",
                r.probes, r.late, r.probes ? r.totalMs / r.probes : 0.0, r.worstMs);
  return text;
}

std::ostream& operator<<(std::ostream& out, const Responsiveness& r) { return out << Describe(r); }

bool Responsive(const Responsiveness& r) {
  return r.probes > 0 && r.late * 20 <= r.probes && r.worstMs < 1000;
}

TargetWindow::TargetWindow(const RECT& place, const std::wstring& title, COLORREF colour)
    : colour_(colour), brush_(CreateSolidBrush(colour)) {
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kTargetClass;
    return RegisterClassW(&wc) != 0;
  }();
  if (!registered) return;
  window_ = CreateWindowExW(WS_EX_TOPMOST, kTargetClass, title.c_str(), WS_POPUP | WS_VISIBLE,
                            place.left, place.top, place.right - place.left,
                            place.bottom - place.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                            this);
  if (window_) {
    UpdateWindow(window_);
    PumpUntil([&] { return WindowFromPoint(Centre()) == window_; }, 5000);
  }
}

TargetWindow::~TargetWindow() {
  Destroy();
  DeleteObject(brush_);
}

POINT TargetWindow::Centre() const { return harness::Centre(window_); }

void TargetWindow::Destroy() {
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
}

LRESULT CALLBACK TargetWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TargetWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr) {
    switch (message) {
      case WM_LBUTTONDOWN:
        if (static_cast<DWORD>(lParam) == kClickLParam) self->clickTimes_.push_back(NowMs());
        return 0;
      case WM_LBUTTONUP:
        ++self->buttonUps_;
        return 0;
      case WM_ERASEBKGND: {
        RECT area;
        GetClientRect(window, &area);
        FillRect(reinterpret_cast<HDC>(wParam), &area, self->brush_);
        return 1;
      }
      case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        break;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace reliability
