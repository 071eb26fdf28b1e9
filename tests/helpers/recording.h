// The record a recording target keeps of the mouse messages it receives, shared
// with the test process through named shared memory. Fixed-width fields, so that
// 32-bit and 64-bit processes read it alike.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace recording {

struct Entry {
  uint32_t message;
  uint32_t wParam;  // low 32 bits
  uint32_t lParam;  // low 32 bits
  uint32_t time;    // GetMessageTime(): when the message was posted or sent
};

// A ring: entry n lives at entries[n % kCapacity]; count is the total recorded.
constexpr uint32_t kCapacity = 8192;
struct Record {
  volatile LONG count;
  uint32_t reserved;
  Entry entries[kCapacity];
};

inline constexpr char kWindowClass[] = "TremblixRecordingTarget";

inline std::string MappingName(const std::string& title) { return "tremblix-recording-" + title; }

// For the target programs: the record of the window titled `title`, created and
// mapped for the life of the process; null when it cannot be had.
inline Record* CreateRecord(const std::string& title) {
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(Record), MappingName(title).c_str());
  if (mapping == nullptr) return nullptr;
  return static_cast<Record*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Record)));
}

// For the target programs: a plain window class with an arrow pointer and a white ground.
inline void RegisterTargetClass(const char* name, WNDPROC procedure) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

}  // namespace recording
