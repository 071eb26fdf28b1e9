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

#include "form/main_window.h"
#include "tests/helpers/harness.h"
#include "tests/helpers/screen.h"

namespace {


constexpr int kTickMs = 500;
constexpr DWORD kSequenceDeadlineMs = 15000;
constexpr DWORD kPollMs = 10;
constexpr int kLetterPixels = 3;    // exact pixels that show a colour is drawn
constexpr int kBlendTolerance = 4;  // rounding of antialiased edges, per channel
constexpr size_t kSequenceLength = 400;

// The colour after each tick, from the generator's fixed start (its first values are
// pinned in StartsBlackThenTakesTheFixedSequence); [0] is the first colour, black,
// before any tick.
std::vector<COLORREF> ColourSequence() {
  std::vector<COLORREF> colours;
  for (const uint32_t c : harness::ContactColours(kSequenceLength)) {
    colours.push_back(RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF));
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
Snapshot CaptureLabel(HWND label) {
  Snapshot snapshot;
  for (uint32_t p : harness::Capture(harness::WindowRect(label)).data) snapshot.pixels.push_back(RGB(p >> 16, (p >> 8) & 0xFF, p & 0xFF));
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
    label_ = program_.Control(form::kContactLabel);
    ASSERT_NE(label_, nullptr);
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
    for (DWORD waited = 0; waited < deadlineMs; waited += kPollMs) {
      const Snapshot snapshot = CaptureLabel(label_);
      inView = ColoursInView(snapshot, sequence_);
      if (inView.size() == 1 && inView[0] >= atLeast &&
          DrawnCleanly(snapshot, sequence_[inView[0]], &stray)) {
        return inView[0];
      }
      Sleep(kPollMs);
    }
    ADD_FAILURE() << "no clean frame with a colour from tick " << atLeast
                  << " on; colours in the last frame " << Describe(inView)
                  << ", last stray pixel 0x" << std::hex << stray;
    return std::nullopt;
  }

  const std::vector<COLORREF> sequence_ = ColourSequence();
  harness::Tremblix program_;
  HWND mainWindow_ = nullptr;
  HWND label_ = nullptr;  // the contact label
};

TEST_F(ColourCycleTest, StartsBlackThenTakesTheFixedSequence) {
  const std::vector<COLORREF> expected = {RGB(0, 0, 0), RGB(41, 35, 190), RGB(132, 225, 108),
                                          RGB(214, 174, 82), RGB(144, 73, 241)};
  // Each colour in the order it appears alone on the label.
  std::vector<COLORREF> seen;
  for (DWORD waited = 0; waited < kSequenceDeadlineMs && seen.size() < expected.size();
       waited += kPollMs) {
    const std::vector<size_t> inView = ColoursInView(CaptureLabel(label_), sequence_);
    if (inView.size() == 1 && (seen.empty() || seen.back() != sequence_[inView[0]])) {
      seen.push_back(sequence_[inView[0]]);
    }
    Sleep(kPollMs);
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
  // A cycle that paused while minimised would be short by the minimised ticks, give or
  // take the tick the colour in view may lag at either end; the bound is midway. A busy
  // machine only delays ticks, so the ceiling need only catch a timer at twice the rate.
  constexpr double kMinimisedTicks = double(kMinimisedMs) / kTickMs;
  EXPECT_GE(ticks, elapsedTicks - kMinimisedTicks / 2) << "elapsed " << elapsedTicks << " ticks";
  EXPECT_LE(ticks, elapsedTicks * 1.5 + 1) << "elapsed " << elapsedTicks << " ticks";
}

}  // namespace
