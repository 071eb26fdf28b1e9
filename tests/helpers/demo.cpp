// The headless demo: starts tremblix.exe and a recording target window, picks the
// target by dragging the crosshair onto it, clicks it every 100 ms for a second,
// stops, and lets the target print what it received.
// Usage: demo TREMBLIX_EXE RECORDING_TARGET_EXE
#include <windows.h>

#include <cstdio>
#include <string>

#include "form/main_window.h"
#include "tests/helpers/harness.h"
#include "tests/helpers/user_input.h"

namespace {

using namespace user_input;
using harness::Centre;

constexpr char kTargetTitle[] = "Tremblix demo target";
constexpr RECT kTargetPlace = {760, 160, 760 + 300, 160 + 460};
constexpr double kBlinkMs = 400;     // the frame blinks a little before the release
constexpr double kClickingMs = 1000;

void Say(const char* text) {
  printf("demo: %s\n", text);
  fflush(stdout);
}

int Fail(const char* what) {
  printf("demo: failed: %s\n", what);
  fflush(stdout);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: demo TREMBLIX_EXE RECORDING_TARGET_EXE");

  // The target prints its record to this demo's own output when it is closed.
  char place[128];
  snprintf(place, sizeof place, "\"%s\" %ld %ld %ld %ld", kTargetTitle, kTargetPlace.left, kTargetPlace.top,
           kTargetPlace.right - kTargetPlace.left, kTargetPlace.bottom - kTargetPlace.top);
  harness::Process target(argv[2], {place, {}, 0, GetStdHandle(STD_OUTPUT_HANDLE)});
  if (!target.Started()) return Fail("cannot start the recording target");
  const std::wstring title(kTargetTitle, kTargetTitle + sizeof kTargetTitle - 1);
  const HWND targetWindow = harness::WaitForWindow(target.Id(), target.Handle(), nullptr, title.c_str());
  if (!targetWindow) return Fail("no target window");
  harness::Tremblix tool(argv[1]);
  if (!tool.Started()) return Fail("no main window");
  const HWND crosshair = tool.Control(form::kCrosshair);
  const HWND handleBox = tool.Control(form::kHandleBox);
  const HWND periodBox = tool.Control(form::kPeriodBox);
  const HWND button = tool.Control(form::kStartStopButton);

  Say("dragging the crosshair onto the target window");
  const POINT from = Centre(crosshair), to = Centre(targetWindow);
  MoveTo(from);
  tool.SettlePointer(from);
  LeftButton(true);
  // The drag under way before the pointer leaves: the crosshair takes the capture.
  if (!harness::PumpUntil([&] { return tool.Gui().hwndCapture == crosshair; }))
    return Fail("the press on the crosshair was not taken");
  for (int step = 1; step <= 10; ++step) {
    MoveTo({from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10});
  }
  const std::string wanted = harness::HandleText(targetWindow);
  const bool picked = harness::PumpUntil([&] { return harness::Text(handleBox) == wanted; });
  harness::PumpFor(kBlinkMs);
  tool.SettlePointer(to);
  LeftButton(false);
  if (!picked) return Fail("the handle box never held the target's handle");
  if (!harness::PumpUntil([&] { return tool.Gui().hwndCapture == nullptr; })) return Fail("the drag did not end");
  if (harness::Text(handleBox) != wanted) return Fail("the pick changed by the release");
  Say("picked; typing 100 ms and pressing Start");

  // Typed once the period box has the focus, and Start pressed once it reads 100.
  tool.Click(periodBox);
  if (!harness::PumpUntil([&] { return tool.Gui().hwndFocus == periodBox; }))
    return Fail("the period box did not take the focus");
  PressKey(VK_END);
  for (int i = 0; i < 4; ++i) PressKey(VK_BACK);
  TypeText("100");
  if (!harness::PumpUntil([&] { return harness::WideText(periodBox) == L"100"; }))
    return Fail("the period box does not read 100");
  tool.Click(button);
  if (!harness::PumpUntil([&] { return harness::WideText(button) == L"停止"; })) return Fail("Start did not start");
  Say("clicking the target every 100 ms");  // the screenshot is taken now
  harness::PumpFor(kClickingMs);
  tool.Click(button);
  if (!harness::PumpUntil([&] { return harness::WideText(button) == L"开始"; })) return Fail("Stop did not stop");
  Say("stopped; what the target received:");

  target.Close(targetWindow);
  tool.Close();
  return 0;
}
