// The program as a process: start-up in its own folder, exit codes, and the fatal
// error box as another process sees it. Runs the built tremblix.exe and its test
// build, tremblix_probe.exe (the same program plus test-only failures).
#include <windows.h>
#include <winternl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/gbk_text.h"

namespace {

constexpr DWORD kStartDeadlineMs = 30000;  // a cold Wine process can be slow to start
constexpr DWORD kPollMs = 10;

std::wstring WindowsPath(const char* unixPath) {
  std::wstring path = L"Z:";
  for (const char* p = unixPath; *p; ++p) path += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
  return path;
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

class Process {
 public:
  Process(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                   folder.c_str(), &startup, &info_);
  }
  ~Process() {
    if (!info_.hProcess) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 99);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  bool Started() const { return info_.hProcess != nullptr; }
  DWORD Id() const { return info_.dwProcessId; }
  HANDLE Handle() const { return info_.hProcess; }

  std::optional<DWORD> ExitCode(DWORD deadlineMs = kStartDeadlineMs) const {
    if (WaitForSingleObject(info_.hProcess, deadlineMs) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

  // A visible top-level window of this process with that class (and title, if given).
  HWND Window(const wchar_t* className, const wchar_t* title) const {
    struct Search {
      DWORD process;
      const wchar_t* className;
      const wchar_t* title;
      HWND found;
    } search{info_.dwProcessId, className, title, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
          auto& s = *reinterpret_cast<Search*>(param);
          DWORD owner = 0;
          GetWindowThreadProcessId(hwnd, &owner);
          wchar_t name[64] = {}, text[64] = {};
          GetClassNameW(hwnd, name, 64);
          GetWindowTextW(hwnd, text, 64);
          if (owner == s.process && IsWindowVisible(hwnd) && wcscmp(name, s.className) == 0 &&
              (!s.title || wcscmp(text, s.title) == 0)) {
            s.found = hwnd;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  HWND WaitForWindow(const wchar_t* className, const wchar_t* title) const {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kStartDeadlineMs) {
      if (HWND hwnd = Window(className, title)) return hwnd;
      if (WaitForSingleObject(info_.hProcess, kPollMs) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }

 private:
  PROCESS_INFORMATION info_ = {};
};

const std::wstring kProgram = WindowsPath(TREMBLIX_EXE);
const std::wstring kProbe = WindowsPath(TREMBLIX_PROBE_EXE);
constexpr wchar_t kFormClass[] = L"TremblixForm";
constexpr wchar_t kDialogClass[] = L"#32770";

// The current directory of another process, from its process parameters.
std::wstring CurrentDirectoryOf(HANDLE process) {
  using QueryFn = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION basic = {};
  if (!query || query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0)
    return L"?";
  PEB peb = {};
  if (!ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, nullptr)) return L"?";
  // CurrentDirectory.DosPath follows the lengths, flags, console and the three std handles.
  constexpr size_t kDosPathOffset = sizeof(void*) == 8 ? 0x38 : 0x24;
  UNICODE_STRING dosPath = {};
  if (!ReadProcessMemory(process, reinterpret_cast<const char*>(peb.ProcessParameters) + kDosPathOffset,
                         &dosPath, sizeof dosPath, nullptr))
    return L"?";
  std::wstring path(dosPath.Length / sizeof(wchar_t), L'\0');
  ReadProcessMemory(process, dosPath.Buffer, path.data(), dosPath.Length, nullptr);
  if (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

TEST(RuntimeProcess, StartedElsewhereRunsInItsOwnFolderAndClosesWithExitCodeZero) {
  const std::filesystem::path elsewhere = std::filesystem::temp_directory_path() / "tremblix-elsewhere";
  std::filesystem::create_directories(elsewhere);
  Process program(kProgram, L"", elsewhere.wstring());
  ASSERT_TRUE(program.Started());
  HWND window = program.WaitForWindow(kFormClass, L"Corvane-Tremblix");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(_wcsicmp(CurrentDirectoryOf(program.Handle()).c_str(), FolderOf(kProgram).c_str()), 0)
      << CurrentDirectoryOf(program.Handle()).c_str();
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(), std::optional<DWORD>(0));
  std::filesystem::remove(elsewhere);
}

std::wstring StaticText(HWND dialog) {
  std::wstring longest;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    if (_wcsicmp(name, L"Static") != 0) continue;
    wchar_t text[1024] = {};
    GetWindowTextW(child, text, 1024);
    if (wcslen(text) > longest.size()) longest = text;
  }
  return longest;
}

struct FatalCase {
  const wchar_t* mode;
  const char* text;  // GBK, as the runtime builds it
};

void PrintTo(const FatalCase& c, std::ostream* out) {
  for (const wchar_t* p = c.mode; *p; ++p) *out << static_cast<char>(*p);
}

class RuntimeFatalErrorBox : public ::testing::TestWithParam<FatalCase> {};

TEST_P(RuntimeFatalErrorBox, ShowsTheTextThenEndsWithExitCodeMinusOne) {
  const FatalCase& c = GetParam();
  Process probe(kProbe, c.mode, FolderOf(kProbe));
  ASSERT_TRUE(probe.Started());
  HWND box = probe.WaitForWindow(kDialogClass, rt::WideFromGbk("错误").c_str());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
  EXPECT_EQ(StaticText(box), rt::WideFromGbk(c.text));
  HWND ok = GetDlgItem(box, IDOK);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(probe.ExitCode(200), std::nullopt) << "the process waits for the box";
  SendMessageW(ok, BM_CLICK, 0, 0);
  EXPECT_EQ(probe.ExitCode(), std::optional<DWORD>(0xFFFFFFFF));
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, RuntimeFatalErrorBox,
    ::testing::Values(
        FatalCase{L"fatal-empty", "运行时出错!\r\n\r\n"},
        FatalCase{L"fatal-stack",
                  "运行时出错!\r\n\r\n错误代码：6\r\n\r\n错误信息：调用DLL命令后发现堆栈错误\r\n"},
        FatalCase{L"missing-function",
                  "运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件中的输出命令“TremblixNoSuchFunction”\r\n"},
        FatalCase{L"out-of-memory", "运行时出错!\r\n\r\n错误信息：分配 1125899906842624 字节内存失败!\r\n"},
        // A main window that cannot be created is reported, not an exit 0 with nothing shown.
        FatalCase{L"no-window", "运行时出错!\r\n\r\n错误信息：创建窗口“Corvane-Tremblix”失败!\r\n"},
        // An exception a handler throws ends at the window procedure's boundary.
        FatalCase{L"throw-in-tick", "运行时出错!\r\n\r\n错误信息：未处理的异常：tick failed\r\n"},
        FatalCase{L"library-throw-in-tick", "运行时出错!\r\n\r\n错误信息：未处理的异常：stoi\r\n"},
        // A fault in a 10 ms tick: no tick runs behind the box, so the first one's box
        // stays and the process waits for it.
        FatalCase{L"fault-in-tick", "运行时出错!\r\n\r\n错误信息：1\r\n"}),
    [](const auto& info) {
      std::string name;
      for (const wchar_t* p = info.param.mode; *p; ++p) name += *p == L'-' ? '_' : static_cast<char>(*p);
      return name;
    });

}  // namespace
