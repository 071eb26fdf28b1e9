// What another process holds: GDI objects, USER objects, kernel handles and private
// memory. Each is read the direct way first; where Wine answers that way with 0 (it
// does for GetGuiResources, GetProcessHandleCount and PrivateUsage in Wine 8), the
// next most direct signal stands in, and the source says which was used.
#pragma once
#include <windows.h>

#include <cstdint>

namespace reliability {

struct Counters {
  int64_t gdiObjects = 0;
  int64_t userObjects = 0;
  int64_t handles = 0;
  int64_t privateBytes = 0;
};

struct CounterSources {
  const char* gdiObjects = "";
  const char* userObjects = "";
  const char* handles = "";
  const char* privateBytes = "";
};

// `process` needs PROCESS_QUERY_INFORMATION and PROCESS_VM_READ.
Counters SampleCounters(HANDLE process, DWORD processId, CounterSources* sources);

}  // namespace reliability
