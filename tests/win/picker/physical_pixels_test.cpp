// The picker's screen work runs per-monitor DPI-aware and leaves the thread as it
// found it; without SetThreadDpiAwarenessContext (Windows 7, 8.1) nothing changes.
#include <windows.h>

#include <gtest/gtest.h>

#include "screen.h"
#include "tests/win/main_window_fixture.h"
#include "dpi_context.h"
#include "picker/physical_pixels.h"

namespace picker_test {
namespace {

using main_window_test::PointAt;
using PickerFormTest = main_window_test::MainWindowTest;

// Notes the thread's awareness context whenever a window of this thread is
// hit-tested: WindowFromPoint hit-tests the windows of its own thread, so the tick's
// look-up of the window under the pointer does it from inside the tick. A hook, not
// the window procedure: a window procedure runs in its window's own context.
HANDLE contextAtHitTest = nullptr;
int hitTests = 0;

LRESULT CALLBACK NoteHitTest(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->message == WM_NCHITTEST) {
    contextAtHitTest = ThreadContext();
    ++hitTests;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCHITTEST) return HTCLIENT;
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateProbe(const RECT& place) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ProbeProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = "PickerTestAwarenessProbe";
  RegisterClassA(&wc);
  const HWND window = CreateWindowExA(
      WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, "awareness probe",
      WS_POPUP, place.left, place.top, place.right - place.left, place.bottom - place.top,
      nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  UpdateWindow(window);
  return window;
}

TEST(PhysicalPixelsTest, PresentOnThisSystem) {
  ASSERT_NE(picker::SetThreadDpiContextIfPresent(), nullptr)
      << "Wine 8 has SetThreadDpiAwarenessContext; the cases below need it";
}

TEST(PhysicalPixelsTest, MakesTheThreadPerMonitorAwareAndRestoresIt) {
  const UnawareThread unaware;
  {
    const picker::PhysicalPixels physical;
    EXPECT_TRUE(PerMonitor(ThreadContext()));
    {
      const picker::PhysicalPixels nested;
      EXPECT_TRUE(PerMonitor(ThreadContext()));
    }
    EXPECT_TRUE(PerMonitor(ThreadContext())) << "an inner scope undid the outer one";
  }
  EXPECT_TRUE(SameContext(ThreadContext(), kUnaware));
}

TEST(PhysicalPixelsTest, WithoutTheFunctionTheThreadStaysAsItIs) {
  const UnawareThread unaware;
  {
    const picker::PhysicalPixels physical(nullptr);
    EXPECT_TRUE(SameContext(ThreadContext(), kUnaware));
  }
  EXPECT_TRUE(SameContext(ThreadContext(), kUnaware));
}

using PollTickAwarenessTest = PickerFormTest;

TEST_F(PollTickAwarenessTest, TheWindowUnderThePointerIsFoundPerMonitorAware) {
  const UnawareThread unaware;
  const RECT place = Place(700, 560, 160, 120);
  const HWND probe = CreateProbe(place);
  ASSERT_NE(probe, nullptr);
  PointAt({place.left + 80, place.top + 60});
  Pump();
  hitTests = 0;
  contextAtHitTest = nullptr;
  const HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, NoteHitTest, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);

  picker::OnPollTick(*form_);
  UnhookWindowsHookEx(hook);

  EXPECT_GT(hitTests, 0) << "the tick did not look for the window under the pointer";
  EXPECT_TRUE(PerMonitor(contextAtHitTest)) << "found in context " << contextAtHitTest;
  EXPECT_EQ(picker::lastWindow, static_cast<int32_t>(reinterpret_cast<intptr_t>(probe)));
  EXPECT_TRUE(SameContext(ThreadContext(), kUnaware)) << "the tick left the thread per-monitor aware";
  if (picker::shownFlag == 1) picker::ToggleHighlight(picker::lastWindow);
  DestroyWindow(probe);
  Pump();
}

}  // namespace
}  // namespace picker_test
