// A target partly under the program's own window: the frame then crosses its labels,
// which repaint themselves while the frame is on. After the release the window must
// look as it paints itself, with no strip of the frame left inverted in it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "screen.h"
#include "tests/win/main_window_fixture.h"

namespace picker_test {
namespace {

using main_window_test::PointAt;
using PickerFormTest = main_window_test::MainWindowTest;

constexpr char kUnderneathClass[] = "PickerTestUnderneath";
constexpr char kTitle[] = "Underneath";
constexpr uint32_t kTargetRgb = 0x404040;  // the dark grey brush
constexpr int kDeadlineMs = 3000;           // a repaint takes a pass of the message loop

// A plain dark grey window, below the main window.
HWND CreateUnderneath(const RECT& place) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
  wc.lpszClassName = kUnderneathClass;
  RegisterClassA(&wc);
  const HWND window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kUnderneathClass,
                                      kTitle, WS_POPUP, place.left, place.top,
                                      place.right - place.left, place.bottom - place.top, nullptr,
                                      nullptr, wc.hInstance, nullptr);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  UpdateWindow(window);
  return window;
}

// Nothing is left for `window` or any of its children to paint.
bool NothingToPaint(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) return false;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (!NothingToPaint(child)) return false;
  return true;
}

// Waits until the display shows `window` as it has painted itself, and returns that
// picture of `rect`. A screen read is answered only after everything drawn or exposed
// before it, and a pump that finds the queue empty handles the exposures and puts what
// was painted on the display; so the same picture on both sides of such a pump, with
// nothing left to paint, is the settled one.
bool Settled(HWND window, const RECT& rect, Pixels* picture) {
  return WaitUntil([&] {
    const Pixels before = Capture(rect);
    Pump();
    if (!NothingToPaint(window)) return false;
    *picture = Capture(rect);
    return *picture == before;
  }, kDeadlineMs);
}

struct RepaintCase {
  const char* name;
  int ticks;  // 1: the release erases the frame; 2: the last tick did
};

// The frame's left edge runs down through the contact label and the title label; the
// contact label recolours (as every 500 ms) while the frame is on.
class OwnWindowRepaintTest : public PickerFormTest,
                             public ::testing::WithParamInterface<RepaintCase> {};

TEST_P(OwnWindowRepaintTest, ReleaseLeavesNoStripInTheWindow) {
  const HWND main = rt::WindowOf(*form_);
  const RECT mainRect = WindowRect(main);
  const RECT labelRect = WindowRect(Control(form::kTitleLabel));
  const RECT contactRect = WindowRect(Control(form::kContactLabel));
  ASSERT_LT(contactRect.left + 100, contactRect.right);
  const RECT place = {contactRect.left + 100, mainRect.top - 40, mainRect.right + 120,
                      mainRect.bottom + 40};
  const HWND target = CreateUnderneath(place);
  ASSERT_NE(target, nullptr);
  SetWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The window as it paints itself with the title the tick will write.
  rt::SetCaption(*form_, form::kTitleLabel, kTitle);
  RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pixels plain;
  ASSERT_TRUE(Settled(main, mainRect, &plain));
  ASSERT_NE(plain.At(place.left, (labelRect.top + labelRect.bottom) / 2), kTargetRgb)
      << "the main window is not above the target";
  PointAt({mainRect.right + 60, (place.top + place.bottom) / 2});
  ASSERT_EQ(picker::shownFlag, 0);

  // The labels' painting reaches the display over the frame before the next step.
  Pixels shown;
  picker::OnPollTick(*form_);  // draws the frame, then writes the title into the label
  ASSERT_EQ(picker::lastWindow, static_cast<int32_t>(reinterpret_cast<intptr_t>(target)));
  rt::SetTextColor(*form_, form::kContactLabel, rt::TextColor(*form_, form::kContactLabel));
  ASSERT_TRUE(Settled(main, mainRect, &shown));
  for (int tick = 1; tick < GetParam().ticks; ++tick) {
    picker::OnPollTick(*form_);
    ASSERT_TRUE(Settled(main, mainRect, &shown));
  }
  ASSERT_EQ(picker::shownFlag, GetParam().ticks % 2);
  picker::OnRelease(*form_, 0, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return Capture(mainRect) == plain; }, kDeadlineMs));
  EXPECT_TRUE(Unchanged(plain, Capture(mainRect))) << "a strip of the frame stayed in the window";

  SetWindowPos(main, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  DestroyWindow(target);
  Pump();
}

INSTANTIATE_TEST_SUITE_P(
    Releases, OwnWindowRepaintTest,
    ::testing::Values(RepaintCase{"WithTheFrameOn", 1}, RepaintCase{"WithTheFrameOff", 2}),
    [](const ::testing::TestParamInfo<RepaintCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace picker_test
