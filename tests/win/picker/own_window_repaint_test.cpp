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

// `area` (screen coordinates) of a window as it painted it itself, read back from its own
// window DC rather than from the display.
Pixels AsPainted(HWND window, const RECT& area) {
  Pixels pixels;
  pixels.area = area;
  const int width = area.right - area.left, height = area.bottom - area.top;
  const RECT place = WindowRect(window);
  const HDC source = GetWindowDC(window);
  const HDC memory = CreateCompatibleDC(source);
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
  BitBlt(memory, 0, 0, width, height, source, area.left - place.left, area.top - place.top, SRCCOPY);
  GdiFlush();
  const auto* data = static_cast<const uint32_t*>(bits);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) pixels.data.push_back(data[i] & 0x00FFFFFF);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, source);
  return pixels;
}

// No paint is due in the window or its controls.
bool NothingToPaint(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) return false;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (GetUpdateRect(child, nullptr, FALSE)) return false;
  return true;
}

// The window has painted all it had to, and the display shows `area` as it painted it.
bool ShownAsPainted(HWND window, const RECT& area) {
  return NothingToPaint(window) && Capture(area) == AsPainted(window, area);
}

RECT ClientRectOnScreen(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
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
  // Restacked and repainted, the main window shows on the display as it paints itself.
  ASSERT_TRUE(WaitUntil([&] { return NothingToPaint(target) && ShownAsPainted(main, ClientRectOnScreen(main)); },
                        kDeadlineMs));
  const Pixels plain = Capture(mainRect);
  ASSERT_NE(plain.At(place.left, (labelRect.top + labelRect.bottom) / 2), kTargetRgb)
      << "the main window is not above the target";
  PointAt({mainRect.right + 60, (place.top + place.bottom) / 2});
  ASSERT_EQ(picker::shownFlag, 0);

  picker::OnPollTick(*form_);  // draws the frame, then writes the title into the label
  ASSERT_EQ(picker::lastWindow, static_cast<int32_t>(reinterpret_cast<intptr_t>(target)));
  rt::SetTextColor(*form_, form::kContactLabel, rt::TextColor(*form_, form::kContactLabel));
  // The labels' painting over the frame reaches the display before the frame is erased.
  ASSERT_TRUE(WaitUntil([&] { return ShownAsPainted(main, labelRect) && ShownAsPainted(main, contactRect); },
                        kDeadlineMs));
  for (int tick = 1; tick < GetParam().ticks; ++tick) {
    picker::OnPollTick(*form_);
    ASSERT_TRUE(WaitUntil([&] { return ShownAsPainted(main, labelRect); }, kDeadlineMs));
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
