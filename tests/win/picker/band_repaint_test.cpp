// When the windows under the frame paint its band again, against the real main window in
// this process: only after an erase, never after a draw, only for what this drag drew,
// and with no read of the screen on the way.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/system_functions.h"
#include "screen.h"
#include "tests/win/main_window_fixture.h"

namespace picker_test {
namespace {

using main_window_test::PointAt;
using PickerFormTest = main_window_test::MainWindowTest;

constexpr char kCountingClass[] = "PickerTestCountingPaints";
constexpr COLORREF kSlate = RGB(0x50, 0x60, 0x90);
constexpr COLORREF kMoss = RGB(0x60, 0x90, 0x40);
constexpr int kDeadlineMs = 3000;  // a repaint takes a pass of the message loop

// Every paint message a counting window received, of every such window.
int g_paints = 0;

// A window filled with the colour in its user data, counting the paint messages it gets.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCPAINT:
    case WM_PAINT:
      ++g_paints;
      break;
    case WM_ERASEBKGND: {
      ++g_paints;
      RECT client;
      GetClientRect(window, &client);
      const HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(window, GWLP_USERDATA)));
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      DeleteObject(brush);
      return 1;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A borderless topmost window, or with a parent its child at `place` in the parent's
// client area; clipped around its children, so each pixel has one window to paint it.
HWND CreateCounting(const RECT& place, COLORREF colour, const char* title, HWND parent = nullptr) {
  static const ATOM registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kCountingClass;
    return RegisterClassA(&wc);
  }();
  (void)registered;
  const DWORD style = (parent ? WS_CHILD : WS_POPUP) | WS_CLIPCHILDREN | WS_VISIBLE;
  const DWORD exStyle = parent ? 0 : WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  const HWND window = CreateWindowExA(exStyle, kCountingClass, title, style, place.left, place.top,
                                      place.right - place.left, place.bottom - place.top, parent,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
  SetWindowLongPtrA(window, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  return window;
}

int32_t HandleOf(HWND window) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(window)); }

// Nothing is left for `window` or any of its children to paint.
bool NothingToPaint(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) return false;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (!NothingToPaint(child)) return false;
  return true;
}

// The display once `window` has painted all it was asked to: the same picture on both
// sides of a pump, with nothing left to paint (a screen read is answered after all that
// was drawn before it).
bool Settled(HWND window, const RECT& area, Pixels* picture) {
  return WaitUntil([&] {
    const Pixels before = Capture(area);
    Pump();
    if (!NothingToPaint(window)) return false;
    *picture = Capture(area);
    return *picture == before;
  }, kDeadlineMs);
}

// A parent and its child on the parent's top and left edges: the child's frame lies on
// the band of the parent's, as with a borderless window and the child filling it.
class PickerSharedEdgeTest : public PickerFormTest {
 protected:
  void SetUp() override {
    PickerFormTest::SetUp();
    if (HasFatalFailure()) return;
    parent_ = CreateCounting(Place(60, 480, 320, 220), kSlate, "Parent");
    child_ = CreateCounting(Place(0, 0, 180, 120), kMoss, "Child", parent_);
    RECT overlap;
    const RECT main = WindowRect(rt::WindowOf(*form_));
    ASSERT_FALSE(IntersectRect(&overlap, &main, &area_)) << "the main window is in the way";
    ASSERT_TRUE(Settled(parent_, area_, &plain_));
    picker::shownFlag = 0;
    picker::lastWindow = 0;
  }
  void TearDown() override {
    PickerFormTest::TearDown();
    DestroyWindow(parent_);
    Pump();
  }

  // One poll tick with the pointer at `at`, then every repaint it asked for; the
  // display then shows the frame the shown flag says, whole, or none.
  ::testing::AssertionResult TickShowsTheFlaggedFrame(POINT at) {
    PointAt(at);
    picker::OnPollTick(*form_);
    Pixels now;
    if (!Settled(parent_, area_, &now)) return ::testing::AssertionFailure() << "never settled";
    if (picker::shownFlag == 0) return Unchanged(plain_, now) << " (no frame is shown)";
    const char* name = picker::lastWindow == HandleOf(child_) ? "child" : "parent";
    return ShowsFrames(plain_, now, {WindowRect(rt::ToHwnd(picker::lastWindow))})
           << " (the " << name << "'s frame is shown)";
  }

  HWND parent_ = nullptr;
  HWND child_ = nullptr;
  const RECT area_ = Inflated(Place(60, 480, 320, 220), 6);
  Pixels plain_;
};

// The pointer from the parent to the child and back, moved while a frame is on (erased
// at one tick, the new one drawn at the next) and while none is (drawn at once).
TEST_F(PickerSharedEdgeTest, EveryBlinkShowsTheWholeFrameOrNoneAndTheReleaseLeavesNothing) {
  const POINT onParent = {360, 680};
  const POINT onChild = Centre(WindowRect(child_));
  ASSERT_EQ(WindowFromPoint(onParent), parent_);
  ASSERT_EQ(WindowFromPoint(onChild), child_);
  struct Step {
    const char* what;
    POINT at;
  };
  const std::vector<Step> steps = {
      {"parent drawn", onParent},
      {"parent erased", onParent},
      {"parent drawn again", onParent},
      {"moved to the child while framed: parent erased", onChild},
      {"child drawn", onChild},
      {"child erased", onChild},
      {"moved to the parent while unframed: parent drawn", onParent},
      {"parent erased", onParent},
      {"moved to the child while unframed: child drawn", onChild},
      {"child erased", onChild},
      {"child drawn again", onChild},
      {"moved to the parent while framed: child erased", onParent},
      {"parent drawn", onParent},
  };
  for (const Step& step : steps) EXPECT_TRUE(TickShowsTheFlaggedFrame(step.at)) << step.what;
  ASSERT_EQ(picker::shownFlag, 1);

  picker::OnRelease(*form_, 0, 0, 0);
  Pixels after;
  ASSERT_TRUE(Settled(parent_, area_, &after));
  EXPECT_TRUE(Unchanged(plain_, after)) << "the release left a trace";
}

// The band is repainted after the erase, and the release repaints only a frame this
// drag drew and nobody erased yet.
struct ReleaseCase {
  const char* name;
  int ticks;            // poll ticks of this drag, the pointer on the target
  bool releaseRepaints;  // whether the release has the target paint again
};
void PrintTo(const ReleaseCase& c, std::ostream* out) { *out << c.name; }

class PickerReleaseRepaintTest : public PickerFormTest,
                                 public ::testing::WithParamInterface<ReleaseCase> {
 protected:
  void TearDown() override {
    PickerFormTest::TearDown();
    if (target_) DestroyWindow(target_);
    Pump();
  }
  HWND target_ = nullptr;
};

TEST_P(PickerReleaseRepaintTest, RepaintsOnlyAFrameTheReleaseErases) {
  const ReleaseCase& c = GetParam();
  target_ = CreateCounting(Place(60, 500, 240, 160), kSlate, "Last target");
  const RECT area = Inflated(WindowRect(target_), 6);
  Pixels plain;
  ASSERT_TRUE(Settled(target_, area, &plain));
  // An earlier drag ended on the target: its frame was drawn, then erased by the release.
  PointAt(Centre(WindowRect(target_)));
  picker::shownFlag = 0;
  picker::lastWindow = HandleOf(target_);
  const HWND crosshair = Control(form::kCrosshair);
  const std::string handleText = harness::Text(Control(form::kHandleBox));

  PostMessageA(crosshair, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 12));
  if (c.ticks == 0) {
    // Posted before the poll timer can run: no tick comes between the two.
    PostMessageA(crosshair, WM_LBUTTONUP, 0, MAKELPARAM(12, 12));
  } else {
    ASSERT_TRUE(WaitUntil([&] { return rt::Interval(*form_, form::kPollTimer) == 150; }));
    rt::SetInterval(*form_, form::kPollTimer, 0);  // the test ticks it instead
    for (int tick = 0; tick < c.ticks; ++tick) picker::OnPollTick(*form_);
    Pixels settled;
    ASSERT_TRUE(Settled(target_, area, &settled));
    ASSERT_EQ(picker::shownFlag, c.ticks % 2);
    PostMessageA(crosshair, WM_LBUTTONUP, 0, MAKELPARAM(12, 12));
  }
  g_paints = 0;  // the release's messages are still queued
  ASSERT_TRUE(WaitUntil([&] { return GetCapture() == nullptr && picker::shownFlag == 0; }));
  Pixels after;
  ASSERT_TRUE(Settled(target_, area, &after));

  EXPECT_TRUE(Unchanged(plain, after));
  if (c.releaseRepaints) {
    EXPECT_GT(g_paints, 0) << "the release erased the frame and the target did not paint again";
  } else {
    EXPECT_EQ(g_paints, 0) << "the release had the target paint again with no frame of its own to erase";
  }
  if (c.ticks == 0) {
    EXPECT_EQ(harness::Text(Control(form::kHandleBox)), handleText) << "a tick ran";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drags, PickerReleaseRepaintTest,
    ::testing::Values(ReleaseCase{"PressAndReleaseWithinOnePoll", 0, false},
                      ReleaseCase{"ReleaseErasesTheFrame", 1, true},
                      ReleaseCase{"LastTickErasedTheFrame", 2, false}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

// The flush that has the erase reach the display before the windows repaint reads no pixel
// back: under a desktop compositor that read waits for it, some 20 ms on every change of
// window. (Every call of the program goes through the system-function table, which has no
// GetPixel, and the release exe may import none of its own: release_exe_loads_on_windows_7.)
TEST(PickerFlushTest, TheFlushBeforeARepaintReadsNoPixelBack) {
  SolidWindow target(Place(60, 500, 200, 120), kSlate, "flushed");
  const RECT area = Inflated(target.rect(), 6);
  const Pixels plain = Capture(area);
  picker::shownFlag = 0;
  picker::lastWindow = target.handle();
  sys::ReleaseLibraries();  // every entry unresolved until its next call

  picker::ToggleHighlight(target.handle());
  EXPECT_TRUE(ShowsFrames(plain, Capture(area), {target.rect()}));
  picker::ToggleHighlight(target.handle());  // erases: flush, then the repaint
  picker::FlushDisplay();

  EXPECT_NE(sys::ResolvedAddress("RedrawWindow"), nullptr) << "the erase asked for no repaint";
  EXPECT_TRUE(WaitUntil([&] { return Capture(area) == plain; }, kDeadlineMs));
}

// Under Wine GdiFlush does nothing: drawing waits in the connection to the X server until
// the thread waits for messages, a pixel is read or a display DC is made. The flush must
// send it out before a process that does neither (ending, or leaving a repaint to other
// windows) goes on. Another process reads the display, and nothing here pumps or reads it.
TEST(PickerFlushTest, TheFlushSendsTheDrawingOutWithoutAPassOfTheLoop) {
  SolidWindow target(Place(60, 500, 200, 120), kSlate, "flushed out");
  const RECT rect = target.rect();
  const POINT corner = {rect.left, rect.top};
  const uint32_t plain = Capture(Place(corner.x, corner.y, 1, 1)).data[0];
  ASSERT_EQ(harness::PixelSeenByAnotherProcess(corner), plain) << "the reader does not read the display";

  for (const uint32_t expected : {plain ^ 0xFFFFFFu, plain}) {  // drawn, then erased
    const HDC display = CreateDCA("DISPLAY", "", "", nullptr);
    picker::InvertFrame(display, rect);
    DeleteDC(display);
    picker::FlushDisplay();
    EXPECT_EQ(harness::PixelSeenByAnotherProcess(corner), expected)
        << (expected == plain ? "the erase" : "the frame") << " had not left this process";
  }
  EXPECT_TRUE(WaitUntil([&] { return Capture(Place(corner.x, corner.y, 1, 1)).data[0] == plain; }));
}

}  // namespace
}  // namespace picker_test
