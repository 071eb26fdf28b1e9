// Closing the built program in the middle of a drag, while the frame is on the
// target: once the program has ended, the target's pixels on the display must be
// as they were before the drag, and the program must have exited with code 0.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "pick_checks.h"
#include "screen.h"
#include "tests/helpers/harness.h"
#include "tests/helpers/user_input.h"

namespace picker_test {
namespace {

constexpr COLORREF kSlate = RGB(0x40, 0x60, 0x80);

void SendMouseButton(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}

void PressAltF4(HWND) {
  INPUT keys[4] = {};
  for (INPUT& key : keys) key.type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[3].ki.wVk = VK_MENU;
  keys[1].ki.wVk = keys[2].ki.wVk = VK_F4;
  keys[2].ki.dwFlags = keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(4, keys, sizeof keys[0]);
}

void PostClose(HWND main) { PostMessageA(main, WM_CLOSE, 0, 0); }

struct CloseCase {
  const char* name;
  void (*close)(HWND main);
};

// The 240 x 160 target of the report; away from the program's window, so nothing
// repaints its pixels but the program's own frame.
class DragCancelTest : public ::testing::TestWithParam<CloseCase> {
 protected:
  void TearDown() override { SendMouseButton(MOUSEEVENTF_LEFTUP); }

  SolidWindow target_{Place(80, 140, 240, 160), kSlate, "Drag cancel target"};
};

TEST_P(DragCancelTest, ClosingMidDragLeavesTheTargetAsItWasAndExitsWithZero) {
  harness::Tremblix app;
  ASSERT_TRUE(app.Started());
  ASSERT_NO_FATAL_FAILURE(ExpectClosedMidDragLeavesTargetAsItWas(app, target_, GetParam().close));
}

INSTANTIATE_TEST_SUITE_P(
    Closes, DragCancelTest,
    ::testing::Values(CloseCase{"EscPressed", user_input::PressEsc}, CloseCase{"AltF4Pressed", PressAltF4},
                      CloseCase{"CloseMessage", PostClose}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace picker_test
