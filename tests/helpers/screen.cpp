#include "tests/helpers/screen.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "common/random.h"
#include "form/main_window.h"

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

constexpr double kColourPeriodMs = 500;
constexpr int kLetterPixels = 6;  // pixels that show a colour is drawn
// The first colour read may be a tick behind the timer, and a late tick brings the
// next one in early: the last two of four are a whole period apart, after the read.
constexpr std::size_t kColourTicks = 4;

// Where the system stretches the program's window (a display scale above 100 % on
// Windows 8.1 and later, or Wine 10), the letters are smoothed into the background, and
// where fonts are smoothed their edges are too: a letter's pixel is the background moved
// some way toward the colour, at least halfway in the strokes.
constexpr double kLeastBlend = 0.5;
constexpr double kBlendSteps = 5;  // how far off that line a pixel may lie, per channel

bool ShowsBlendOf(uint32_t pixel, uint32_t colour, uint32_t background) {
  double along = 0, length = 0;
  double offsets[3], directions[3];
  for (int i = 0; i < 3; ++i) {
    const int shift = 8 * i;
    const double b = background >> shift & 0xFF;
    offsets[i] = (pixel >> shift & 0xFF) - b;
    directions[i] = (colour >> shift & 0xFF) - b;
    along += offsets[i] * directions[i];
    length += directions[i] * directions[i];
  }
  if (length < 12 * kBlendSteps * kBlendSteps) return false;  // too close to the background to tell
  const double t = along / length;
  if (t < kLeastBlend || t > 1.05) return false;
  double off = 0;
  for (int i = 0; i < 3; ++i) off += (offsets[i] - t * directions[i]) * (offsets[i] - t * directions[i]);
  return off <= 3 * kBlendSteps * kBlendSteps;
}

// The colour most of the label's pixels show: its background, as the display shows it.
uint32_t Background(const Pixels& label) {
  std::map<uint32_t, int> counts;
  for (uint32_t p : label.data) ++counts[p];
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })->first;
}

// The tick whose colour the label's letters show, when they show exactly one.
std::optional<std::size_t> ShownColour(const Pixels& label, const std::vector<uint32_t>& colours) {
  if (label.data.empty()) return std::nullopt;
  const uint32_t background = Background(label);
  std::optional<std::size_t> shown;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    if (colours[i] == background || (shown && colours[*shown] == colours[i])) continue;
    const auto letter = [&](uint32_t p) { return ShowsBlendOf(p, colours[i], background); };
    if (std::count_if(label.data.begin(), label.data.end(), letter) < kLetterPixels) continue;
    if (shown) return std::nullopt;
    shown = i;
  }
  return shown;
}

}  // namespace

std::vector<uint32_t> ContactColours(std::size_t count) {
  common::Random random;
  std::vector<uint32_t> colours{0};
  while (colours.size() < count) {
    const uint32_t red = static_cast<uint32_t>(random.Between(0, 255));
    const uint32_t green = static_cast<uint32_t>(random.Between(0, 255));
    const uint32_t blue = static_cast<uint32_t>(random.Between(0, 255));
    colours.push_back(red << 16 | green << 8 | blue);
  }
  return colours;
}

std::optional<uint32_t> PixelSeenByAnotherProcess(POINT at) {
  Process reader(BuiltPixelReader(), {.arguments = std::to_string(at.x) + " " + std::to_string(at.y)});
  const std::optional<DWORD> code = reader.WaitForExit();
  if (!code || *code > kRgbMask) return std::nullopt;
  return *code;
}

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

bool WaitForColourTicks(Tremblix& app, const std::function<void()>& meanwhile, double timeoutMs) {
  const RECT area = WindowRect(app.Control(form::kContactLabel));
  std::optional<std::size_t> first;
  const bool ticked = PumpUntil(
      [&] {
        if (meanwhile) meanwhile();
        // No more ticks than the time since the start allows.
        const double upMs = NowMs() - app.Proc().CreatedAtMs();
        const auto shown = ShownColour(Capture(area), ContactColours(static_cast<std::size_t>(upMs / kColourPeriodMs) + 2));
        if (shown && !first) first = shown;
        return shown && *shown >= *first + kColourTicks;
      },
      timeoutMs, 10);
  if (!ticked) {
    // What the label showed, for the failure: its background and its commonest other colours.
    const Pixels label = Capture(area);
    std::map<uint32_t, int> counts;
    for (uint32_t p : label.data) ++counts[p];
    std::vector<std::pair<int, uint32_t>> commonest;
    for (const auto& [colour, count] : counts) commonest.push_back({count, colour});
    std::sort(commonest.rbegin(), commonest.rend());
    std::fprintf(stderr, "harness: the contact label at (%ld, %ld)-(%ld, %ld) never showed four colour ticks "
                 "(first tick seen: %d); its commonest colours:", area.left, area.top, area.right, area.bottom,
                 first ? static_cast<int>(*first) : -1);
    for (std::size_t i = 0; i < commonest.size() && i < 6; ++i)
      std::fprintf(stderr, " %06X x%d", commonest[i].second, commonest[i].first);
    std::fprintf(stderr, "\n");
  }
  return ticked;
}

}  // namespace harness
