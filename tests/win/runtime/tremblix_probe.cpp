// A test build of the program: the real runtime and start routine, linked as the
// program is, plus failures the end-to-end tests choose on the command line. Never part
// of tremblix.exe.
#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "app/start.h"
#include "common/number.h"
#include "form/main_window.h"
#include "runtime/process.h"
#include "runtime/system_functions.h"

namespace {

constexpr wchar_t kFormClass[] = L"TremblixForm";

// Refuses the creation of the main window, as when the system is out of resources.
LRESULT CALLBACK RefuseMainWindow(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    wchar_t name[64] = {};
    GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64);
    if (wcscmp(name, kFormClass) == 0) return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

int WithoutMainWindow() {
  SetWindowsHookExW(WH_CBT, RefuseMainWindow, nullptr, GetCurrentThreadId());
  return app::StartRoutine();
}

int FatalEmpty() { rt::FatalError(0, ""); }
int FatalStack() { rt::FatalError(6, "调用DLL命令后发现堆栈错误"); }
int OutOfMemory() {
  // More than the address space holds (process_test.cpp expects these numbers).
#ifdef _WIN64
  volatile std::size_t bytes = std::size_t{1} << 50;
#else
  volatile std::size_t bytes = std::size_t{3} << 30;
#endif
  static char* volatile kept;  // keeps the compiler from leaving the allocation out
  kept = new char[bytes];
  return kept != nullptr;
}
int MissingFunction() {
  sys::Resolve("TremblixNoSuchFunction");
  return 0;
}

// The main window with one handler bound to one timer, ticking every `periodMs`.
int RunWithTick(rt::Timer timer, int32_t periodMs, rt::PlainHandler tick) {
  const rt::Binding bindings[] = {{timer, rt::Event::Tick, tick}};
  rt::Form* form = rt::LoadWindow(form::MainWindow(), bindings);
  rt::SetInterval(*form, timer, periodMs);
  rt::RunMessageLoop();
  return 0;
}

void ThrowingTick(rt::Form&) { throw std::runtime_error("tick failed"); }
int ThrowInTick() { return RunWithTick(form::kClickTimer, 50, ThrowingTick); }

// A throw from inside the standard library, through the program's own throw helpers.
void LibraryThrowingTick(rt::Form&) { static_cast<void>(std::stoi("x")); }
int LibraryThrowInTick() { return RunWithTick(form::kClickTimer, 50, LibraryThrowingTick); }

// Every tick reports its own number: behind the box of the first, none may follow.
int faultingTicks = 0;
void FaultingTick(rt::Form&) { rt::FatalError(0, common::IntToText(++faultingTicks)); }
int FaultInTick() { return RunWithTick(form::kClickTimer, 10, FaultingTick); }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  struct Mode {
    const char* name;
    int (*start)();
  };
  const Mode modes[] = {
      {"no-window", WithoutMainWindow},
      {"fatal-empty", FatalEmpty},
      {"fatal-stack", FatalStack},
      {"missing-function", MissingFunction},
      {"out-of-memory", OutOfMemory},
      {"throw-in-tick", ThrowInTick},
      {"library-throw-in-tick", LibraryThrowInTick},
      {"fault-in-tick", FaultInTick},
  };
  for (const Mode& mode : modes)
    if (std::strcmp(commandLine, mode.name) == 0) return rt::RunProgram(mode.start);
  return rt::RunProgram(app::StartRoutine);
}
