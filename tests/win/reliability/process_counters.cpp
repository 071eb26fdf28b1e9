#include "tests/win/reliability/process_counters.h"

#include <psapi.h>
#include <winternl.h>

#include <vector>

namespace reliability {
namespace {

// Wine keeps each process's GDI handle table in its own memory, as Windows did: the
// PEB points at it, and a live entry has a nonzero type.
struct GdiHandleEntry {
  uint64_t object;
  uint32_t owner;
  uint16_t unique;
  uint8_t type;
  uint8_t flags;
  uint64_t userPointer;
};
static_assert(sizeof(GdiHandleEntry) == 24);
constexpr std::size_t kGdiHandleCount = 0x10000;
constexpr std::size_t kPeb64GdiTableOffset = 0xF8;
#ifdef _WIN64
constexpr std::size_t kPebGdiTableOffset = kPeb64GdiTableOffset;
#else
constexpr std::size_t kPebGdiTableOffset = 0x94;
constexpr std::size_t kPageSize = 0x1000;
#endif

constexpr ULONG kSystemHandleInformation = 16;
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);
struct SystemHandleEntry {
  ULONG ownerProcessId;
  BYTE objectType;
  BYTE flags;
  USHORT value;
  PVOID object;
  ACCESS_MASK access;
};
struct SystemHandles {
  ULONG count;
  SystemHandleEntry entries[1];
};

using QueryProcess = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
using QuerySystem = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);

// Through void*: a FARPROC cast straight to another function type draws a warning.
void* Ntdll(const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), name));
}

int64_t GdiTableEntries(HANDLE process) {
  const auto query = reinterpret_cast<QueryProcess>(Ntdll("NtQueryInformationProcess"));
  PROCESS_BASIC_INFORMATION basic{};
  ULONG length = 0;
  if (!query || query(process, ProcessBasicInformation, &basic, sizeof basic, &length) != 0)
    return -1;
  const char* peb = reinterpret_cast<const char*>(basic.PebBaseAddress);
  uintptr_t table = 0;
  SIZE_T read = 0;
  ReadProcessMemory(process, peb + kPebGdiTableOffset, &table, sizeof table, &read);
#ifndef _WIN64
  // A 32-bit process under WoW64: Wine fills in only the 64-bit PEB, which it keeps in
  // the page before the 32-bit one; the table itself lies below 4 GB.
  if (table == 0) {
    uint64_t wide = 0;
    ReadProcessMemory(process, peb - kPageSize + kPeb64GdiTableOffset, &wide, sizeof wide, &read);
    if (wide <= UINT32_MAX) table = static_cast<uintptr_t>(wide);
  }
#endif
  if (table == 0) return -1;
  std::vector<GdiHandleEntry> entries(kGdiHandleCount);
  if (!ReadProcessMemory(process, reinterpret_cast<const void*>(table), entries.data(),
                         entries.size() * sizeof(GdiHandleEntry), &read)) {
    return -1;
  }
  int64_t live = 0;
  for (const GdiHandleEntry& entry : entries) live += entry.type != 0;
  return live;
}

struct WindowCount {
  DWORD processId;
  int64_t count;
};

BOOL CALLBACK CountChild(HWND, LPARAM data) {
  ++reinterpret_cast<WindowCount*>(data)->count;
  return TRUE;
}

void CountWithChildren(HWND window, WindowCount* windows) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != windows->processId) return;
  ++windows->count;
  EnumChildWindows(window, CountChild, reinterpret_cast<LPARAM>(windows));
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM data) {
  CountWithChildren(window, reinterpret_cast<WindowCount*>(data));
  return TRUE;
}

// Every window of the process: top-level ones, hidden included, message-only ones,
// and all their children.
int64_t WindowsOf(DWORD processId) {
  WindowCount windows{processId, 0};
  EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&windows));
  for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w != nullptr;
       w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) {
    CountWithChildren(w, &windows);
  }
  return windows.count;
}

int64_t SystemHandlesOf(DWORD processId) {
  const auto query = reinterpret_cast<QuerySystem>(Ntdll("NtQuerySystemInformation"));
  if (!query) return -1;
  std::vector<unsigned char> buffer(1 << 20);
  NTSTATUS status;
  ULONG length = 0;
  while ((status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                         &length)) == kInfoLengthMismatch) {
    buffer.resize(buffer.size() * 2);
  }
  if (status != 0) return -1;
  const auto* handles = reinterpret_cast<const SystemHandles*>(buffer.data());
  int64_t count = 0;
  for (ULONG i = 0; i < handles->count; ++i)
    count += handles->entries[i].ownerProcessId == processId;
  return count;
}

}  // namespace

Counters SampleCounters(HANDLE process, DWORD processId, CounterSources* sources) {
  Counters c;
  CounterSources used;

  c.gdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
  used.gdiObjects = "GetGuiResources(GR_GDIOBJECTS)";
  if (c.gdiObjects == 0) {
    c.gdiObjects = GdiTableEntries(process);
    used.gdiObjects = "live entries of the process's GDI handle table (PEB GdiSharedHandleTable)";
  }

  c.userObjects = GetGuiResources(process, GR_USEROBJECTS);
  used.userObjects = "GetGuiResources(GR_USEROBJECTS)";
  if (c.userObjects == 0) {
    c.userObjects = WindowsOf(processId);
    used.userObjects = "windows of the process, hidden, message-only and child windows included";
  }

  DWORD handles = 0;
  GetProcessHandleCount(process, &handles);
  c.handles = handles;
  used.handles = "GetProcessHandleCount";
  if (c.handles == 0) {
    c.handles = SystemHandlesOf(processId);
    used.handles = "the process's entries in NtQuerySystemInformation(SystemHandleInformation)";
  }

  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
  c.privateBytes = static_cast<int64_t>(memory.PrivateUsage);
  used.privateBytes = "PROCESS_MEMORY_COUNTERS_EX.PrivateUsage";
  if (c.privateBytes == 0) {
    c.privateBytes = static_cast<int64_t>(memory.PagefileUsage);
    used.privateBytes = "PagefileUsage (Wine: the process's anonymous resident and swapped memory)";
  }

  if (sources) *sources = used;
  return c;
}

}  // namespace reliability
