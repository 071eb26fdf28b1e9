// A window whose thread stops pumping messages: a hung program as another program
// sees it. Usage: hung_target TITLE LEFT TOP WIDTH HEIGHT
// The window is created and shown, then the thread waits on the event named
// WakeEventName(TITLE) without looking at its queue. Once woken it pumps normally and
// records the mouse messages it receives, queued ones included, with the times they
// were posted, in the shared record recording::MappingName(TITLE). It ends when its
// window is closed, or after kLongestHangMs if nobody wakes it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/helpers/dpi.h"
#include "tests/helpers/recording.h"
#include "tests/helpers/hung_target.h"

namespace {

constexpr DWORD kLongestHangMs = 300000;

recording::Record* g_record = nullptr;

void Record(UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_record == nullptr) return;
  const LONG n = g_record->count;
  g_record->entries[static_cast<uint32_t>(n) % recording::kCapacity] = {
      message, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam),
      static_cast<uint32_t>(GetMessageTime())};
  InterlockedIncrement(&g_record->count);  // the entry is visible before the count
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) Record(message, wParam, lParam);
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: hung_target TITLE LEFT TOP WIDTH HEIGHT\n");
    return 2;
  }
  harness::UsePhysicalPixels();  // placed in physical pixels, as the tests give them
  const std::string title = argv[1];
  HANDLE wake = CreateEventA(nullptr, TRUE, FALSE, reliability::WakeEventName(title).c_str());
  g_record = recording::CreateRecord(title);
  recording::RegisterTargetClass(reliability::kHungTargetClass, WindowProc);
  // Never activated: activation would have other programs wait on this thread.
  HWND window = CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOPMOST, reliability::kHungTargetClass,
                                title.c_str(), WS_POPUP | WS_BORDER, std::atoi(argv[2]),
                                std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr || wake == nullptr || g_record == nullptr) return 1;
  ShowWindow(window, SW_SHOWNOACTIVATE);
  UpdateWindow(window);

  // The hang: the queue fills up and nothing is dispatched.
  WaitForSingleObject(wake, kLongestHangMs);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  CloseHandle(wake);
  return 0;
}
