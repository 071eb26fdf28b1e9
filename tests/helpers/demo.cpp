// The headless demo: starts tremblix.exe and a recording target window, picks the
// target by dragging the crosshair onto it, clicks it every 100 ms for a second,
// stops, and lets the target print what it received.
// Usage: demo TREMBLIX_EXE RECORDING_TARGET_EXE
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/helpers/user_input.h"

namespace {

using namespace user_input;

constexpr char kTargetTitle[] = "Tremblix demo target";
constexpr RECT kTargetPlace = {760, 160, 760 + 300, 160 + 460};
constexpr DWORD kDeadlineMs = 20000;

// Client-area places of the controls the demo touches.
constexpr POINT kCrosshairCentre = {5 + 16, 5 + 16};  // the crosshair
constexpr POINT kIntervalBox = {40 + 48, 8 + 8};      // the period box
constexpr POINT kButtonCentre = {144 + 20, 8 + 12};   // the Start/Stop button
constexpr POINT kHandleBoxCorner = {158, 85};         // the handle box

template <typename Condition>
bool WaitFor(Condition done, DWORD timeoutMs = kDeadlineMs) {
  for (DWORD waited = 0; !done(); waited += 20) {
    if (waited >= timeoutMs) return false;
    Sleep(20);
  }
  return true;
}

bool Start(const char* exe, const std::string& arguments, PROCESS_INFORMATION& process) {
  std::string command = std::string("\"") + exe + "\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  return CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process) != FALSE;
}

HWND TopLevelOf(const PROCESS_INFORMATION& process, const char* title) {
  for (HWND w = FindWindowA(nullptr, title); w != nullptr; w = FindWindowExA(nullptr, w, nullptr, title)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == process.dwProcessId && IsWindowVisible(w)) return w;
  }
  return nullptr;
}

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

  char place[96];
  snprintf(place, sizeof place, "\"%s\" %ld %ld %ld %ld", kTargetTitle, kTargetPlace.left, kTargetPlace.top,
           kTargetPlace.right - kTargetPlace.left, kTargetPlace.bottom - kTargetPlace.top);
  PROCESS_INFORMATION target{}, tool{};
  if (!Start(argv[2], place, target)) return Fail("cannot start the recording target");
  HWND targetWindow = nullptr;
  if (!WaitFor([&] { return (targetWindow = TopLevelOf(target, kTargetTitle)) != nullptr; })) {
    return Fail("no target window");
  }
  if (!Start(argv[1], "", tool)) return Fail("cannot start tremblix.exe");
  HWND main = nullptr;
  if (!WaitFor([&] { return (main = TopLevelOf(tool, "Corvane-Tremblix")) != nullptr; })) {
    return Fail("no main window");
  }
  Sleep(500);

  Say("dragging the crosshair onto the target window");
  MoveTo(ScreenPoint(main, kCrosshairCentre));
  LeftButton(true);
  const POINT from = ScreenPoint(main, kCrosshairCentre), to = Centre(targetWindow);
  for (int step = 1; step <= 10; ++step) {
    MoveTo({from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10});
  }
  const HWND handleBox = ChildAt(main, kHandleBoxCorner);
  const std::wstring wanted = std::to_wstring(static_cast<int32_t>(reinterpret_cast<intptr_t>(targetWindow)));
  const bool picked = WaitFor([&] { return TextOf(handleBox) == wanted; });
  Sleep(400);  // let the frame blink a little
  LeftButton(false);
  if (!picked) return Fail("the handle box never held the target's handle");
  Say("picked; typing 100 ms and pressing Start");

  ClickAt(ScreenPoint(main, kIntervalBox));
  PressKey(VK_END);
  for (int i = 0; i < 4; ++i) PressKey(VK_BACK);
  TypeText("100");
  ClickAt(ScreenPoint(main, kButtonCentre));
  Say("clicking the target every 100 ms");  // the screenshot is taken now
  Sleep(1000);
  ClickAt(ScreenPoint(main, kButtonCentre));
  Say("stopped; what the target received:");

  PostMessageA(targetWindow, WM_CLOSE, 0, 0);
  WaitForSingleObject(target.hProcess, kDeadlineMs);
  PostMessageA(main, WM_CLOSE, 0, 0);
  WaitForSingleObject(tool.hProcess, kDeadlineMs);
  for (auto* p : {&target, &tool}) {
    CloseHandle(p->hThread);
    CloseHandle(p->hProcess);
  }
  return 0;
}
