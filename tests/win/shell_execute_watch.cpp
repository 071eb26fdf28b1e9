#include "tests/win/shell_execute_watch.h"

#include <algorithm>
#include <cstring>

namespace shell_test {
namespace {

constexpr BYTE kInt3 = 0xCC;
constexpr DWORD kTrapFlag = 0x100;
constexpr DWORD kEventPollMs = 100;
constexpr size_t kLongestText = 1024;

// The name an image gives itself in its export directory ("SHELL32.dll").
std::string ExportedName(HANDLE process, const BYTE* base) {
  IMAGE_DOS_HEADER dos{};
  IMAGE_NT_HEADERS nt{};
  IMAGE_EXPORT_DIRECTORY exports{};
  if (!ReadProcessMemory(process, base, &dos, sizeof dos, nullptr) ||
      !ReadProcessMemory(process, base + dos.e_lfanew, &nt, sizeof nt, nullptr)) {
    return {};
  }
  const IMAGE_DATA_DIRECTORY& directory =
      nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (directory.VirtualAddress == 0 || !ReadProcessMemory(process, base + directory.VirtualAddress,
                                                          &exports, sizeof exports, nullptr)) {
    return {};
  }
  char name[64] = {};
  ReadProcessMemory(process, base + exports.Name, name, sizeof name - 1, nullptr);
  return name;
}

std::optional<std::string> ReadText(HANDLE process, uint64_t address) {
  if (address == 0) return std::nullopt;
  std::string text;
  for (size_t i = 0; i < kLongestText; ++i) {
    char c = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<const void*>(address + i), &c, 1, nullptr) ||
        c == 0) {
      break;
    }
    text.push_back(c);
  }
  return text;
}

// The six arguments as they are at the first instruction of the function.
ShellExecuteCall ReadCall(HANDLE process, const CONTEXT& context) {
  uint64_t arguments[6] = {};
#if defined(_WIN64)
  // Four in registers; the stack holds the return address and 32 bytes of shadow space first.
  arguments[0] = context.Rcx;
  arguments[1] = context.Rdx;
  arguments[2] = context.R8;
  arguments[3] = context.R9;
  uint64_t stack[2] = {};
  ReadProcessMemory(process, reinterpret_cast<const void*>(context.Rsp + 0x28), stack, sizeof stack,
                    nullptr);
  arguments[4] = stack[0];
  arguments[5] = stack[1];
#else
  uint32_t stack[6] = {};  // stdcall: all on the stack, after the return address
  ReadProcessMemory(process, reinterpret_cast<const void*>(context.Esp + 4), stack, sizeof stack,
                    nullptr);
  std::copy(std::begin(stack), std::end(stack), arguments);
#endif
  return ShellExecuteCall{arguments[0],
                          ReadText(process, arguments[1]),
                          ReadText(process, arguments[2]),
                          ReadText(process, arguments[3]),
                          ReadText(process, arguments[4]),
                          static_cast<int32_t>(arguments[5])};
}

uint64_t ReturnAddress(HANDLE process, const CONTEXT& context) {
  uint64_t address = 0;
#if defined(_WIN64)
  ReadProcessMemory(process, reinterpret_cast<const void*>(context.Rsp), &address, 8, nullptr);
#else
  ReadProcessMemory(process, reinterpret_cast<const void*>(context.Esp), &address, 4, nullptr);
#endif
  return address;
}

// Whether a breakpoint exception comes from the int3 at `address`. Wine reports the int3's
// own address; under qemu-user (32-bit code on a kernel that cannot run it) the address
// after it, since the emulator's trap does not say that an int3 raised it.
bool IsAt(const EXCEPTION_RECORD& record, const BYTE* address) {
  return record.ExceptionAddress == address || record.ExceptionAddress == address + 1;
}

void SetInstructionPointer(CONTEXT& context, const BYTE* address) {
#if defined(_WIN64)
  context.Rip = reinterpret_cast<DWORD64>(address);
#else
  context.Eip = reinterpret_cast<DWORD>(address);
#endif
}

}  // namespace

ShellExecuteWatch::ShellExecuteWatch(const std::string& path) {
  // The same shell32 image is mapped into the program, so the offset carries over.
  const HMODULE shell32 = LoadLibraryA("shell32.dll");
  const FARPROC function = shell32 ? GetProcAddress(shell32, "ShellExecuteA") : nullptr;
  if (function != nullptr) {
    functionOffset_ = reinterpret_cast<uintptr_t>(function) - reinterpret_cast<uintptr_t>(shell32);
  }
  path_ = path;
  thread_ = CreateThread(nullptr, 0, DebugThread, this, 0, nullptr);
}

ShellExecuteWatch::~ShellExecuteWatch() {
  if (Started()) program_->Kill();
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
}

// A lock held for one scope.
class Locked {
 public:
  explicit Locked(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~Locked() { ReleaseSRWLockExclusive(&lock_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  SRWLOCK& lock_;
};

template <typename Done>
bool ShellExecuteWatch::WaitUntil(Done done, DWORD timeoutMs) const {
  const DWORD start = GetTickCount();
  while (!done()) {
    const DWORD waited = GetTickCount() - start;
    if (waited >= timeoutMs) return false;
    SleepConditionVariableSRW(&changed_, &lock_, timeoutMs - waited, 0);
  }
  return true;
}

bool ShellExecuteWatch::Started() {
  Locked locked(lock_);
  WaitUntil([this] { return startDone_; }, INFINITE);
  return process_ != nullptr;
}

bool ShellExecuteWatch::Armed() const {
  Locked locked(lock_);
  return armed_;
}

std::vector<ShellExecuteCall> ShellExecuteWatch::Calls() const {
  Locked locked(lock_);
  return calls_;
}

bool ShellExecuteWatch::WaitForCalls(size_t count, DWORD timeoutMs) {
  Locked locked(lock_);
  WaitUntil([&] { return calls_.size() >= count || ended_; }, timeoutMs);
  return calls_.size() >= count;
}

bool ShellExecuteWatch::WaitForReturns(size_t count, DWORD timeoutMs) {
  Locked locked(lock_);
  WaitUntil([&] { return returns_ >= count || ended_; }, timeoutMs);
  return returns_ >= count;
}

std::optional<DWORD> ShellExecuteWatch::WaitForExit(DWORD timeoutMs) {
  Locked locked(lock_);
  if (!WaitUntil([this] { return ended_; }, timeoutMs) || process_ == nullptr) return std::nullopt;
  return exitCode_;
}

DWORD WINAPI ShellExecuteWatch::DebugThread(void* self) {
  static_cast<ShellExecuteWatch*>(self)->Debug();
  return 0;
}

void ShellExecuteWatch::Debug() {
  // The thread that starts a process under debugging is the one that receives its events.
  auto program = functionOffset_ != 0
                     ? std::make_unique<harness::Process>(path_, harness::StartOptions{{}, {}, DEBUG_ONLY_THIS_PROCESS})
                     : nullptr;
  const bool started = program && program->Started();
  {
    Locked locked(lock_);
    startDone_ = true;
    ended_ = !started;
    if (started) {
      process_ = program->Handle();
      processId_ = program->Id();
      program_ = std::move(program);
    }
  }
  WakeAllConditionVariable(&changed_);
  if (!started) return;

  for (;;) {
    DEBUG_EVENT event{};
    if (!WaitForDebugEvent(&event, kEventPollMs)) continue;
    DWORD continueStatus = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        OnLibraryLoaded(event.u.LoadDll);
        if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT:
        continueStatus = OnException(event);
        break;
      case EXIT_PROCESS_DEBUG_EVENT: {
        {
          Locked locked(lock_);
          exitCode_ = event.u.ExitProcess.dwExitCode;
          ended_ = true;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
        WakeAllConditionVariable(&changed_);
        return;
      }
      default:
        break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continueStatus);
  }
}

void ShellExecuteWatch::OnLibraryLoaded(const LOAD_DLL_DEBUG_INFO& info) {
  if (breakpoint_ != nullptr) return;
  auto* base = static_cast<BYTE*>(info.lpBaseOfDll);
  if (_stricmp(ExportedName(process_, base).c_str(), "shell32.dll") != 0) return;
  breakpoint_ = base + functionOffset_;
  if (!ReadProcessMemory(process_, breakpoint_, &originalByte_, 1, nullptr)) return;
  WriteByte(breakpoint_, kInt3);
  Locked locked(lock_);
  armed_ = true;
}

DWORD ShellExecuteWatch::OnException(const DEBUG_EVENT& event) {
  const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
  const auto stepping =
      std::find(steppingThreads_.begin(), steppingThreads_.end(), event.dwThreadId);
  // The step over the function's first instruction is done. Under qemu-user it comes as a
  // breakpoint after that instruction, with the trap flag still set: clear it here.
  const bool stepped =
      record.ExceptionCode == EXCEPTION_SINGLE_STEP ||
      (record.ExceptionCode == EXCEPTION_BREAKPOINT && !IsAt(record, breakpoint_) &&
       (returnBreakpoint_ == nullptr || !IsAt(record, returnBreakpoint_)));
  if (stepped && stepping != steppingThreads_.end()) {
    steppingThreads_.erase(stepping);
    HANDLE thread = OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, event.dwThreadId);
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    if (GetThreadContext(thread, &context) && (context.EFlags & kTrapFlag)) {
      context.EFlags &= ~kTrapFlag;
      SetThreadContext(thread, &context);
    }
    CloseHandle(thread);
    WriteByte(breakpoint_, kInt3);
    return DBG_CONTINUE;
  }
  if (record.ExceptionCode != EXCEPTION_BREAKPOINT) return DBG_EXCEPTION_NOT_HANDLED;
  if (returnBreakpoint_ != nullptr && IsAt(record, returnBreakpoint_)) {
    // Back in the caller: put its byte back and run it.
    HANDLE thread = OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, event.dwThreadId);
    CONTEXT context{};
    context.ContextFlags = CONTEXT_FULL;
    GetThreadContext(thread, &context);
    WriteByte(returnBreakpoint_, returnOriginalByte_);
    SetInstructionPointer(context, returnBreakpoint_);
    SetThreadContext(thread, &context);
    CloseHandle(thread);
    returnBreakpoint_ = nullptr;
    {
      Locked locked(lock_);
      ++returns_;
    }
    WakeAllConditionVariable(&changed_);
    return DBG_CONTINUE;
  }
  if (breakpoint_ == nullptr || !IsAt(record, breakpoint_)) {
    return DBG_CONTINUE;  // the loader's own breakpoint at start-up
  }

  HANDLE thread = OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, event.dwThreadId);
  CONTEXT context{};
  context.ContextFlags = CONTEXT_FULL;
  GetThreadContext(thread, &context);
  ShellExecuteCall call = ReadCall(process_, context);
  SetReturnBreakpoint(context);

  // Run the real first instruction once, then put the breakpoint back.
  WriteByte(breakpoint_, originalByte_);
  SetInstructionPointer(context, breakpoint_);
  context.EFlags |= kTrapFlag;
  SetThreadContext(thread, &context);
  CloseHandle(thread);
  steppingThreads_.push_back(event.dwThreadId);

  {
    Locked locked(lock_);
    calls_.push_back(std::move(call));
  }
  WakeAllConditionVariable(&changed_);
  return DBG_CONTINUE;
}

void ShellExecuteWatch::SetReturnBreakpoint(const CONTEXT& context) {
  auto* address = reinterpret_cast<BYTE*>(ReturnAddress(process_, context));
  if (address == nullptr || returnBreakpoint_ != nullptr ||
      !ReadProcessMemory(process_, address, &returnOriginalByte_, 1, nullptr)) {
    return;
  }
  returnBreakpoint_ = address;
  WriteByte(returnBreakpoint_, kInt3);
}

void ShellExecuteWatch::WriteByte(BYTE* address, BYTE value) {
  WriteProcessMemory(process_, address, &value, 1, nullptr);
  FlushInstructionCache(process_, address, 1);
}

}  // namespace shell_test
