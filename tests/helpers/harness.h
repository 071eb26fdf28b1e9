// The one harness for everything that drives a built program from outside: starting
// it, finding its windows and the main window's controls by their control IDs,
// pumping this thread's messages while waiting, and closing it again. The tests, the
// benchmark and the demo all start tremblix.exe and the helper programs through here.
#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/form.h"

namespace harness {

inline constexpr double kStartDeadlineMs = 30000;  // a cold Wine process start can be slow
inline constexpr double kExitDeadlineMs = 20000;
inline constexpr double kDeadlineMs = 10000;       // anything else a test waits for
inline constexpr UINT kTextTimeoutMs = 10000;      // a 2 MB text takes a while to cross
inline constexpr char kMainWindowTitle[] = "Corvane-Tremblix";
inline constexpr UINT kClickLParam = 0x018E0069;   // client point (105, 398)

// QueryPerformanceCounter in milliseconds.
double NowMs();

// How the pump hands on a message. By default TranslateMessage and DispatchMessageW;
// tests of the real main window in their own process pass rt::ProcessMessage, so that
// the form's keys are handled as the program's loop handles them.
using Dispatcher = void (*)(const MSG&);
void SetDispatcher(Dispatcher dispatch);
// Dispatches every message queued for this thread.
void Pump();
// Pumps until `done` holds (checked after every message) or the time is up; done().
// Between messages it waits at most `sliceMs` before it asks again.
bool PumpUntil(const std::function<bool()>& done, double timeoutMs = kDeadlineMs, double sliceMs = 5);
void PumpFor(double ms);
// Posts a marker to this thread and pumps until it comes through: by then everything
// posted to this thread before it has been dispatched.
bool PumpPastMarker(double timeoutMs = kDeadlineMs);
// Pumps until a timer of this thread at `periodMs` has ticked twice. A thread's timers
// come in the order they fall due, so by then every other timer of this thread running
// at that period or faster has ticked: what a timer that should have stopped would do
// has had its turn to happen.
bool PumpTimerTicks(double periodMs, double timeoutMs = kDeadlineMs);

// A Unix path from CMake as Wine sees it: the Unix root is drive Z:.
std::string WindowsPath(const std::string& path);
std::string BuiltProgram();          // tremblix.exe
std::string BuiltRecordingTarget();  // tests/helpers/recording_target.exe
// The recording target whose manifest asks to run as administrator.
std::string BuiltElevatedRecordingTarget();
std::string BuiltHungTarget();       // tests/win/reliability/hung_target.exe

// The handle as the program writes it into its handle box: signed decimal.
std::string HandleText(HWND window);
POINT Centre(const RECT& rect);
POINT Centre(HWND window);  // of its window rectangle, in screen coordinates
POINT ScreenPoint(HWND window, POINT client);
// Puts the pointer on a screen point (SetCursorPos) and waits until it is reported there.
void PointAt(POINT at);

// WM_GETTEXT and WM_SETTEXT as another program sends them: any length, with a
// timeout, so a hung window cannot hang the test. Text() is "(no answer)" then.
std::string Text(HWND window);
std::wstring WideText(HWND window);
bool SetText(HWND window, const std::string& text);

// The system code page another process runs under: the code page of the table its
// PEB points to (AnsiCodePageData); 0 when it cannot be read. Under Wine a program
// takes the code page of the locale on Wine's command line, and one started by
// CreateProcess that of its parent: a test chooses the program's code page by the
// locale it runs under itself, and this shows that the program has it.
UINT AnsiCodePageOf(HANDLE process);

// Visible top-level windows of a process.
std::vector<HWND> VisibleWindowsOf(DWORD processId);
// Its visible top-level window of that class and title (either may be null: any),
// waited for until the deadline or the end of the process; null when none came.
HWND WaitForWindow(DWORD processId, HANDLE process, const wchar_t* className,
                   const wchar_t* title, double timeoutMs = kStartDeadlineMs, double sliceMs = 5);
HWND WaitForMainWindow(DWORD processId, HANDLE process, double timeoutMs = kStartDeadlineMs);
// A control of tremblix.exe's main window by its control ID, as any program finds it.
HWND ControlOf(HWND mainWindow, rt::ControlRef control);

struct StartOptions {
  std::string arguments = {};  // after the quoted program path
  std::string folder = {};     // current directory; empty: this process's
  DWORD flags = 0;         // creation flags
  HANDLE output = nullptr; // inheritable handle for stdout and stderr
};

// A started program, ended by its owner: a process still running when this goes is
// sent WM_CLOSE at its windows, and terminated if it does not end in time.
class Process {
 public:
  explicit Process(const std::string& program, const StartOptions& options = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return info_.hProcess != nullptr; }
  // For a failure's message: CreateProcess's error, or how the process stands now.
  std::string State() const;
  DWORD Id() const { return info_.dwProcessId; }
  DWORD ThreadId() const { return info_.dwThreadId; }
  HANDLE Handle() const { return info_.hProcess; }
  const std::string& Program() const { return program_; }
  double CreatedAtMs() const { return createdAtMs_; }  // just before CreateProcess
  bool Running() const;
  // The exit code once it has ended, nothing at the deadline.
  std::optional<DWORD> WaitForExit(double timeoutMs = kExitDeadlineMs) const;
  // WM_CLOSE to `window` (WM_QUIT to its first thread if null), then WaitForExit.
  std::optional<DWORD> Close(HWND window, double timeoutMs = kExitDeadlineMs);
  void Kill();

 private:
  std::string program_;
  PROCESS_INFORMATION info_{};
  DWORD startError_ = 0;
  double createdAtMs_ = 0;
};

// tremblix.exe started and up: its main window visible and its crosshair what the
// pointer finds at the crosshair's centre, so a drag can begin. Started() tells.
class Tremblix {
 public:
  explicit Tremblix(const std::string& program = BuiltProgram(), const StartOptions& options = {});
  Tremblix(const Tremblix&) = delete;
  Tremblix& operator=(const Tremblix&) = delete;

  bool Started() const { return ready_; }
  Process& Proc() { return process_; }
  DWORD Id() const { return process_.Id(); }
  HANDLE Handle() const { return process_.Handle(); }
  bool Running() const { return process_.Running(); }
  HWND MainWindow() const { return main_; }
  HWND Control(rt::ControlRef control) const { return ControlOf(main_, control); }
  // Where the pointer, the focus and the capture are in its GUI thread.
  GUITHREADINFO Gui() const;
  // Where the pointer is and what lies under it, the foreground window, where the
  // capture is, and whether the program answers: for a gesture that went astray.
  std::string Situation() const;

  // Gestures with the real pointer. A drag: the left button pressed on the crosshair
  // and the pointer moved to `to` with it held, then released there.
  void DragTo(POINT to);
  void ReleaseButton();
  // True once the handle box names `window` (pumping this thread meanwhile).
  bool WaitForPick(HWND window, double timeoutMs = kDeadlineMs) const;
  // A real click on one of its controls: pressed at its centre, and released once the
  // control took the press. ClickStartStop clicks the Start/Stop button.
  void Click(HWND control);
  void ClickStartStop();
  // A quick click on a control, as a user gives it: pressed and released at its centre at
  // once, before the program has even read the press.
  void QuickClick(HWND control);
  // Makes the program read the pointer's moves it has not read yet, then puts the
  // pointer on `at` again if they moved it.
  void SettlePointer(POINT at) const;
  // WM_CLOSE, then the exit code; nothing if it did not end in time.
  std::optional<DWORD> Close() { return process_.Close(main_); }

 private:
  void Report(const char* what) const;

  Process process_;
  HWND main_ = nullptr;
  bool ready_ = false;
  std::optional<POINT> dropAt_;  // where the drag in progress was aimed
};

}  // namespace harness
