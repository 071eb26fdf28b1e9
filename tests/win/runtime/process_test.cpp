// The program as a process: start-up in its own folder, exit codes, and the fatal
// error box as another process sees it. Runs the built tremblix.exe and its test
// build, tremblix_probe.exe (the same program plus test-only failures).
#include <windows.h>
#include <winternl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/gbk_text.h"
#include "tests/helpers/harness.h"

namespace {

constexpr DWORD kPollMs = 10;

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('\\')); }

// A program started in a folder of the test's choosing, through the harness.
class Process : public harness::Process {
 public:
  Process(const std::string& exe, const std::string& arguments, const std::string& folder)
      : harness::Process(exe, {arguments, folder}) {}
  std::optional<DWORD> ExitCode(DWORD deadlineMs = static_cast<DWORD>(harness::kStartDeadlineMs)) const {
    return WaitForExit(deadlineMs);
  }
  // A visible top-level window of this process with that class (and title, if given).
  HWND Window(const wchar_t* className, const wchar_t* title) const {
    return harness::WaitForWindow(Id(), Handle(), className, title, 0);
  }
  HWND WaitForWindow(const wchar_t* className, const wchar_t* title) const {
    return harness::WaitForWindow(Id(), Handle(), className, title);
  }
};

const std::string kProgram = harness::BuiltProgram();
const std::string kProbe = harness::WindowsPath(TREMBLIX_PROBE_EXE);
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
  Process program(kProgram, "", elsewhere.string());
  ASSERT_TRUE(program.Started());
  HWND window = program.WaitForWindow(kFormClass, L"Corvane-Tremblix");
  ASSERT_NE(window, nullptr);
  const std::wstring folder = rt::WideFromGbk(FolderOf(kProgram));
  EXPECT_EQ(_wcsicmp(CurrentDirectoryOf(program.Handle()).c_str(), folder.c_str()), 0)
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
  const char* mode;
  const char* text;  // GBK, as the runtime builds it
};

void PrintTo(const FatalCase& c, std::ostream* out) { *out << c.mode; }

// The probe asks for more than its address space holds: 2^50 bytes, or 3 GiB in 32 bits.
#ifdef _WIN64
constexpr char kOutOfMemoryText[] = "运行时出错!\r\n\r\n错误信息：分配 1125899906842624 字节内存失败!\r\n";
#else
constexpr char kOutOfMemoryText[] = "运行时出错!\r\n\r\n错误信息：分配 3221225472 字节内存失败!\r\n";
#endif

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
        FatalCase{"fatal-empty", "运行时出错!\r\n\r\n"},
        FatalCase{"fatal-stack",
                  "运行时出错!\r\n\r\n错误代码：6\r\n\r\n错误信息：调用DLL命令后发现堆栈错误\r\n"},
        FatalCase{"missing-function",
                  "运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件中的输出命令“TremblixNoSuchFunction”\r\n"},
        FatalCase{"out-of-memory", kOutOfMemoryText},
        // A main window that cannot be created is reported, not an exit 0 with nothing shown.
        FatalCase{"no-window", "运行时出错!\r\n\r\n错误信息：创建窗口“Corvane-Tremblix”失败!\r\n"},
        // An exception a handler throws ends at the window procedure's boundary.
        FatalCase{"throw-in-tick", "运行时出错!\r\n\r\n错误信息：未处理的异常：tick failed\r\n"},
        FatalCase{"library-throw-in-tick", "运行时出错!\r\n\r\n错误信息：未处理的异常：stoi\r\n"},
        // A fault in a 10 ms tick: no tick runs behind the box, so the first one's box
        // stays and the process waits for it.
        FatalCase{"fault-in-tick", "运行时出错!\r\n\r\n错误信息：1\r\n"}),
    [](const auto& info) {
      std::string name = info.param.mode;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

}  // namespace
