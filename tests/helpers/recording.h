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

}  // namespace recording
