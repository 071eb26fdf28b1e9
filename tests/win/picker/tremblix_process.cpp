#include "tremblix_process.h"

#include <vector>

#include "screen.h"

namespace picker_test {

namespace {

constexpr char kMainWindowTitle[] = "Corvane-Tremblix";
constexpr int kStartDeadlineMs = 30000;  // a cold Wine process start can be slow
constexpr DWORD kExitDeadlineMs = 15000;
constexpr UINT kTextTimeoutMs = 5000;

// Client-area places of the controls in the form.
constexpr POINT kCrosshairAt = {5, 5};
constexpr POINT kTitleLabelAt = {8, 56};
constexpr POINT kHandleBoxAt = {158, 85};

// CMake gives a Unix path; Wine maps the Unix root to Z:.
std::string WindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') path.insert(0, "Z:");
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

struct Search {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char title[64] = {};
  GetWindowTextA(window, title, sizeof title);
  if (owner == search->processId && IsWindowVisible(window) &&
      std::string(title) == kMainWindowTitle) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM data) {
  reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
  return TRUE;
}

HWND ChildAt(HWND parent, POINT at) {
  std::vector<HWND> children;
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
  for (HWND child : children) {
    RECT rect = WindowRect(child);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    if (rect.left == at.x && rect.top == at.y) return child;
  }
  return nullptr;
}

}  // namespace

TremblixProcess::TremblixProcess() {
  std::string command = WindowsPath(TREMBLIX_EXE);
  command.insert(command.begin(), '"');
  command.push_back('"');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process_)) {
    ADD_FAILURE() << "cannot start " << command << ": error " << GetLastError();
    return;
  }
  Search search{process_.dwProcessId, nullptr};
  WaitUntil([&] {
    EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  }, kStartDeadlineMs);
  main_ = search.found;
  if (!main_) {
    ADD_FAILURE() << "no main window came up";
    return;
  }
  crosshair_ = ChildAt(main_, kCrosshairAt);
  titleLabel_ = ChildAt(main_, kTitleLabelAt);
  handleBox_ = ChildAt(main_, kHandleBoxAt);
  EXPECT_NE(crosshair_, nullptr);
  EXPECT_NE(titleLabel_, nullptr);
  EXPECT_NE(handleBox_, nullptr);
  // Up on the display: the arrow picture shows in the crosshair.
  const RECT picture = Inflated(WindowRect(crosshair_), -3);
  EXPECT_TRUE(WaitUntil([&] { return ShowsArrowPicture(Capture(picture)); },
                        kStartDeadlineMs))
      << "the main window is not on the display";
}

TremblixProcess::~TremblixProcess() {
  if (!process_.hProcess) return;
  if (main_) PostMessageA(main_, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process_.hProcess, kExitDeadlineMs) != WAIT_OBJECT_0)
    TerminateProcess(process_.hProcess, 1);
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

std::string TextOf(HWND window) {
  DWORD_PTR length = 0;
  SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kTextTimeoutMs, &length);
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, kTextTimeoutMs, &copied);
  text.resize(copied);
  return text;
}

}  // namespace picker_test
