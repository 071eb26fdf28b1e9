// Runs the built program (or a renamed copy of it) as a separate process and
// finds its main window.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace shell_test {

inline constexpr char kMainWindowTitle[] = "Corvane-Tremblix";
inline constexpr DWORD kStartDeadlineMs = 30000;  // a cold Wine process start can be slow
inline constexpr DWORD kExitDeadlineMs = 20000;
inline constexpr DWORD kPollPeriodMs = 10;

// A Unix path from CMake becomes a Z: path, as Wine maps the Unix root there.
std::string WindowsPath(const std::string& path);

// The built tremblix.exe.
std::string BuiltProgram();

// A copy of the built program under another file name, in a fresh folder of its
// own; both go when the copy does.
class ProgramCopy {
 public:
  explicit ProgramCopy(const std::string& fileName);
  ~ProgramCopy();
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  bool Made() const { return made_; }
  const std::string& Path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
  bool made_ = false;
};

// Visible top-level windows that belong to the process.
std::vector<HWND> VisibleWindowsOf(DWORD processId);

// The process's visible top-level window with the main window's title, waited for
// until the deadline or the end of the process; null when none came.
HWND WaitForMainWindow(DWORD processId, HANDLE process);

// Sends WM_CLOSE to the window and waits for the process to end; its exit code,
// or nothing when it did not end in time.
std::optional<DWORD> CloseAndWait(HWND mainWindow, HANDLE process);

// The program started as an ordinary process; ended by force if a test leaves it running.
class Program {
 public:
  explicit Program(const std::string& path);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return process_.hProcess != nullptr; }
  DWORD Id() const { return process_.dwProcessId; }
  HANDLE Process() const { return process_.hProcess; }
  HWND MainWindow();  // waits for it the first time
  std::optional<DWORD> Close();

 private:
  PROCESS_INFORMATION process_{};
  HWND mainWindow_ = nullptr;
};

}  // namespace shell_test
