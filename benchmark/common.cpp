// The medians of measurements and their bounds, the self-check, a started program's first
// window and its Start/Stop button, and the screen read-back.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "benchmark/bench.h"
#include "form/main_window.h"
#include "runtime/form.h"

namespace bench {

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double UpperBoundOfMedian(const std::vector<double>& ratios) {
  if (ratios.empty()) return 0;
  // A fixed seed: the bound is a function of the pairs, not of the run.
  std::mt19937 draw(20261218);
  const size_t n = ratios.size();
  std::vector<double> resample(n), medians;
  medians.reserve(kResamples);
  for (int r = 0; r < kResamples; ++r) {
    for (double& value : resample) value = ratios[draw() % n];
    medians.push_back(Median(resample));
  }
  std::sort(medians.begin(), medians.end());
  // The least median that at least 90 % of the resamples' medians do not exceed.
  const auto at = static_cast<size_t>(std::ceil(0.9 * kResamples)) - 1;
  return medians[at];
}

PairedRatios RatiosOfPairs(const std::vector<double>& contender, const std::vector<double>& floor) {
  std::vector<double> ratios;
  for (size_t i = 0; i < contender.size() && i < floor.size(); ++i)
    if (contender[i] > 0 && floor[i] > 0) ratios.push_back(contender[i] / floor[i]);
  PairedRatios result;
  if (ratios.empty()) return result;
  result.median = Median(ratios);
  result.least = *std::min_element(ratios.begin(), ratios.end());
  result.most = *std::max_element(ratios.begin(), ratios.end());
  result.pairs = static_cast<int>(ratios.size());
  result.upper = UpperBoundOfMedian(ratios);
  return result;
}

// The median and its bound to three places: judged against a goal of two, 1.054 would
// read as 1.05.
std::string RatioLine(const char* measure, const PairedRatios& ratios, const char* floorName) {
  char text[240];
  std::snprintf(text, sizeof text,
                "%s median ratio vs %s: %.3f (min %.2f, max %.2f, %d pairs; 90 %% upper bound %.3f)", measure,
                floorName, ratios.median, ratios.least, ratios.most, ratios.pairs, ratios.upper);
  return text;
}

bool WithinGoal(const PairedRatios& ratios, double most) { return ratios.pairs > 0 && ratios.upper <= most; }

bool SelfCheckHolds(const PairedRatios& self) {
  // A hair over the margin, so that a ratio of exactly 1.02 holds despite its rounding.
  return WithinGoal(self, kRequiredGoal) && std::fabs(self.median - 1) <= kSelfCheckMargin + 1e-9;
}

std::string SelfCheckLine(const char* measure, const PairedRatios& self) {
  char text[240];
  std::snprintf(text, sizeof text, "self-check %s: %.3f (min %.2f, max %.2f, %d pairs; 90 %% upper bound %.3f)",
                measure, self.median, self.least, self.most, self.pairs, self.upper);
  return text;
}

Figure FigureOf(const Series& series) {
  auto medianOfMeasured = [](const std::vector<double>& values) {
    std::vector<double> measured;
    for (const double v : values)
      if (v > 0) measured.push_back(v);
    return Median(measured);
  };
  Figure figure;
  figure.contender = medianOfMeasured(series.contender);
  figure.floor = medianOfMeasured(series.floor);
  figure.ratios = RatiosOfPairs(series.contender, series.floor);
  return figure;
}

const int* OrderOfRound(int round) {
  static constexpr int kOrders[6][kContestants] = {{kProgram, kFloor, kCopy}, {kFloor, kCopy, kProgram},
                                                   {kCopy, kProgram, kFloor}, {kProgram, kCopy, kFloor},
                                                   {kCopy, kFloor, kProgram}, {kFloor, kProgram, kCopy}};
  return kOrders[round % 6];
}

void RestartOrder(const int* order, int turn, int now[kContestants]) {
  for (int k = 0; k < kContestants; ++k) now[k] = order[(k + turn) % kContestants];
}

void Rounds::Add(double program, double floor, double copy) {
  of[kProgram].push_back(program);
  of[kFloor].push_back(floor);
  of[kCopy].push_back(copy);
}

Judged Rounds::Figures() const {
  return {FigureOf({of[kProgram], of[kFloor]}), FigureOf({of[kCopy], of[kFloor]})};
}

std::string CopyOfFloor(const std::string& floor) {
  const size_t dot = floor.rfind('.');
  const std::string copy = (dot == std::string::npos ? floor : floor.substr(0, dot)) + "_copy.exe";
  return CopyFileA(floor.c_str(), copy.c_str(), FALSE) ? copy : std::string();
}

HWND FirstWindow(const Process& program, double deadlineMs) {
  if (!program.Started()) return nullptr;
  return harness::WaitForWindow(program.Id(), program.Handle(), nullptr, nullptr, deadlineMs, 1);
}

void PlaceWindow(HWND window, WindowPlace place) {
  RECT now;
  if (!GetWindowRect(window, &now)) return;
  const int width = now.right - now.left, height = now.bottom - now.top;
  const int screen = GetSystemMetrics(SM_CYSCREEN);
  const int middle = place == WindowPlace::kAbove ? screen / 4 : place == WindowPlace::kBelow ? screen * 3 / 4 : screen / 2;
  SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, middle - height / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

constexpr double kControlTimeoutMs = 5000;

bool PressAndExpect(HWND button, const wchar_t* caption) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, static_cast<UINT>(kControlTimeoutMs),
                             &ignored) &&
         harness::WideText(button) == caption;
}

}  // namespace

bool StartClicking(HWND mainWindow, HWND target, int periodMs) {
  const HWND handleBox = harness::ControlOf(mainWindow, form::kHandleBox);
  const HWND periodBox = harness::ControlOf(mainWindow, form::kPeriodBox);
  const HWND button = harness::ControlOf(mainWindow, form::kStartStopButton);
  if (!handleBox || !periodBox || !button) return false;
  // What a pick writes, and what the user types.
  return harness::SetText(handleBox, harness::HandleText(target)) &&
         harness::SetText(periodBox, std::to_string(periodMs)) && PressAndExpect(button, L"停止");
}

bool StopClicking(HWND mainWindow) {
  const HWND button = harness::ControlOf(mainWindow, form::kStartStopButton);
  return button && PressAndExpect(button, L"开始");
}

void PumpAsTheLoop() {
  harness::SetDispatcher(rt::ProcessMessage);
  harness::Pump();
}

std::vector<double> TimedRuns(const std::function<void()>& step, int samples, int warmUp, bool pumpTimed) {
  for (int i = 0; i < warmUp; ++i) {
    step();
    PumpAsTheLoop();
  }
  std::vector<double> us;
  for (int i = 0; i < samples; ++i) {
    const double start = NowMs();
    step();
    if (pumpTimed) PumpAsTheLoop();
    us.push_back(1000 * (NowMs() - start));
    if (!pumpTimed) PumpAsTheLoop();
  }
  return us;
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
