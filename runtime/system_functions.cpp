#include "runtime/system_functions.h"

#include <cstring>
#include <string>

#include "runtime/process.h"

namespace sys {
namespace {

// Every entry names no library, so the search runs through these in order.
constexpr const char* kLibraries[] = {"Kernel32.dll", "Gdi32.dll",  "User32.dll",
                                      "Advapi32.dll", "Mpr.dll",    "Shell32.dll"};

struct Entry {
  const char* name;
  FARPROC address;
  HMODULE module;
};

enum Index {
  kSetCapture,
  kReleaseCapture,
  kCreateDCA,
  kGetWindowRect,
  kIsRectEmpty,
  kPatBlt,
  kDeleteDC,
  kGetCursorPos,
  kWindowFromPoint,
  kRedrawWindow,
  kGetClipBox,
  kGetSystemMetrics,
  kGetWindowTextLengthW,
  kGetWindowTextW,
  kFindWindowA,
  kFindWindowExA,
  kPostMessageA,
  kOpenFileMappingA,
  kMapViewOfFile,
  kRtlMoveMemory,
  kCloseHandle,
  kGetLastError,
  kGetWindowThreadProcessId,
  kOpenProcess,
  kGetCurrentProcess,
  kOpenProcessToken,
  kGetTokenInformation,
  kGetSidSubAuthorityCount,
  kGetSidSubAuthority,
};

// In the order of Index; nothing is resolved until its first call.
Entry table[] = {
    {"SetCapture", nullptr, nullptr},
    {"ReleaseCapture", nullptr, nullptr},
    {"CreateDCA", nullptr, nullptr},
    {"GetWindowRect", nullptr, nullptr},
    {"IsRectEmpty", nullptr, nullptr},
    {"PatBlt", nullptr, nullptr},
    {"DeleteDC", nullptr, nullptr},
    {"GetCursorPos", nullptr, nullptr},
    {"WindowFromPoint", nullptr, nullptr},
    {"RedrawWindow", nullptr, nullptr},
    {"GetClipBox", nullptr, nullptr},
    {"GetSystemMetrics", nullptr, nullptr},
    {"GetWindowTextLengthW", nullptr, nullptr},
    {"GetWindowTextW", nullptr, nullptr},
    {"FindWindowA", nullptr, nullptr},
    {"FindWindowExA", nullptr, nullptr},
    {"PostMessageA", nullptr, nullptr},
    {"OpenFileMappingA", nullptr, nullptr},
    {"MapViewOfFile", nullptr, nullptr},
    {"RtlMoveMemory", nullptr, nullptr},
    {"CloseHandle", nullptr, nullptr},
    {"GetLastError", nullptr, nullptr},
    {"GetWindowThreadProcessId", nullptr, nullptr},
    {"OpenProcess", nullptr, nullptr},
    {"GetCurrentProcess", nullptr, nullptr},
    {"OpenProcessToken", nullptr, nullptr},
    {"GetTokenInformation", nullptr, nullptr},
    {"GetSidSubAuthorityCount", nullptr, nullptr},
    {"GetSidSubAuthority", nullptr, nullptr},
};

// Inlined into each wrapper and into PostMessageAFunction, so that a call through the
// table is one call, not two: the click tick looks PostMessageA up on every tick.
template <typename Fn>
[[gnu::always_inline]] inline Fn Function(Index index) {
  Entry& entry = table[index];
  if (!entry.address) {
    const Resolved found = Resolve(entry.name);
    entry.address = found.address;
    entry.module = found.library;
  }
  // Through void(*)(): the one function-pointer cast the compiler accepts silently.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(entry.address));
}

using MoveMemoryFn = void(WINAPI*)(void*, const void*, SIZE_T);

}  // namespace

LookUpFirst lookUpFirst = nullptr;

Resolved Resolve(const char* name) {
  FARPROC standIn = nullptr;
  if (lookUpFirst && lookUpFirst(name, &standIn)) {
    if (standIn) return {standIn, nullptr};
  } else {
    for (const char* library : kLibraries) {
      HMODULE module = ::LoadLibraryA(library);
      if (!module) continue;
      if (FARPROC address = ::GetProcAddress(module, name)) return {address, module};
      ::FreeLibrary(module);
    }
  }
  rt::FatalError(0, std::string("无法找到指定DLL库文件中的输出命令“") + name + "”");
}

void ReleaseLibraries() {
  for (Entry& entry : table) {
    if (entry.module) ::FreeLibrary(entry.module);
    entry.address = nullptr;
    entry.module = nullptr;
  }
  lookUpFirst = nullptr;
}

FARPROC ResolvedAddress(const char* name) {
  for (const Entry& entry : table)
    if (std::strcmp(entry.name, name) == 0) return entry.address;
  return nullptr;
}

FARPROC NewerFunction(const char* library, const char* name) {
  if (FARPROC standIn = nullptr; lookUpFirst && lookUpFirst(name, &standIn)) return standIn;
  HMODULE module = ::GetModuleHandleA(library);
  // Never from the program's folder, where anyone may have put a library of that name.
  if (!module) module = ::LoadLibraryExA(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return module ? ::GetProcAddress(module, name) : nullptr;
}

bool PlaceInEntry(const char* name, FARPROC address) {
  for (Entry& entry : table) {
    if (std::strcmp(entry.name, name) != 0) continue;
    if (entry.module) ::FreeLibrary(entry.module);
    entry.address = address;
    entry.module = nullptr;
    return true;
  }
  return false;
}

HWND SetCapture(HWND hWnd) { return Function<decltype(&::SetCapture)>(kSetCapture)(hWnd); }

BOOL ReleaseCapture() { return Function<decltype(&::ReleaseCapture)>(kReleaseCapture)(); }

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* init) {
  return Function<decltype(&::CreateDCA)>(kCreateDCA)(driver, device, output, init);
}

BOOL GetWindowRect(HWND hWnd, LPRECT rect) {
  return Function<decltype(&::GetWindowRect)>(kGetWindowRect)(hWnd, rect);
}

BOOL IsRectEmpty(const RECT* rect) {
  return Function<decltype(&::IsRectEmpty)>(kIsRectEmpty)(rect);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  return Function<decltype(&::PatBlt)>(kPatBlt)(hdc, x, y, w, h, rop);
}

BOOL DeleteDC(HDC hdc) { return Function<decltype(&::DeleteDC)>(kDeleteDC)(hdc); }

BOOL GetCursorPos(LPPOINT point) {
  return Function<decltype(&::GetCursorPos)>(kGetCursorPos)(point);
}

HWND WindowFromPoint(POINT point) {
  return Function<decltype(&::WindowFromPoint)>(kWindowFromPoint)(point);
}

BOOL RedrawWindow(HWND hWnd, const RECT* update, HRGN region, UINT flags) {
  return Function<decltype(&::RedrawWindow)>(kRedrawWindow)(hWnd, update, region, flags);
}

int GetClipBox(HDC hdc, LPRECT rect) {
  return Function<decltype(&::GetClipBox)>(kGetClipBox)(hdc, rect);
}

int GetSystemMetrics(int index) {
  return Function<decltype(&::GetSystemMetrics)>(kGetSystemMetrics)(index);
}

int GetWindowTextLengthW(HWND hWnd) {
  return Function<decltype(&::GetWindowTextLengthW)>(kGetWindowTextLengthW)(hWnd);
}

int GetWindowTextW(HWND hWnd, LPWSTR text, int maxCount) {
  return Function<decltype(&::GetWindowTextW)>(kGetWindowTextW)(hWnd, text, maxCount);
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  return Function<decltype(&::FindWindowA)>(kFindWindowA)(className, windowName);
}

HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  return Function<decltype(&::FindWindowExA)>(kFindWindowExA)(parent, childAfter, className,
                                                               windowName);
}

BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostMessageAFunction()(hWnd, msg, wParam, lParam);
}

decltype(&::PostMessageA) PostMessageAFunction() {
  return Function<decltype(&::PostMessageA)>(kPostMessageA);
}

HANDLE OpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name) {
  return Function<decltype(&::OpenFileMappingA)>(kOpenFileMappingA)(access, inherit, name);
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                     SIZE_T bytes) {
  return Function<decltype(&::MapViewOfFile)>(kMapViewOfFile)(mapping, access, offsetHigh,
                                                               offsetLow, bytes);
}

void RtlMoveMemory(void* destination, const void* source, SIZE_T length) {
  Function<MoveMemoryFn>(kRtlMoveMemory)(destination, source, length);
}

BOOL CloseHandle(HANDLE handle) {
  return Function<decltype(&::CloseHandle)>(kCloseHandle)(handle);
}

// Found in Kernel32, the first library searched: its own look-up on the first call
// misses nowhere, so it leaves the error it is to read as it was.
DWORD GetLastError() { return GetLastErrorFunction()(); }

decltype(&::GetLastError) GetLastErrorFunction() {
  return Function<decltype(&::GetLastError)>(kGetLastError);
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD processId) {
  return Function<decltype(&::GetWindowThreadProcessId)>(kGetWindowThreadProcessId)(hWnd, processId);
}

HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId) {
  return Function<decltype(&::OpenProcess)>(kOpenProcess)(access, inherit, processId);
}

HANDLE GetCurrentProcess() {
  return Function<decltype(&::GetCurrentProcess)>(kGetCurrentProcess)();
}

BOOL OpenProcessToken(HANDLE process, DWORD access, PHANDLE token) {
  return Function<decltype(&::OpenProcessToken)>(kOpenProcessToken)(process, access, token);
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID information,
                         DWORD length, PDWORD returnLength) {
  return Function<decltype(&::GetTokenInformation)>(kGetTokenInformation)(token, kind, information,
                                                                           length, returnLength);
}

PUCHAR GetSidSubAuthorityCount(PSID sid) {
  return Function<decltype(&::GetSidSubAuthorityCount)>(kGetSidSubAuthorityCount)(sid);
}

PDWORD GetSidSubAuthority(PSID sid, DWORD index) {
  return Function<decltype(&::GetSidSubAuthority)>(kGetSidSubAuthority)(sid, index);
}

}  // namespace sys
