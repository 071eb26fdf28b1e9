#include "tests/helpers/harness.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "form/main_window.h"
#include "runtime/form_internal.h"
#include "tests/helpers/dpi.h"
#include "tests/helpers/user_input.h"

namespace harness {
namespace {

// Every program that drives tremblix.exe through here works in physical pixels, from
// its start: the windows it places and the pixels it reads are where the display has them.
const bool physicalPixels = (UsePhysicalPixels(), true);

constexpr DWORD kGracefulExitMs = 5000;  // before a left-over process is terminated

void DispatchPlainly(const MSG& msg) {
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

Dispatcher dispatcher = DispatchPlainly;

struct WindowSearch {
  DWORD processId;
  const wchar_t* className;
  const wchar_t* title;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectVisible(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  wchar_t text[256] = {};
  if (search->className &&
      (!GetClassNameW(window, text, 256) || wcscmp(text, search->className) != 0))
    return TRUE;
  if (search->title && (GetWindowTextW(window, text, 256), wcscmp(text, search->title) != 0))
    return TRUE;
  search->found.push_back(window);
  return TRUE;
}

std::vector<HWND> FindWindows(DWORD processId, const wchar_t* className, const wchar_t* title) {
  WindowSearch search{processId, className, title, {}};
  EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring Wide(const char* ascii) { return std::wstring(ascii, ascii + strlen(ascii)); }

}  // namespace

double NowMs() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / frequency;
}

void SetDispatcher(Dispatcher dispatch) { dispatcher = dispatch ? dispatch : DispatchPlainly; }

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) dispatcher(msg);
}

bool PumpUntil(const std::function<bool()>& done, double timeoutMs, double sliceMs) {
  const double deadline = NowMs() + timeoutMs;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      dispatcher(msg);
      if (done()) return true;
    }
    if (done()) return true;
    const double left = deadline - NowMs();
    if (left <= 0) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min(sliceMs, left + 1)),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

void PumpFor(double ms) {
  PumpUntil([] { return false; }, ms);
}

namespace {

constexpr wchar_t kClockClass[] = L"TremblixHarnessClock";
constexpr UINT kMarkerMessage = WM_APP + 0x4D4B;
constexpr UINT_PTR kClockTimer = 1;

struct ClockCounts {
  int markers = 0;
  int ticks = 0;
};

LRESULT CALLBACK ClockProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* counts = reinterpret_cast<ClockCounts*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (counts != nullptr && message == kMarkerMessage) ++counts->markers;
  if (counts != nullptr && message == WM_TIMER && wParam == kClockTimer) ++counts->ticks;
  return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window of this thread that counts its markers and timer ticks; a
// window, not a thread message, so that every test's dispatcher hands them on.
class Clock {
 public:
  Clock() {
    static const bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = ClockProcedure;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = kClockClass;
      return RegisterClassW(&wc) != 0;
    }();
    if (!registered) return;
    window_ = CreateWindowExW(0, kClockClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&counts_));
  }
  ~Clock() {
    if (window_) DestroyWindow(window_);
  }
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  HWND Window() const { return window_; }
  const ClockCounts& Counts() const { return counts_; }

 private:
  HWND window_ = nullptr;
  ClockCounts counts_;
};

}  // namespace

bool PumpPastMarker(double timeoutMs) {
  const Clock clock;
  if (!clock.Window() || !PostMessageW(clock.Window(), kMarkerMessage, 0, 0)) return false;
  return PumpUntil([&] { return clock.Counts().markers > 0; }, timeoutMs);
}

bool PumpTimerTicks(double periodMs, double timeoutMs) {
  const Clock clock;
  if (!clock.Window() || !SetTimer(clock.Window(), kClockTimer, static_cast<UINT>(periodMs), nullptr))
    return false;
  // The first tick may fall due together with another timer's; the second is a whole
  // period later than any other timer at this period or faster is due.
  const bool ticked = PumpUntil([&] { return clock.Counts().ticks >= 2; }, timeoutMs);
  KillTimer(clock.Window(), kClockTimer);
  return ticked;
}

std::string WindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

std::string HandleText(HWND window) {
  return std::to_string(static_cast<int32_t>(reinterpret_cast<intptr_t>(window)));
}

POINT Centre(const RECT& rect) {
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

POINT Centre(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return Centre(rect);
}

POINT ScreenPoint(HWND window, POINT client) {
  ClientToScreen(window, &client);
  return client;
}

void PointAt(POINT at) {
  SetCursorPos(at.x, at.y);
  PumpUntil([&] {
    POINT now{};
    GetCursorPos(&now);
    return now.x == at.x && now.y == at.y;
  }, 2000);
}

std::string Text(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kTextTimeoutMs, &length))
    return "(no answer)";
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_NORMAL, kTextTimeoutMs, &copied);
  text.resize(std::min<std::size_t>(copied, length));
  return text;
}

std::wstring WideText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kTextTimeoutMs, &length))
    return L"(no answer)";
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_NORMAL, kTextTimeoutMs, &copied);
  text.resize(std::min<std::size_t>(copied, length));
  return text;
}

bool SetText(HWND window, const std::string& text) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                             SMTO_NORMAL, kTextTimeoutMs, &result) != 0 &&
         result != 0;
}

UINT AnsiCodePageOf(HANDLE process) {
  using QueryFn = LONG(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  // PROCESS_BASIC_INFORMATION: the PEB's address is its second field.
  ULONG_PTR basic[6] = {};
  constexpr ULONG kProcessBasicInformation = 0;
  if (!query || query(process, kProcessBasicInformation, basic, sizeof basic, nullptr) != 0) return 0;
  // PEB.AnsiCodePageData; the table begins with its header size, then its code page.
  constexpr std::size_t kAnsiTableOffset = sizeof(void*) == 8 ? 0xA0 : 0x58;
  void* table = nullptr;
  USHORT header[2] = {};
  if (!ReadProcessMemory(process, reinterpret_cast<const char*>(basic[1]) + kAnsiTableOffset, &table,
                         sizeof table, nullptr) ||
      !table || !ReadProcessMemory(process, table, header, sizeof header, nullptr))
    return 0;
  return header[1];
}

std::vector<HWND> VisibleWindowsOf(DWORD processId) { return FindWindows(processId, nullptr, nullptr); }

HWND WaitForWindow(DWORD processId, HANDLE process, const wchar_t* className, const wchar_t* title,
                   double timeoutMs, double sliceMs) {
  HWND found = nullptr;
  PumpUntil([&] {
    const std::vector<HWND> windows = FindWindows(processId, className, title);
    if (!windows.empty()) found = windows.front();
    return found != nullptr || WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  }, timeoutMs, sliceMs);
  return found;
}

HWND WaitForMainWindow(DWORD processId, HANDLE process, double timeoutMs) {
  static const std::wstring title = Wide(kMainWindowTitle);
  return WaitForWindow(processId, process, nullptr, title.c_str(), timeoutMs);
}

HWND ControlOf(HWND mainWindow, rt::ControlRef control) {
  return mainWindow ? GetDlgItem(mainWindow, control.index + rt::kFirstControlId) : nullptr;
}

Process::Process(const std::string& program, const StartOptions& options) : program_(program) {
  std::string command = "\"" + program + "\"";
  if (!options.arguments.empty()) command += " " + options.arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (options.output) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = options.output;
    startup.hStdError = options.output;
  }
  createdAtMs_ = NowMs();
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, options.output != nullptr,
                      options.flags, nullptr, options.folder.empty() ? nullptr : options.folder.c_str(),
                      &startup, &info_)) {
    startError_ = GetLastError();
    info_ = {};
  }
}

std::string Process::State() const {
  if (!Started()) return "CreateProcess failed with error " + std::to_string(startError_);
  DWORD code = 0;
  if (!GetExitCodeProcess(info_.hProcess, &code) || code == STILL_ACTIVE) return "running";
  return "ended with exit code " + std::to_string(code);
}

Process::~Process() {
  if (!Started()) return;
  if (Running()) {
    const std::vector<HWND> windows = VisibleWindowsOf(Id());
    for (HWND window : windows) PostMessageA(window, WM_CLOSE, 0, 0);
    if (windows.empty()) PostThreadMessageA(info_.dwThreadId, WM_QUIT, 0, 0);
    if (!WaitForExit(kGracefulExitMs)) Kill();
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

bool Process::Running() const {
  return Started() && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Process::WaitForExit(double timeoutMs) const {
  if (!Started() || WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

std::optional<DWORD> Process::Close(HWND window, double timeoutMs) {
  if (Running()) {
    if (window)
      PostMessageA(window, WM_CLOSE, 0, 0);
    else
      PostThreadMessageA(info_.dwThreadId, WM_QUIT, 0, 0);
  }
  return WaitForExit(timeoutMs);
}

void Process::Kill() {
  if (!Running()) return;
  TerminateProcess(info_.hProcess, 1);
  WaitForSingleObject(info_.hProcess, static_cast<DWORD>(kExitDeadlineMs));
}

Tremblix::Tremblix(const std::string& program, const StartOptions& options) : process_(program, options) {
  if (!process_.Started()) {
    Report("did not start");
    return;
  }
  main_ = WaitForMainWindow(process_.Id(), process_.Handle());
  const HWND crosshair = ControlOf(main_, form::kCrosshair);
  if (!crosshair) {
    Report(main_ ? "showed no crosshair" : "showed no main window");
    return;
  }
  // Up for the pointer: the crosshair is what a press at its centre would reach.
  const POINT centre = Centre(crosshair);
  ready_ = PumpUntil([&] { return WindowFromPoint(centre) == crosshair; }, kStartDeadlineMs);
  if (!ready_) Report("never had its crosshair within the pointer's reach");
}

// Why a start failed, on the test's own output, for every test that starts the program.
void Tremblix::Report(const char* what) const {
  std::fprintf(stderr, "harness: %s %s after %.0f ms; %s\n", process_.Program().c_str(), what,
               NowMs() - process_.CreatedAtMs(), process_.State().c_str());
}

std::string Tremblix::Situation() const {
  POINT at{};
  GetCursorPos(&at);
  const HWND crosshair = Control(form::kCrosshair);
  const POINT centre = Centre(crosshair);
  const GUITHREADINFO gui = Gui();
  GUITHREADINFO foreground{};
  foreground.cbSize = sizeof foreground;
  GetGUIThreadInfo(0, &foreground);
  DWORD_PTR answer = 0;
  const bool answers = SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer) != 0;
  char text[512];
  std::snprintf(text, sizeof text,
                "pointer at (%ld, %ld) over %s, crosshair %s centred at (%ld, %ld); foreground %s "
                "with capture %s; the program's active window %s, capture %s, focus %s; "
                "left button %s; the program %s",
                at.x, at.y, HandleText(WindowFromPoint(at)).c_str(), HandleText(crosshair).c_str(),
                centre.x, centre.y, HandleText(GetForegroundWindow()).c_str(),
                HandleText(foreground.hwndCapture).c_str(), HandleText(gui.hwndActive).c_str(),
                HandleText(gui.hwndCapture).c_str(), HandleText(gui.hwndFocus).c_str(),
                (GetAsyncKeyState(VK_LBUTTON) & 0x8000) ? "down" : "up",
                answers ? "answers messages" : "does not answer within 2 s");
  return text;
}

GUITHREADINFO Tremblix::Gui() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info);
  return info;
}

// The program's thread turns the X events it has not read yet into pointer positions
// when it next pumps; one of them, older than the last move (its window just shown, or
// the pointer's path over its window in a drag), would put the pointer back where it
// was. So the program answers a message first, and the pointer is put on `at` again if
// it moved, before a press or a release.
void Tremblix::SettlePointer(POINT at) const {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(kDeadlineMs), &answer);
  PointAt(at);
}

void Tremblix::DragTo(POINT to) {
  const HWND crosshair = Control(form::kCrosshair);
  const POINT centre = Centre(crosshair);
  user_input::MoveTo(centre);
  SettlePointer(centre);
  user_input::LeftButton(true);
  // The press handled before the pointer leaves: on a busy machine the program may not
  // have run yet, and a test would wait for a pick against a drag still to begin. The
  // crosshair takes the capture in its press handler.
  if (!PumpUntil([&] { return Gui().hwndCapture == crosshair; }, kDeadlineMs))
    std::fprintf(stderr, "harness: the press on the crosshair was not taken; %s\n", Situation().c_str());
  user_input::MoveTo(to);
  dropAt_ = to;
}

void Tremblix::ReleaseButton() {
  // Released where the drag was aimed: a poll tick between the pick and the release
  // must not find the pointer put back on its path.
  if (dropAt_) SettlePointer(*dropAt_);
  dropAt_.reset();
  user_input::LeftButton(false);
}

bool Tremblix::WaitForPick(HWND window, double timeoutMs) const {
  const std::string wanted = HandleText(window);
  const HWND handleBox = Control(form::kHandleBox);
  return PumpUntil([&] { return Text(handleBox) == wanted; }, timeoutMs);
}

void Tremblix::Click(HWND control) {
  const POINT centre = Centre(control);
  user_input::MoveTo(centre);
  SettlePointer(centre);
  user_input::LeftButton(true);
  // Released once the control holds the press, as a user lets go once a button looks
  // pushed: a push button and an edit box take the capture in their press handlers, and
  // a button clicks on the release that comes back to it.
  if (!PumpUntil([&] { return Gui().hwndCapture == control; }, kDeadlineMs))
    std::fprintf(stderr, "harness: the press on %s was not taken; %s\n", HandleText(control).c_str(),
                 Situation().c_str());
  user_input::LeftButton(false);
}

void Tremblix::ClickStartStop() { Click(Control(form::kStartStopButton)); }

void Tremblix::QuickClick(HWND control) {
  const POINT centre = Centre(control);
  user_input::MoveTo(centre);
  SettlePointer(centre);
  user_input::LeftClick();
}

}  // namespace harness
