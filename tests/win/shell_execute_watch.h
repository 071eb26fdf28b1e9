// Runs a program under the debugging interface and records every call of
// shell32's ShellExecuteA that it makes, with the arguments read at the entry of
// the real function: a breakpoint there, no replacement of any code path.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/helpers/harness.h"

namespace shell_test {

struct ShellExecuteCall {
  uint64_t owner;
  std::optional<std::string> verb;  // nothing for a null pointer
  std::optional<std::string> file;
  std::optional<std::string> parameters;
  std::optional<std::string> directory;
  int32_t show;
};

class ShellExecuteWatch {
 public:
  explicit ShellExecuteWatch(const std::string& path);
  ~ShellExecuteWatch();  // ends the program by force if it still runs
  ShellExecuteWatch(const ShellExecuteWatch&) = delete;
  ShellExecuteWatch& operator=(const ShellExecuteWatch&) = delete;

  // Waits until the process exists; false when it could not be started.
  bool Started();
  DWORD Id() const { return processId_; }
  HANDLE Process() const { return process_; }
  // True once shell32 is loaded in the program and the breakpoint is set.
  bool Armed() const;

  std::vector<ShellExecuteCall> Calls() const;
  // Waits until at least `count` calls were made; false at the deadline.
  bool WaitForCalls(size_t count, DWORD timeoutMs);
  // Waits until at least `count` calls have returned to their caller. Input sent
  // while the program is stopped in a call can be lost under Wine; after this it is not.
  bool WaitForReturns(size_t count, DWORD timeoutMs);
  // Waits until the process has ended and every event before the end was seen;
  // then Calls() is final. The exit code, or nothing at the deadline.
  std::optional<DWORD> WaitForExit(DWORD timeoutMs);

 private:
  static DWORD WINAPI DebugThread(void* self);
  void Debug();
  // Waits, the lock held, until `done` holds or the time is up; whether it holds.
  template <typename Done>
  bool WaitUntil(Done done, DWORD timeoutMs) const;
  void OnLibraryLoaded(const LOAD_DLL_DEBUG_INFO& info);
  DWORD OnException(const DEBUG_EVENT& event);
  void WriteByte(BYTE* address, BYTE value);
  void SetReturnBreakpoint(const CONTEXT& context);

  std::string path_;
  HANDLE thread_ = nullptr;
  mutable SRWLOCK lock_ = SRWLOCK_INIT;
  mutable CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
  bool startDone_ = false;
  bool ended_ = false;
  DWORD processId_ = 0;
  HANDLE process_ = nullptr;  // of program_, kept for the debugging thread's reads
  std::unique_ptr<harness::Process> program_;
  DWORD exitCode_ = 0;
  std::vector<ShellExecuteCall> calls_;
  size_t returns_ = 0;

  // Touched by the debugging thread only.
  uintptr_t functionOffset_ = 0;  // ShellExecuteA's offset in shell32's image
  BYTE* breakpoint_ = nullptr;
  BYTE originalByte_ = 0;
  BYTE* returnBreakpoint_ = nullptr;  // one call at a time: the function is not reentered
  BYTE returnOriginalByte_ = 0;
  std::vector<DWORD> steppingThreads_;  // stepped over the restored byte; re-arm after
  bool armed_ = false;
};

}  // namespace shell_test
