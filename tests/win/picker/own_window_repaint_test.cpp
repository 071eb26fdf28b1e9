// A target partly under the program's own window: the frame then crosses the title
// label, which repaints itself when the tick writes the title, while the frame is on.
// The release's erase must not leave that strip inverted in the label.
#include <windows.h>

#include <gtest/gtest.h>

#include "main_window_fixture.h"

namespace picker_test {
namespace {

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

using OwnWindowRepaintTest = PickerFormTest;

TEST_F(OwnWindowRepaintTest, ReleaseLeavesNoStripInTheTitleLabel) {
  const HWND main = rt::WindowOf(*form_);
  const HWND label = Control(form::kTitleLabel);
  const RECT mainRect = WindowRect(main), labelRect = WindowRect(label);
  // The target's left edge runs down through the middle of the title label.
  const RECT place = {labelRect.left + 100, mainRect.top - 40, mainRect.right + 120,
                      mainRect.bottom + 40};
  const HWND target = CreateUnderneath(place);
  ASSERT_NE(target, nullptr);
  SetWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The label as it paints itself with the title the tick will write.
  rt::SetCaption(*form_, form::kTitleLabel, kTitle);
  RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpFor(300);
  const Pixels plain = Capture(labelRect);
  ASSERT_NE(plain.At(place.left, (labelRect.top + labelRect.bottom) / 2), kTargetRgb)
      << "the main window is not above the target";
  PointAt({mainRect.right + 60, (place.top + place.bottom) / 2});
  ASSERT_EQ(picker::shownFlag, 0);

  picker::OnPollTick(*form_);  // draws the frame, then writes the title into the label
  ASSERT_EQ(picker::lastWindow, static_cast<int32_t>(reinterpret_cast<intptr_t>(target)));
  ASSERT_EQ(picker::shownFlag, 1);
  PumpFor(100);                        // the label's painting reaches the display
  picker::OnRelease(*form_, 0, 0, 0);  // erases the frame
  EXPECT_TRUE(WaitUntil([&] { return Capture(labelRect) == plain; }, kDeadlineMs));
  EXPECT_TRUE(Unchanged(plain, Capture(labelRect))) << "a strip of the frame stayed in the label";

  SetWindowPos(main, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  DestroyWindow(target);
  Pump();
}

}  // namespace
}  // namespace picker_test
