#include "tests/win/reliability/support.h"

#include <algorithm>
#include <cstdio>

#include "tests/helpers/user_input.h"
#include "tests/win/reliability/hung_target.h"

namespace reliability {
namespace {

constexpr DWORD kStartDeadlineMs = 30000;  // a cold Wine process start can be slow
constexpr DWORD kExitDeadlineMs = 20000;
constexpr UINT kTextTimeoutMs = 10000;     // a 2 MB text takes a while to cross
constexpr double kPumpSliceMs = 5;
constexpr double kProbeGapMs = 20;
constexpr UINT kGiveUpMs = 10000;
constexpr char kMainWindowTitle[] = "Corvane-Tremblix";
constexpr wchar_t kTargetClass[] = L"TremblixReliabilityTarget";

// Client-area corners of the controls (the form's stored layout).
constexpr POINT kCrosshairCorner = {5, 5};
constexpr POINT kIntervalCorner = {40, 8};
constexpr POINT kButtonCorner = {144, 8};
constexpr POINT kHandleBoxCorner = {158, 85};
constexpr POINT kTitleLabelCorner = {8, 56};

HWND FindMainWindow(DWORD processId) {
  for (HWND w = FindWindowA(nullptr, kMainWindowTitle); w != nullptr;
       w = FindWindowExA(nullptr, w, nullptr, kMainWindowTitle)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == processId && IsWindowVisible(w)) return w;
  }
  return nullptr;
}

POINT WindowCentre(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return Centre(rect);
}

}  // namespace

double NowMs() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool PumpUntil(const std::function<bool()>& done, double timeoutMs) {
  const double end = NowMs() + timeoutMs;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    if (NowMs() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(kPumpSliceMs), QS_ALLINPUT);
  }
}

void PumpFor(double ms) {
  PumpUntil([] { return false; }, ms);
}

POINT Centre(const RECT& rect) {
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

std::string HandleText(HWND window) {
  return std::to_string(static_cast<int32_t>(reinterpret_cast<intptr_t>(window)));
}

std::string WindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string windows = path;
  windows.insert(0, "Z:");
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

Tremblix::Tremblix() {
  std::string command = WindowsPath(TREMBLIX_EXE);
  command.insert(command.begin(), '"');
  command.push_back('"');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process_)) {
    return;
  }
  if (!PumpUntil([&] { return (main_ = FindMainWindow(process_.dwProcessId)) != nullptr; },
                 kStartDeadlineMs)) {
    return;
  }
  interval_ = user_input::ChildAt(main_, kIntervalCorner);
  button_ = user_input::ChildAt(main_, kButtonCorner);
  handleBox_ = user_input::ChildAt(main_, kHandleBoxCorner);
  titleLabel_ = user_input::ChildAt(main_, kTitleLabelCorner);
  HWND crosshair = user_input::ChildAt(main_, kCrosshairCorner);
  if (!interval_ || !button_ || !handleBox_ || !titleLabel_ || !crosshair) return;
  // Ready for a drag once the crosshair is what the pointer would find there.
  const POINT centre = WindowCentre(crosshair);
  if (PumpUntil([&] { return WindowFromPoint(centre) == crosshair; }, kStartDeadlineMs))
    crosshair_ = crosshair;
}

Tremblix::~Tremblix() {
  if (process_.hProcess == nullptr) return;
  if (Running() && !Close()) TerminateProcess(process_.hProcess, 1);
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

bool Tremblix::Running() const {
  return process_.hProcess != nullptr && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

bool Tremblix::SetText(HWND control, const std::string& text) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                             SMTO_NORMAL, kTextTimeoutMs, &result) != 0 &&
         result != 0;
}

std::string Tremblix::Text(HWND control) const {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(control, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kTextTimeoutMs, &length))
    return "(no answer)";
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_NORMAL, kTextTimeoutMs, &copied);
  text.resize(std::min<std::size_t>(copied, length));
  return text;
}

void Tremblix::ClickButton() { user_input::ClickAt(WindowCentre(button_)); }

void Tremblix::DragTo(POINT to) {
  user_input::MoveTo(WindowCentre(crosshair_));
  user_input::LeftButton(true);
  user_input::MoveTo(to);
}

void Tremblix::MoveTo(POINT to) { user_input::MoveTo(to); }

void Tremblix::ReleaseButton() { user_input::LeftButton(false); }

bool Tremblix::WaitForPick(HWND window, double timeoutMs) {
  const std::string wanted = HandleText(window);
  return PumpUntil([&] { return Text(handleBox_) == wanted; }, timeoutMs);
}

std::optional<DWORD> Tremblix::Close() {
  if (Running()) {
    PostMessageA(main_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, kExitDeadlineMs) != WAIT_OBJECT_0)
      return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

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

POINT TargetWindow::Centre() const { return WindowCentre(window_); }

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

HungTarget::HungTarget(const std::string& title, const RECT& place) {
  char command[1024];
  std::snprintf(command, sizeof command, "\"%s\" \"%s\" %ld %ld %ld %ld",
                WindowsPath(HUNG_TARGET_EXE).c_str(), title.c_str(), place.left, place.top,
                place.right - place.left, place.bottom - place.top);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process_)) {
    return;
  }
  // The window comes last, after its record and its wake event.
  PumpUntil([&] { return (window_ = FindWindowA(kHungTargetClass, title.c_str())) != nullptr; },
            kStartDeadlineMs);
  if (!window_) return;
  wake_ = OpenEventA(EVENT_MODIFY_STATE, FALSE, WakeEventName(title).c_str());
  mapping_ = OpenFileMappingA(FILE_MAP_READ, FALSE, recording::MappingName(title).c_str());
  if (mapping_) {
    record_ = static_cast<const recording::Record*>(
        MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, sizeof(recording::Record)));
  }
  PumpUntil([&] { return WindowFromPoint(Centre(place)) == window_; }, 5000);
}

HungTarget::~HungTarget() {
  Kill();
  if (record_) UnmapViewOfFile(record_);
  if (mapping_) CloseHandle(mapping_);
  if (wake_) CloseHandle(wake_);
  if (process_.hProcess) {
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
}

void HungTarget::Wake() {
  if (wake_) SetEvent(wake_);
}

void HungTarget::Kill() {
  if (!process_.hProcess || WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0) return;
  TerminateProcess(process_.hProcess, 1);
  WaitForSingleObject(process_.hProcess, kExitDeadlineMs);
}

std::vector<recording::Entry> HungTarget::Entries() const {
  std::vector<recording::Entry> entries;
  if (!record_) return entries;
  const uint32_t count = static_cast<uint32_t>(record_->count);
  const uint32_t first = count > recording::kCapacity ? count - recording::kCapacity : 0;
  for (uint32_t n = first; n < count; ++n)
    entries.push_back(record_->entries[n % recording::kCapacity]);
  return entries;
}

std::vector<DWORD> ClickTimes(const std::vector<recording::Entry>& entries) {
  std::vector<DWORD> times;
  for (const recording::Entry& e : entries)
    if (e.message == WM_LBUTTONDOWN && e.lParam == kClickLParam) times.push_back(e.time);
  return times;
}

::testing::AssertionResult KeepsRhythm(const std::vector<double>& times, double periodMs,
                                       double windowMs) {
  const double expected = windowMs / periodMs;
  const double count = static_cast<double>(times.size());
  if (count < expected * 0.85 - 1 || count > expected * 1.15 + 1)
    return ::testing::AssertionFailure()
           << times.size() << " clicks in " << windowMs << " ms, expected about " << expected;
  const double intervals = count - 1;
  const double span = times.back() - times.front();
  if (span < intervals * periodMs * 0.85 - periodMs ||
      span > intervals * periodMs * 1.15 + periodMs)
    return ::testing::AssertionFailure()
           << times.size() << " clicks over " << span << " ms: not every " << periodMs << " ms";
  return ::testing::AssertionSuccess() << times.size() << " clicks in " << windowMs << " ms";
}

}  // namespace reliability
