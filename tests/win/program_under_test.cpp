#include "tests/win/program_under_test.h"

#include <cstdio>

namespace shell_test {
namespace {

struct WindowSearch {
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectVisible(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->processId && IsWindowVisible(window)) search->found.push_back(window);
  return TRUE;
}

std::string TitleOf(HWND window) {
  char title[256] = {};
  GetWindowTextA(window, title, sizeof title);
  return title;
}

}  // namespace

std::string WindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

std::string BuiltProgram() { return WindowsPath(TREMBLIX_EXE); }

ProgramCopy::ProgramCopy(const std::string& fileName) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  static int serial = 0;
  char folder[MAX_PATH];
  std::snprintf(folder, sizeof folder, "%sshell-test-%lu-%d", temp, GetCurrentProcessId(),
                ++serial);
  if (!CreateDirectoryA(folder, nullptr)) return;
  folder_ = folder;
  path_ = folder_ + "\\" + fileName;
  made_ = CopyFileA(BuiltProgram().c_str(), path_.c_str(), TRUE) != FALSE;
}

ProgramCopy::~ProgramCopy() {
  if (made_) DeleteFileA(path_.c_str());
  if (!folder_.empty()) RemoveDirectoryA(folder_.c_str());
}

std::vector<HWND> VisibleWindowsOf(DWORD processId) {
  WindowSearch search{processId, {}};
  EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForMainWindow(DWORD processId, HANDLE process) {
  for (DWORD waited = 0; waited < kStartDeadlineMs; waited += kPollPeriodMs) {
    for (HWND window : VisibleWindowsOf(processId)) {
      if (TitleOf(window) == kMainWindowTitle) return window;
    }
    if (WaitForSingleObject(process, kPollPeriodMs) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

std::optional<DWORD> CloseAndWait(HWND mainWindow, HANDLE process) {
  PostMessageA(mainWindow, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process, kExitDeadlineMs) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  return code;
}

Program::Program(const std::string& path) {
  std::string command = "\"" + path + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process_)) {
    process_ = {};
  }
}

Program::~Program() {
  if (process_.hProcess == nullptr) return;
  if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, kExitDeadlineMs);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

HWND Program::MainWindow() {
  if (mainWindow_ == nullptr && Started()) mainWindow_ = WaitForMainWindow(Id(), Process());
  return mainWindow_;
}

std::optional<DWORD> Program::Close() {
  if (MainWindow() == nullptr) return std::nullopt;
  return CloseAndWait(mainWindow_, process_.hProcess);
}

}  // namespace shell_test
