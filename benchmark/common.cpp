// Clocks, started programs and screen read-back for the measurements.
#include <algorithm>

#include "benchmark/bench.h"

namespace bench {
namespace {

constexpr DWORD kPollPeriodMs = 1;
constexpr DWORD kExitDeadlineMs = 10000;

struct WindowSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

double NowMs() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / frequency;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string WindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

Launched::Launched(const std::string& commandLine) {
  std::string command = commandLine;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  createdAtMs_ = NowMs();
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process_))
    process_ = {};
}

Launched::~Launched() {
  if (!Started()) return;
  Close();
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

HWND Launched::VisibleWindow(double deadlineMs) {
  if (window_ || !Started()) return window_;
  const double deadline = NowMs() + deadlineMs;
  while (NowMs() < deadline) {
    WindowSearch search{process_.dwProcessId, nullptr};
    EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
    if (search.found) return window_ = search.found;
    if (WaitForSingleObject(process_.hProcess, kPollPeriodMs) == WAIT_OBJECT_0) break;
  }
  return nullptr;
}

void Launched::Close() {
  if (!Started() || WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0) return;
  if (window_)
    PostMessageA(window_, WM_CLOSE, 0, 0);
  else
    PostThreadMessageA(process_.dwThreadId, WM_QUIT, 0, 0);
  if (WaitForSingleObject(process_.hProcess, kExitDeadlineMs) == WAIT_OBJECT_0) return;
  TerminateProcess(process_.hProcess, 1);
  WaitForSingleObject(process_.hProcess, kExitDeadlineMs);
}

ScreenArea::ScreenArea(const RECT& area) : area_(area) {
  screen_ = GetDC(nullptr);
  memory_ = CreateCompatibleDC(screen_);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = area.right - area.left;
  info.bmiHeader.biHeight = -(area.bottom - area.top);  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<unsigned*>(bits);
  old_ = SelectObject(memory_, bitmap_);
}

ScreenArea::~ScreenArea() {
  SelectObject(memory_, old_);
  DeleteObject(bitmap_);
  DeleteDC(memory_);
  ReleaseDC(nullptr, screen_);
}

std::vector<unsigned> ScreenArea::Read() const {
  const int width = area_.right - area_.left;
  const int height = area_.bottom - area_.top;
  if (!bits_) return {};
  BitBlt(memory_, 0, 0, width, height, screen_, area_.left, area_.top, SRCCOPY);
  GdiFlush();
  std::vector<unsigned> pixels(bits_, bits_ + static_cast<size_t>(width) * height);
  for (unsigned& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

}  // namespace bench
