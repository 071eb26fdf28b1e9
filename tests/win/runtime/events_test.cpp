// Events and keys of the main window: what reaches the bound handlers, the form's own
// keys looked at before the focused control, and the focus kept across deactivation.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/win/runtime/support.h"

namespace {

using namespace runtime_test;
using rt::ControlRef;


class RuntimeEvents : public ::testing::Test, public MainWindowFixture {
 protected:
  void SetUp() override {
    ASSERT_NE(form, nullptr);
    SetForegroundWindow(hwnd);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == hwnd && GetFocus(); }));
  }
  HWND Focused() const { return GetFocus(); }

  // Input is handled in order: once a Tab pressed after some keys has moved the focus,
  // those keys have been handled. The focus goes from `from` to the other Tab stop.
  void TabAsMarker() {
    const HWND from = Focused();
    PressKey(VK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return !Alive() || (Focused() != nullptr && Focused() != from); }))
        << "the Tab after the keys was not handled";
  }
};

TEST_F(RuntimeEvents, FirstFocusIsTheButtonAndTabAlternatesWithTheIntervalBox) {
  EXPECT_EQ(Focused(), Child(form::kStartStopButton));
  PressKey(VK_TAB);
  ASSERT_TRUE(PumpUntil([&] { return Focused() == Child(form::kPeriodBox); }));
  PressKey(VK_TAB);
  ASSERT_TRUE(PumpUntil([&] { return Focused() == Child(form::kStartStopButton); }));
  PressKey(VK_TAB, {VK_SHIFT});
  ASSERT_TRUE(PumpUntil([&] { return Focused() == Child(form::kPeriodBox); }));
  PressKey(VK_TAB, {VK_SHIFT});
  EXPECT_TRUE(PumpUntil([&] { return Focused() == Child(form::kStartStopButton); }));
  EXPECT_EQ(rt::Content(*form, form::kPeriodBox), "1") << "Tab typed nothing";
}

TEST_F(RuntimeEvents, EscapeClosesTheWindowWhicheverControlHasTheFocus) {
  for (ControlRef focus : std::initializer_list<ControlRef>{form::kStartStopButton, form::kPeriodBox}) {
    SCOPED_TRACE(focus.index);
    if (!Alive()) {
      Recorded() = Record{};
      form = rt::LoadWindow(form::MainWindow(), RecordingBindings());
      ASSERT_NE(form, nullptr);
      hwnd = rt::WindowOf(*form);
      SetForegroundWindow(hwnd);
      ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == hwnd && GetFocus(); }));
    }
    SetFocus(Child(focus));
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !Alive(); }));
    ASSERT_TRUE(harness::PumpPastMarker());  // anything the key posted besides has come through
    EXPECT_EQ(Recorded().closeQueries, 1);
    EXPECT_EQ(Recorded().destroys, 1);
    EXPECT_TRUE(Recorded().windowExistedAtDestroy);
  }
}

TEST_F(RuntimeEvents, EscapeWithAModifierDoesNotClose) {
  for (WORD modifier : {VK_SHIFT, VK_CONTROL}) {
    SCOPED_TRACE(modifier);
    PressKey(VK_ESCAPE, {modifier});
    TabAsMarker();
    EXPECT_TRUE(Alive());
    EXPECT_EQ(Recorded().closeQueries, 0);
  }
}

TEST_F(RuntimeEvents, SpaceOnTheFocusedButtonClicksItEnterAndF1DoNothing) {
  ASSERT_EQ(Focused(), Child(form::kStartStopButton));
  PressKey(VK_RETURN);
  PressKey(VK_F1);
  TabAsMarker();
  EXPECT_TRUE(Recorded().clicks.empty());
  EXPECT_TRUE(Alive());
  TabAsMarker();  // back on the button
  ASSERT_EQ(Focused(), Child(form::kStartStopButton));
  PressKey(VK_SPACE);
  ASSERT_TRUE(PumpUntil([&] { return !Recorded().clicks.empty(); }));
  TabAsMarker();
  EXPECT_EQ(Recorded().clicks.size(), 1u);
}

TEST_F(RuntimeEvents, FocusComesBackToTheControlThatHadItWhenDeactivated) {
  SetFocus(Child(form::kPeriodBox));
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other; }));
  SetForegroundWindow(hwnd);
  EXPECT_TRUE(PumpUntil([&] {
    return GetForegroundWindow() == hwnd && Focused() == Child(form::kPeriodBox);
  }));
  DestroyWindow(other);
}

TEST_F(RuntimeEvents, ButtonClickRaisesClickOnce) {
  SendMessageW(Child(form::kStartStopButton), BM_CLICK, 0, 0);
  ASSERT_TRUE(harness::PumpPastMarker());  // a second click posted by the first has come through
  EXPECT_EQ(Recorded().clicks.size(), 1u);
}

TEST_F(RuntimeEvents, LeftButtonEventsCarryUnsignedHalvesOfLParamAndKeyFlags) {
  struct Case {
    ControlRef control;  // rt::kWindow for the main window itself
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    MouseCall expected;
  };
  const Case cases[] = {
      {form::kCrosshair, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4),
       {form::kCrosshair, rt::Event::LeftDown, 3, 4, 0}},
      {form::kCrosshair, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(0xFFFF, 0x8000),
       {form::kCrosshair, rt::Event::LeftUp, 65535, 32768, 1}},
      {form::kCrosshair, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT | MK_CONTROL, MAKELPARAM(-2, 7),
       {form::kCrosshair, rt::Event::LeftDown, 65534, 7, 3}},
      {form::kBanner, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(95, 23),
       {form::kBanner, rt::Event::LeftDown, 95, 23, 2}},
      {rt::kWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 70),
       {rt::kWindow, rt::Event::LeftDown, 250, 70, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control.index);
    Recorded().mouse.clear();
    HWND target = c.control == rt::kWindow ? hwnd : Child(c.control);
    PostMessageW(target, c.message, c.wParam, c.lParam);
    // A second press after it, to the main window, marks the end of what the first raised.
    PostMessageW(hwnd, WM_LBUTTONDOWN, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !Recorded().mouse.empty() && Recorded().mouse.back().control == rt::kWindow &&
                                       Recorded().mouse.back().x == 0 && Recorded().mouse.back().y == 0; }));
    Recorded().mouse.pop_back();
    ASSERT_EQ(Recorded().mouse.size(), 1u);
    const MouseCall& got = Recorded().mouse[0];
    EXPECT_EQ(got.control, c.expected.control);
    EXPECT_EQ(got.event, c.expected.event);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.keys, c.expected.keys);
  }
}

TEST_F(RuntimeEvents, AltHeldIsKeyFlagFour) {
  INPUT alt = {};
  alt.type = INPUT_KEYBOARD;
  alt.ki.wVk = VK_MENU;
  SendInput(1, &alt, sizeof alt);
  PumpUntil([] { return GetKeyState(VK_MENU) < 0; }, 1000);
  PostMessageW(Child(form::kCrosshair), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  PumpUntil([] { return !Recorded().mouse.empty(); });
  alt.ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(1, &alt, sizeof alt);
  PumpUntil([] { return GetKeyState(VK_MENU) >= 0; }, 1000);
  ASSERT_EQ(Recorded().mouse.size(), 1u);
  EXPECT_EQ(Recorded().mouse[0].keys, 4);
}

TEST_F(RuntimeEvents, RightButtonAndMovesRaiseNoLeftButtonEvent) {
  HWND box = Child(form::kBanner);
  for (UINT message : {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE, WM_LBUTTONDBLCLK})
    PostMessageW(box, message, 0, MAKELPARAM(5, 5));
  // The marker: a left press on the box itself, posted after them.
  PostMessageW(box, WM_LBUTTONDOWN, 0, MAKELPARAM(6, 6));
  ASSERT_TRUE(PumpUntil([&] { return !Recorded().mouse.empty(); }));
  ASSERT_EQ(Recorded().mouse.size(), 1u);
  EXPECT_EQ(Recorded().mouse[0].x, 6) << "the marker, and nothing before it";
}

TEST_F(RuntimeEvents, ClosingRaisesCloseQueryAndDestroyOnce) {
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !Alive(); }));
  ASSERT_TRUE(harness::PumpPastMarker());
  EXPECT_EQ(Recorded().closeQueries, 1);
  EXPECT_EQ(Recorded().destroys, 1);
}

TEST_F(RuntimeEvents, EndOfSessionAsksThroughCloseQueryAndProceeds) {
  EXPECT_EQ(SendMessageW(hwnd, WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_EQ(Recorded().closeQueries, 1);
  EXPECT_TRUE(Alive());
}

TEST(RuntimeMessageLoop, ReturnsAtOnceWithNoWindow) {
  const DWORD start = GetTickCount();
  rt::RunMessageLoop();
  EXPECT_LT(GetTickCount() - start, 1000u);
}

bool watchdogFired;
void CALLBACK EndLoopByWatchdog(HWND, UINT, UINT_PTR, DWORD) {
  watchdogFired = true;
  PostQuitMessage(7);
}

TEST(RuntimeMessageLoop, EndsWithQuitCodeZeroWhenTheLastWindowIsDestroyed) {
  rt::Form* form = rt::LoadWindow(form::MainWindow(), RecordingBindings());
  ASSERT_NE(form, nullptr);
  HWND hwnd = rt::WindowOf(*form);
  // The close comes through the loop itself; the watchdog only keeps a failure short.
  watchdogFired = false;
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
  const UINT_PTR watchdog = SetTimer(nullptr, 0, 10000, EndLoopByWatchdog);
  rt::RunMessageLoop();
  KillTimer(nullptr, watchdog);
  EXPECT_FALSE(watchdogFired);
  EXPECT_FALSE(IsWindow(hwnd));
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "one quit, taken by the loop";
}

}  // namespace
