#include "tests/helpers/screen.h"

#include <algorithm>

namespace harness {
namespace {

constexpr uint32_t kRgbMask = 0x00FFFFFF;

int Count(const Pixels& pixels, bool (*matches)(int r, int g, int b)) {
  return static_cast<int>(std::count_if(pixels.data.begin(), pixels.data.end(), [&](uint32_t p) {
    return matches(static_cast<int>(p >> 16) & 0xFF, static_cast<int>(p >> 8) & 0xFF,
                   static_cast<int>(p) & 0xFF);
  }));
}

bool IsDark(int r, int g, int b) { return r < 0x50 && g < 0x50 && b < 0x50; }
bool IsLight(int r, int g, int b) { return r >= 0xE0 && g >= 0xE0 && b >= 0xE0; }

constexpr int kLeastArrowPixels = 30;

// Both pictures are mostly white; the empty X root shows mostly black.
bool MostlyLight(const Pixels& picture) {
  return Count(picture, IsLight) * 5 >= static_cast<int>(picture.data.size()) * 3;
}

}  // namespace

Pixels Capture(const RECT& area) {
  Pixels pixels;
  pixels.area = area;
  const int width = area.right - area.left, height = area.bottom - area.top;
  pixels.data.assign(static_cast<size_t>(width) * height, 0);
  const HDC screen = GetDC(nullptr);
  // Makes this process's own pending screen drawing reach the display first.
  GetPixel(screen, area.left, area.top);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  GdiFlush();
  const auto* source = static_cast<const uint32_t*>(bits);
  for (size_t i = 0; i < pixels.data.size(); ++i) pixels.data[i] = source[i] & kRgbMask;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

RECT WholeScreen() {
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

RECT Inflated(RECT rect, int by) {
  InflateRect(&rect, by, by);
  return rect;
}

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

bool ShowsArrowPicture(const Pixels& picture) {
  return MostlyLight(picture) && Count(picture, IsDark) >= kLeastArrowPixels;
}

bool ShowsBareCrosshairPicture(const Pixels& picture) {
  return MostlyLight(picture) && Count(picture, IsDark) == 0;
}

bool WaitForArrowPicture(HWND crosshair, double timeoutMs) {
  if (!crosshair) return false;
  const RECT picture = Inflated(WindowRect(crosshair), -3);
  return PumpUntil([&] { return ShowsArrowPicture(Capture(picture)); }, timeoutMs, 3);
}

}  // namespace harness
