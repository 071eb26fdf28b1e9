// Closing the built program in the middle of a drag, while the frame is on the
// target: once the program has ended, the target's pixels on the display must be
// as they were before the drag, and the program must have exited with code 0.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "form/main_window.h"
#include "screen.h"
#include "tests/helpers/harness.h"

namespace picker_test {
namespace {

constexpr int kDeadlineMs = 5000;       // for what must happen, on a busy machine
constexpr COLORREF kSlate = RGB(0x40, 0x60, 0x80);
constexpr uint32_t kInverted = 0x00FFFFFF;

void SendMouseButton(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}

void PressEsc(HWND) {
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = VK_ESCAPE;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof keys[0]);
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
  const RECT area = Inflated(target_.rect(), 6);
  const Pixels plain = Capture(area);
  const POINT corner = {target_.rect().left, target_.rect().top};
  const uint32_t cornerPlain = plain.At(corner.x, corner.y);
  auto frameOn = [&] { return Capture(Place(corner.x, corner.y, 1, 1)).data[0] == (cornerPlain ^ kInverted); };

  harness::Tremblix app;
  ASSERT_TRUE(app.Started());

  harness::PointAt(harness::Centre(app.Control(form::kCrosshair)));
  SendMouseButton(MOUSEEVENTF_LEFTDOWN);
  harness::PointAt(target_.centre());
  // Close right after the frame comes on, with a whole poll period before it would
  // blink off.
  ASSERT_TRUE(WaitUntil([&] { return !frameOn(); }, kDeadlineMs));
  ASSERT_TRUE(WaitUntil(frameOn, kDeadlineMs)) << "the target was never outlined";
  GetParam().close(app.MainWindow());

  EXPECT_EQ(app.Proc().WaitForExit(), std::optional<DWORD>(0)) << "the program did not end with 0";
  // Nothing repaints the target: what the display shows now stays.
  Pump();
  EXPECT_TRUE(Unchanged(plain, Capture(area))) << "the frame stayed on the target";
}

INSTANTIATE_TEST_SUITE_P(
    Closes, DragCancelTest,
    ::testing::Values(CloseCase{"EscPressed", PressEsc}, CloseCase{"AltF4Pressed", PressAltF4},
                      CloseCase{"CloseMessage", PostClose}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace picker_test
