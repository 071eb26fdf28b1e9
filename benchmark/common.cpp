// The median of a measurement, a started program's first window, and the screen read-back.
#include <algorithm>
#include <cstdio>

#include "benchmark/bench.h"

namespace bench {

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

PairedRatios RatiosOfPairs(const std::vector<double>& program, const std::vector<double>& floor) {
  std::vector<double> ratios;
  for (size_t i = 0; i < program.size() && i < floor.size(); ++i)
    if (program[i] > 0 && floor[i] > 0) ratios.push_back(program[i] / floor[i]);
  PairedRatios result;
  if (ratios.empty()) return result;
  result.median = Median(ratios);
  result.least = *std::min_element(ratios.begin(), ratios.end());
  result.most = *std::max_element(ratios.begin(), ratios.end());
  result.pairs = static_cast<int>(ratios.size());
  return result;
}

// The median to three places: judged against a goal of two, 1.054 would read as 1.05.
std::string RatioLine(const char* measure, const PairedRatios& ratios, const char* floorName) {
  char text[200];
  std::snprintf(text, sizeof text, "%s median ratio vs %s: %.3f (min %.2f, max %.2f, %d pairs)", measure,
                floorName, ratios.median, ratios.least, ratios.most, ratios.pairs);
  return text;
}

std::string StartUpRatioLine(const PairedRatios& ratios, const char* floorName) {
  return RatioLine("start-up", ratios, floorName);
}

bool WithinGoal(const PairedRatios& ratios, double most) { return ratios.pairs > 0 && ratios.median <= most; }

Figure FigureOf(const Series& series) {
  auto medianOfMeasured = [](const std::vector<double>& values) {
    std::vector<double> measured;
    for (const double v : values)
      if (v > 0) measured.push_back(v);
    return Median(measured);
  };
  Figure figure;
  figure.program = medianOfMeasured(series.program);
  figure.required = medianOfMeasured(series.required);
  figure.themed = medianOfMeasured(series.themed);
  figure.bare = medianOfMeasured(series.bare);
  figure.vsRequired = RatiosOfPairs(series.program, series.required);
  figure.vsThemed = RatiosOfPairs(series.program, series.themed);
  figure.vsBare = RatiosOfPairs(series.program, series.bare);
  return figure;
}

HWND FirstWindow(const Process& program, double deadlineMs) {
  if (!program.Started()) return nullptr;
  return harness::WaitForWindow(program.Id(), program.Handle(), nullptr, nullptr, deadlineMs, 1);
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
