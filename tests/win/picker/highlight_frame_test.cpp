// The highlight frame against real windows: what the display shows after each
// toggle, read back pixel by pixel.
#include "picker/highlight_frame.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/system_functions.h"
#include "screen.h"

namespace picker_test {
namespace {

constexpr COLORREF kTealish = RGB(0x20, 0x90, 0x70);
constexpr COLORREF kPlum = RGB(0x90, 0x30, 0x60);
constexpr COLORREF kOchre = RGB(0xC0, 0x90, 0x20);

// Draws a frame the way the toggle does, without touching its globals.
void InvertDirectly(const RECT& rect) {
  const HDC display = CreateDCA("DISPLAY", "", "", nullptr);
  picker::InvertFrame(display, rect);
  DeleteDC(display);
}

class PickerFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    area_ = Inflated({a_.rect().left, a_.rect().top, b_.rect().right, b_.rect().bottom}, 12);
    baseline_ = Capture(area_);
  }
  void TearDown() override {
    if (picker::shownFlag == 1) picker::ToggleHighlight(picker::lastWindow);
    // A moved window may take a moment to repaint what it uncovered.
    WaitUntil([&] { return Capture(area_) == baseline_; }, 2000);
    EXPECT_TRUE(Unchanged(baseline_, Capture(area_))) << "a frame was left on the screen";
  }
  void SetGlobals(int32_t shown, int32_t last) {
    picker::shownFlag = shown;
    picker::lastWindow = last;
  }

  SolidWindow a_{Place(40, 40, 200, 120), kTealish, "window A"};
  SolidWindow b_{Place(300, 60, 160, 140), kPlum, "window B"};
  RECT area_{};
  Pixels baseline_;
};

TEST_F(PickerFrameTest, InvertsExactlyTheOuterThreeRowsAndColumnsThenRestores) {
  SetGlobals(0, a_.handle());
  picker::ToggleHighlight(a_.handle());
  EXPECT_TRUE(ShowsFrames(baseline_, Capture(area_), {a_.rect()}));

  picker::ToggleHighlight(a_.handle());
  EXPECT_TRUE(Unchanged(baseline_, Capture(area_)));
}

// Every row of the toggle's state table, with A as the last window.
struct ToggleCase {
  const char* name;
  int32_t shownBefore;  // when 1, A's frame is on the screen before the call
  char calledWith;      // 'A' (the last window) or 'B' (another)
  char fetched;         // whose rectangle is inverted by the call
  char frameAfter;      // whose frame the screen shows afterwards, '-' for none
  int32_t shownAfter;
  char lastAfter;
};
void PrintTo(const ToggleCase& c, std::ostream* out) { *out << c.name; }

class PickerToggleTableTest : public PickerFrameTest,
                        public ::testing::WithParamInterface<ToggleCase> {
 protected:
  const SolidWindow& Window(char name) const { return name == 'A' ? a_ : b_; }
};

TEST_P(PickerToggleTableTest, FollowsTheStateTable) {
  const ToggleCase& c = GetParam();
  if (c.shownBefore == 1) InvertDirectly(a_.rect());
  SetGlobals(c.shownBefore, a_.handle());
  const Pixels before = Capture(area_);

  picker::ToggleHighlight(Window(c.calledWith).handle());

  const Pixels after = Capture(area_);
  EXPECT_TRUE(ShowsFrames(before, after, {Window(c.fetched).rect()})) << "rectangle fetched";
  if (c.frameAfter == '-') {
    EXPECT_TRUE(Unchanged(baseline_, after)) << "screen after";
  } else {
    EXPECT_TRUE(ShowsFrames(baseline_, after, {Window(c.frameAfter).rect()})) << "screen after";
  }
  EXPECT_EQ(picker::shownFlag, c.shownAfter);
  EXPECT_EQ(picker::lastWindow, Window(c.lastAfter).handle());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PickerToggleTableTest,
    ::testing::Values(ToggleCase{"HiddenSameDrawsIt", 0, 'A', 'A', 'A', 1, 'A'},
                      ToggleCase{"ShownSameErasesIt", 1, 'A', 'A', '-', 0, 'A'},
                      ToggleCase{"ShownOtherErasesTheLastOnly", 1, 'B', 'A', '-', 0, 'A'},
                      ToggleCase{"HiddenOtherDrawsTheNewOne", 0, 'B', 'B', 'B', 1, 'B'}),
    [](const ::testing::TestParamInfo<ToggleCase>& info) { return info.param.name; });

TEST_F(PickerFrameTest, RestingOnOneWindowBlinks) {
  SetGlobals(0, b_.handle());
  for (int call = 1; call <= 4; ++call) {
    picker::ToggleHighlight(a_.handle());
    const Pixels now = Capture(area_);
    if (call % 2 == 1) {
      EXPECT_TRUE(ShowsFrames(baseline_, now, {a_.rect()})) << "call " << call;
    } else {
      EXPECT_TRUE(Unchanged(baseline_, now)) << "call " << call;
    }
  }
}

TEST_F(PickerFrameTest, FirstCallWithNoWindowDrawsNothingAndTheNextTwoReachTheNewWindow) {
  SetGlobals(0, 0);  // as at start-up
  const Pixels screen = Capture(WholeScreen());

  picker::ToggleHighlight(0);
  EXPECT_TRUE(Unchanged(screen, Capture(WholeScreen())));
  EXPECT_EQ(picker::shownFlag, 1);
  EXPECT_EQ(picker::lastWindow, 0);

  picker::ToggleHighlight(b_.handle());  // erases "window 0": nothing to draw
  EXPECT_TRUE(Unchanged(screen, Capture(WholeScreen())));
  EXPECT_EQ(picker::shownFlag, 0);
  EXPECT_EQ(picker::lastWindow, 0);

  picker::ToggleHighlight(b_.handle());
  EXPECT_TRUE(ShowsFrames(baseline_, Capture(area_), {b_.rect()}));
  EXPECT_EQ(picker::shownFlag, 1);
  EXPECT_EQ(picker::lastWindow, b_.handle());
}

TEST_F(PickerFrameTest, WindowDestroyedWhileShownIsNotDrawnOnErase) {
  SolidWindow doomed(Place(80, 220, 120, 60), kOchre, "doomed");
  const RECT around = Inflated(doomed.rect(), 12);
  SetGlobals(0, a_.handle());
  picker::ToggleHighlight(doomed.handle());
  ASSERT_EQ(picker::lastWindow, doomed.handle());
  ASSERT_EQ(picker::shownFlag, 1);

  doomed.Destroy();
  // What lay beneath shows once no pixel of the window, plain or inverted, is left.
  const uint32_t ochre = uint32_t{GetRValue(kOchre)} << 16 | uint32_t{GetGValue(kOchre)} << 8 | GetBValue(kOchre);
  Pixels settled;
  ASSERT_TRUE(WaitUntil([&] {
    settled = Capture(around);
    return std::none_of(settled.data.begin(), settled.data.end(),
                        [&](uint32_t p) { return p == ochre || p == (ochre ^ 0xFFFFFF); });
  }));

  picker::ToggleHighlight(doomed.handle());
  EXPECT_TRUE(Unchanged(settled, Capture(around)));
  EXPECT_EQ(picker::shownFlag, 0);
  EXPECT_EQ(picker::lastWindow, doomed.handle());
}

TEST_F(PickerFrameTest, MovedWindowIsErasedAtItsNewPlace) {
  SetGlobals(0, b_.handle());
  picker::ToggleHighlight(a_.handle());
  const RECT old = a_.rect();
  // Moved without a redraw: the erase has to land where the window is now.
  SetWindowPos(a_.hwnd(), nullptr, old.left + 15, old.top + 10, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOCOPYBITS);
  const Pixels moved = Capture(area_);
  picker::ToggleHighlight(a_.handle());
  EXPECT_TRUE(ShowsFrames(moved, Capture(area_), {a_.rect()}));
  EXPECT_EQ(picker::shownFlag, 0);
  SetWindowPos(a_.hwnd(), nullptr, old.left, old.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// After a drag the windows under the frame paint its band again, and no other window
// paints. A and B stand for windows whose pixels were inverted after they painted; only
// B's band is asked for, so A stays inverted. (Wine puts a repainted window's whole
// surface back on the display, so B's inside may or may not come back with its band.)
TEST_F(PickerFrameTest, RepaintUnderFrameRepaintsTheWindowsUnderTheBand) {
  const RECT a = a_.rect(), b = b_.rect();
  const HDC display = CreateDCA("DISPLAY", "", "", nullptr);
  for (const RECT& r : {a, b}) PatBlt(display, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
  DeleteDC(display);

  picker::RepaintUnderFrame(b);
  auto wrong = [&] {
    const Pixels now = Capture(area_);
    int count = 0;
    for (int y = area_.top; y < area_.bottom; ++y) {
      for (int x = area_.left; x < area_.right; ++x) {
        const uint32_t plain = baseline_.At(x, y);
        if (PtInRect(&b, {x, y}) && !InFrame(b, x, y)) {
          count += now.At(x, y) != plain && now.At(x, y) != (plain ^ 0xFFFFFF);
        } else {
          count += now.At(x, y) != (PtInRect(&a, {x, y}) ? plain ^ 0xFFFFFF : plain);
        }
      }
    }
    return count;
  };
  EXPECT_TRUE(WaitUntil([&] { return wrong() == 0; }, 2000)) << wrong() << " pixels wrong";
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Where the display DC's (0,0) lies, as the DC and the system tell it: a system with a
// monitor left of and above the primary (the virtual screen from (-100, -50), 1380 x 850)
// answers through stand-ins, while the DC drawn on is this display's, whose (0,0) is the
// screen's. Only a clip box that is there and as big as the virtual screen moves the frame.
constexpr RECT kVirtualScreen = {-100, -50, 1280, 800};

struct ClipAnswer {
  int result;
  RECT box;
} clipAnswer;

int WINAPI GetClipBoxStandIn(HDC, LPRECT rect) {
  *rect = clipAnswer.box;
  return clipAnswer.result;
}

int WINAPI GetSystemMetricsStandIn(int index) {
  switch (index) {
    case SM_XVIRTUALSCREEN: return kVirtualScreen.left;
    case SM_YVIRTUALSCREEN: return kVirtualScreen.top;
    case SM_CXVIRTUALSCREEN: return kVirtualScreen.right - kVirtualScreen.left;
    case SM_CYVIRTUALSCREEN: return kVirtualScreen.bottom - kVirtualScreen.top;
  }
  return GetSystemMetrics(index);
}

template <typename Fn>
FARPROC Address(Fn* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

// The stand-ins for one test; the system's own functions again at the end.
struct OriginStandIns {
  OriginStandIns() {
    sys::StandIn("GetClipBox", Address(&GetClipBoxStandIn));
    sys::StandIn("GetSystemMetrics", Address(&GetSystemMetricsStandIn));
  }
  ~OriginStandIns() { sys::ReleaseLibraries(); }
};

struct OriginCase {
  const char* name;
  ClipAnswer clip;
  POINT shift;  // where the frame lands on this display, from the window's rectangle
};
void PrintTo(const OriginCase& c, std::ostream* out) { *out << c.name; }

class PickerFrameOriginTest : public PickerFrameTest, public ::testing::WithParamInterface<OriginCase> {};

TEST_P(PickerFrameOriginTest, FrameLandsWhereTheDcsOriginIsTold) {
  const OriginCase& c = GetParam();
  const OriginStandIns standIns;
  clipAnswer = c.clip;
  SetGlobals(0, b_.handle());
  const RECT a = a_.rect();
  const RECT expected = {a.left + c.shift.x, a.top + c.shift.y, a.right + c.shift.x, a.bottom + c.shift.y};

  picker::ToggleHighlight(a_.handle());
  EXPECT_TRUE(ShowsFrames(baseline_, Capture(area_), {expected}));
  picker::ToggleHighlight(a_.handle());
  EXPECT_TRUE(Unchanged(baseline_, Capture(area_))) << "the erase did not land on the frame";
}

INSTANTIATE_TEST_SUITE_P(
    ClipBoxes, PickerFrameOriginTest,
    ::testing::Values(
        // Wine's display DC with a monitor to the left and above: (0,0) at the virtual top-left.
        OriginCase{"WholeFromTheVirtualTopLeft", {SIMPLEREGION, {0, 0, 1380, 850}}, {100, 50}},
        // Monitors of unequal sizes leave a region of several rectangles; its box is whole.
        OriginCase{"WholeOfSeveralRectangles", {COMPLEXREGION, {0, 0, 1380, 850}}, {100, 50}},
        OriginCase{"WholeInScreenCoordinates", {SIMPLEREGION, kVirtualScreen}, {0, 0}},
        OriginCase{"PrimaryOnly", {SIMPLEREGION, {0, 0, 1280, 800}}, {0, 0}},
        OriginCase{"Empty", {NULLREGION, {0, 0, 0, 0}}, {0, 0}},
        // What a failed call leaves in the box is not an answer, however whole it looks.
        OriginCase{"Failed", {ERROR, {0, 0, 1380, 850}}, {0, 0}}),
    [](const ::testing::TestParamInfo<OriginCase>& info) { return info.param.name; });

// Windows too small for a whole frame: the strips overlap, and erasing makes the
// same calls, so the display comes back exactly.
struct SmallCase {
  const char* name;
  int width, height;
};
void PrintTo(const SmallCase& c, std::ostream* out) { *out << c.name; }

class PickerSmallWindowTest : public ::testing::TestWithParam<SmallCase> {};

TEST_P(PickerSmallWindowTest, IsDrawnAndErasedWithTheScreenRestored) {
  const SmallCase& c = GetParam();
  SolidWindow small(Place(600, 300, c.width, c.height), kOchre, "small");
  ASSERT_EQ(small.rect().right - small.rect().left, c.width);
  ASSERT_EQ(small.rect().bottom - small.rect().top, c.height);
  const RECT around = Inflated(small.rect(), 12);
  const Pixels before = Capture(around);
  picker::shownFlag = 0;
  picker::lastWindow = 0;

  picker::ToggleHighlight(small.handle());
  EXPECT_FALSE(Unchanged(before, Capture(around))) << "nothing was drawn";
  EXPECT_EQ(picker::shownFlag, 1);

  picker::ToggleHighlight(small.handle());
  EXPECT_TRUE(Unchanged(before, Capture(around)));
  EXPECT_EQ(picker::shownFlag, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PickerSmallWindowTest,
                         ::testing::Values(SmallCase{"FiveHigh", 80, 5},
                                           SmallCase{"FourWide", 4, 60},
                                           SmallCase{"TwoByTwo", 2, 2},
                                           SmallCase{"OneHighOneWide", 1, 1},
                                           SmallCase{"ThreeHigh", 50, 3}),
                         [](const ::testing::TestParamInfo<SmallCase>& info) {
                           return info.param.name;
                         });

// Six pixels each way is the smallest size with a whole, non-overlapping frame.
TEST(PickerSmallestFrameTest, SixBySixIsInvertedWhole) {
  SolidWindow six(Place(700, 300, 6, 6), kOchre, "six");
  const RECT around = Inflated(six.rect(), 12);
  const Pixels before = Capture(around);
  picker::shownFlag = 0;
  picker::lastWindow = 0;
  picker::ToggleHighlight(six.handle());
  EXPECT_TRUE(ShowsFrames(before, Capture(around), {six.rect()}));
  picker::ToggleHighlight(six.handle());
  EXPECT_TRUE(Unchanged(before, Capture(around)));
}

}  // namespace
}  // namespace picker_test
