// The contact label's colours as they appear on the screen: the real program
// runs, and the pixels of the label are read back from the display.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/win/program_under_test.h"

namespace {

using shell_test::Program;

constexpr RECT kLabel = {144, 32, 144 + 136, 32 + 16};  // the contact label, main window client coordinates
constexpr int kTickMs = 500;
constexpr DWORD kSequenceDeadlineMs = 15000;
constexpr int kLetterPixels = 3;    // exact pixels that show a colour is drawn
constexpr int kBlendTolerance = 4;  // rounding of antialiased edges, per channel
constexpr size_t kSequenceLength = 400;

// The colour after each tick, from the generator's fixed start; [0] is the first
// colour, black, before any tick.
std::vector<COLORREF> ColourSequence() {
  uint32_t state = 1;
  auto next = [&state] {
    state = state * 214013u + 2531011u;
    return static_cast<int>(((state >> 16) & 0x7FFF) % 256);
  };
  std::vector<COLORREF> colours{RGB(0, 0, 0)};
  while (colours.size() < kSequenceLength) {
    const int red = next();
    const int green = next();
    const int blue = next();
    colours.push_back(RGB(red, green, blue));
  }
  return colours;
}

struct Snapshot {
  std::vector<COLORREF> pixels;
  int Count(COLORREF colour) const {
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
  }
};

// The label's pixels as the display shows them.
Snapshot CaptureLabel(HWND mainWindow) {
  RECT rect = kLabel;
  MapWindowPoints(mainWindow, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  GdiFlush();

  Snapshot snapshot;
  const auto* bgrx = static_cast<const uint32_t*>(bits);
  for (int i = 0; i < width * height; ++i) {
    const uint32_t p = bgrx[i];
    snapshot.pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return snapshot;
}

// The sequence indices of the colours that the label's letters show in this frame;
// one while it is drawn cleanly, none while a colour is lost in the background.
std::vector<size_t> ColoursInView(const Snapshot& snapshot, const std::vector<COLORREF>& sequence) {
  const COLORREF background = GetSysColor(COLOR_BTNFACE);
  std::vector<size_t> inView;
  for (size_t i = 0; i < sequence.size(); ++i) {
    if (sequence[i] == background || snapshot.Count(sequence[i]) < kLetterPixels) continue;
    const bool repeated = std::any_of(inView.begin(), inView.end(),
                                      [&](size_t seen) { return sequence[seen] == sequence[i]; });
    if (!repeated) inView.push_back(i);
  }
  return inView;
}

std::string Describe(const std::vector<size_t>& indices) {
  std::ostringstream text;
  text << "{";
  for (size_t i : indices) text << ' ' << i;
  text << " }";
  return text.str();
}

// Every pixel is the background, the letter colour, or a blend of the two: nothing
// of any earlier colour around the letters. Wine draws text with greyscale
// antialiasing, one coverage per pixel for all three channels, so a blend is
// background + coverage * (letters - background) in each channel alike.
bool DrawnCleanly(const Snapshot& snapshot, COLORREF letters, COLORREF* stray) {
  const COLORREF background = GetSysColor(COLOR_BTNFACE);
  const int from[3] = {GetRValue(background), GetGValue(background), GetBValue(background)};
  const int to[3] = {GetRValue(letters), GetGValue(letters), GetBValue(letters)};
  // The coverage is read from the channel that changes most.
  int widest = 0;
  for (int c = 1; c < 3; ++c) {
    if (std::abs(to[c] - from[c]) > std::abs(to[widest] - from[widest])) widest = c;
  }
  if (to[widest] == from[widest]) return false;  // the letters are invisible
  for (COLORREF p : snapshot.pixels) {
    const int value[3] = {GetRValue(p), GetGValue(p), GetBValue(p)};
    const double coverage = double(value[widest] - from[widest]) / (to[widest] - from[widest]);
    bool blend = coverage >= -kBlendTolerance / 255.0 && coverage <= 1 + kBlendTolerance / 255.0;
    for (int c = 0; c < 3 && blend; ++c) {
      blend = std::abs(from[c] + coverage * (to[c] - from[c]) - value[c]) <= kBlendTolerance;
    }
    if (!blend) {
      *stray = p;
      return false;
    }
  }
  return true;
}

class ColourCycleTest : public testing::Test {
 protected:
  void SetUp() override {
    SetCursorPos(0, 0);  // keep the pointer off the label
    ASSERT_TRUE(program_.Started());
    mainWindow_ = program_.MainWindow();
    ASSERT_NE(mainWindow_, nullptr);
  }

  void TearDown() override {
    if (mainWindow_ != nullptr) {
      EXPECT_EQ(program_.Close(), 0u);
    }
  }

  // Polls the screen until the label shows one colour, at index `atLeast` or later,
  // drawn cleanly; that index, or nothing at the deadline.
  std::optional<size_t> WaitForCleanColour(size_t atLeast, DWORD deadlineMs) {
    std::vector<size_t> inView;
    COLORREF stray = CLR_INVALID;
    for (DWORD waited = 0; waited < deadlineMs; waited += shell_test::kPollPeriodMs) {
      const Snapshot snapshot = CaptureLabel(mainWindow_);
      inView = ColoursInView(snapshot, sequence_);
      if (inView.size() == 1 && inView[0] >= atLeast &&
          DrawnCleanly(snapshot, sequence_[inView[0]], &stray)) {
        return inView[0];
      }
      Sleep(shell_test::kPollPeriodMs);
    }
    ADD_FAILURE() << "no clean frame with a colour from tick " << atLeast
                  << " on; colours in the last frame " << Describe(inView)
                  << ", last stray pixel 0x" << std::hex << stray;
    return std::nullopt;
  }

  const std::vector<COLORREF> sequence_ = ColourSequence();
  Program program_{shell_test::BuiltProgram()};
  HWND mainWindow_ = nullptr;
};

TEST_F(ColourCycleTest, StartsBlackThenTakesTheFixedSequence) {
  const std::vector<COLORREF> expected = {RGB(0, 0, 0), RGB(41, 35, 190), RGB(132, 225, 108),
                                          RGB(214, 174, 82), RGB(144, 73, 241)};
  // Each colour in the order it appears alone on the label.
  std::vector<COLORREF> seen;
  for (DWORD waited = 0; waited < kSequenceDeadlineMs && seen.size() < expected.size();
       waited += shell_test::kPollPeriodMs) {
    const std::vector<size_t> inView = ColoursInView(CaptureLabel(mainWindow_), sequence_);
    if (inView.size() == 1 && (seen.empty() || seen.back() != sequence_[inView[0]])) {
      seen.push_back(sequence_[inView[0]]);
    }
    Sleep(shell_test::kPollPeriodMs);
  }
  EXPECT_EQ(seen, expected);
}

TEST_F(ColourCycleTest, ManyChangesLeaveNoTraceOfEarlierColours) {
  constexpr size_t kManyTicks = 10;
  const auto shown = WaitForCleanColour(kManyTicks, kManyTicks * kTickMs * 3);
  ASSERT_TRUE(shown.has_value());
}

TEST_F(ColourCycleTest, CycleGoesOnWhileMinimised) {
  constexpr DWORD kMinimisedMs = 3000;
  const auto before = WaitForCleanColour(1, kSequenceDeadlineMs);
  ASSERT_TRUE(before.has_value());
  const DWORD start = GetTickCount();

  ShowWindow(mainWindow_, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(mainWindow_));
  Sleep(kMinimisedMs);  // the time the window spends minimised
  ShowWindow(mainWindow_, SW_RESTORE);
  ASSERT_FALSE(IsIconic(mainWindow_));

  const auto after = WaitForCleanColour(*before, kSequenceDeadlineMs);
  ASSERT_TRUE(after.has_value());
  const double elapsedTicks = double(GetTickCount() - start) / kTickMs;
  const double ticks = double(*after - *before);
  // The colour in view may be up to one tick old at either end.
  EXPECT_GE(ticks, elapsedTicks * 0.85 - 2) << "elapsed " << elapsedTicks << " ticks";
  EXPECT_LE(ticks, elapsedTicks * 1.15 + 2) << "elapsed " << elapsedTicks << " ticks";
}

}  // namespace
