// A top-level window that records every mouse message it receives.
// Usage: recording_target TITLE [LEFT TOP WIDTH HEIGHT]
// The record is readable by other processes as the shared memory named
// recording::MappingName(TITLE) while the window exists; when the window is
// closed (or Ctrl+C is pressed) the whole record is printed to stdout.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/helpers/dpi.h"
#include "tests/helpers/recording.h"

namespace {

struct State {
  recording::Record* shared = nullptr;
  std::vector<recording::Entry> all;  // the whole history, for the printout
  HWND window = nullptr;
};
State g_state;

const char* MessageName(uint32_t message) {
  switch (message) {
    case WM_MOUSEMOVE: return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP: return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK: return "WM_LBUTTONDBLCLK";
    case WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP: return "WM_RBUTTONUP";
    case WM_RBUTTONDBLCLK: return "WM_RBUTTONDBLCLK";
    case WM_MBUTTONDOWN: return "WM_MBUTTONDOWN";
    case WM_MBUTTONUP: return "WM_MBUTTONUP";
    case WM_MBUTTONDBLCLK: return "WM_MBUTTONDBLCLK";
    case WM_MOUSEWHEEL: return "WM_MOUSEWHEEL";
    case WM_XBUTTONDOWN: return "WM_XBUTTONDOWN";
    case WM_XBUTTONUP: return "WM_XBUTTONUP";
    case WM_XBUTTONDBLCLK: return "WM_XBUTTONDBLCLK";
    case WM_MOUSEHWHEEL: return "WM_MOUSEHWHEEL";
    default: return "mouse message";
  }
}

void Record(UINT message, WPARAM wParam, LPARAM lParam) {
  const recording::Entry entry{message, static_cast<uint32_t>(wParam),
                               static_cast<uint32_t>(lParam),
                               static_cast<uint32_t>(GetMessageTime())};
  g_state.all.push_back(entry);
  if (g_state.shared != nullptr) {
    const LONG n = g_state.shared->count;
    g_state.shared->entries[static_cast<uint32_t>(n) % recording::kCapacity] = entry;
    InterlockedIncrement(&g_state.shared->count);  // full barrier: the entry is visible first
  }
  InvalidateRect(g_state.window, nullptr, TRUE);
}

void Paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  char text[96];
  int length = std::snprintf(text, sizeof text, "%u mouse messages", static_cast<unsigned>(g_state.all.size()));
  TextOutA(dc, 8, 8, text, length);
  if (!g_state.all.empty()) {
    const recording::Entry& last = g_state.all.back();
    length = std::snprintf(text, sizeof text, "last: %s %u, %u", MessageName(last.message),
                           last.lParam & 0xFFFF, last.lParam >> 16);
    TextOutA(dc, 8, 28, text, length);
  }
  EndPaint(window, &ps);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) Record(message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

BOOL WINAPI OnConsoleControl(DWORD) {
  PostMessageA(g_state.window, WM_CLOSE, 0, 0);
  return TRUE;
}

void PrintRecord(const std::string& title) {
  std::printf("recording_target \"%s\": %u mouse messages\n", title.c_str(),
              static_cast<unsigned>(g_state.all.size()));
  for (const recording::Entry& e : g_state.all) {
    std::printf("  time %10u  %-16s (0x%04X)  wParam 0x%08X  lParam 0x%08X  (x %d, y %d)\n", e.time,
                MessageName(e.message), e.message, e.wParam, e.lParam,
                static_cast<int16_t>(e.lParam & 0xFFFF), static_cast<int16_t>(e.lParam >> 16));
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6 && !(argc == 7 && std::strcmp(argv[6], "unaware") == 0)) {
    std::fprintf(stderr, "usage: recording_target TITLE [LEFT TOP WIDTH HEIGHT [unaware]]\n");
    return 2;
  }
  // Placed in physical pixels as the tests give them; "unaware": as a program that is
  // not DPI-aware, whose window the system may stretch, placed in its own pixels.
  if (argc != 7) harness::UsePhysicalPixels();
  const std::string title = argv[1];
  int left = 100, top = 100, width = 400, height = 500;
  if (argc >= 6) {
    left = std::atoi(argv[2]);
    top = std::atoi(argv[3]);
    width = std::atoi(argv[4]);
    height = std::atoi(argv[5]);
  }

  g_state.shared = recording::CreateRecord(title);
  recording::RegisterTargetClass(recording::kWindowClass, WindowProc);
  // Created last, so a test that has found the window can also open the record.
  g_state.window = CreateWindowExA(0, recording::kWindowClass, title.c_str(),
                                   WS_OVERLAPPEDWINDOW | WS_VISIBLE, left, top, width, height,
                                   nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (g_state.window == nullptr) {
    std::fprintf(stderr, "recording_target: cannot create the window\n");
    return 1;
  }
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  PrintRecord(title);
  return 0;
}
