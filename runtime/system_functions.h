// Win32 functions of the program's logic, resolved by name on first call from
// Kernel32, Gdi32, User32, Advapi32, Mpr and Shell32, in that order. Each wrapper
// has the real function's name and signature.
#pragma once
#include <windows.h>

// winnt.h (and winternl.h) make RtlMoveMemory a macro for memmove; the wrapper
// below is the exported function itself.
#undef RtlMoveMemory

namespace sys {

HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* init);
BOOL GetWindowRect(HWND hWnd, LPRECT rect);
BOOL IsRectEmpty(const RECT* rect);
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
BOOL DeleteDC(HDC hdc);
BOOL GetCursorPos(LPPOINT point);
HWND WindowFromPoint(POINT point);
BOOL RedrawWindow(HWND hWnd, const RECT* update, HRGN region, UINT flags);
int GetClipBox(HDC hdc, LPRECT rect);
int GetSystemMetrics(int index);
int GetWindowTextLengthW(HWND hWnd);
int GetWindowTextW(HWND hWnd, LPWSTR text, int maxCount);
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// PostMessageA itself, resolved as its wrapper resolves it, for a caller that posts
// several messages in a row straight to the system: the click tick posts three.
decltype(&::PostMessageA) PostMessageAFunction();
HANDLE OpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name);
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
void RtlMoveMemory(void* destination, const void* source, SIZE_T length);
BOOL CloseHandle(HANDLE handle);
DWORD GetLastError();
// GetLastError itself, for a caller that must read the error of a call at once, with no
// look-up between the call and the read: the click tick's posts.
decltype(&::GetLastError) GetLastErrorFunction();
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD processId);
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId);
HANDLE GetCurrentProcess();
BOOL OpenProcessToken(HANDLE process, DWORD access, PHANDLE token);
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID information,
                         DWORD length, PDWORD returnLength);
PUCHAR GetSidSubAuthorityCount(PSID sid);
PDWORD GetSidSubAuthority(PSID sid, DWORD index);

// The search every entry makes on its first call: the address and the library that
// stays loaded for it. A name that no library exports is a fatal runtime error.
struct Resolved {
  FARPROC address;
  HMODULE library;
};
Resolved Resolve(const char* name);

// Releases the libraries kept for resolved entries; the entries resolve anew if
// called again. Runs at shutdown and after a fatal error.
void ReleaseLibraries();

// The address the entry of that name holds: null until its first call and after
// ReleaseLibraries.
FARPROC ResolvedAddress(const char* name);

// A function newer than Windows 7, found by name in `library` (loaded from the system
// folder and kept if no one has loaded it); null where the system lacks it. Never a
// static import: the exe must start on Windows 7.
FARPROC NewerFunction(const char* library, const char* name);

// For tests, until ReleaseLibraries: every look-up of that name, by its entry or by
// NewerFunction, finds `address`; null, as on a system without it, so that an entry's
// next call is a fatal error and NewerFunction returns null. Defined in the tests' build
// alone (tests/helpers/stand_ins.cpp), through the two below.
void StandIn(const char* name, FARPROC address);

// Asked before the system by Resolve and NewerFunction: true, with the address to use
// (null: missing), where a test stands in for that name. Null in the program itself;
// ReleaseLibraries sets it back to null.
using LookUpFirst = bool (*)(const char* name, FARPROC* address);
extern LookUpFirst lookUpFirst;

// The entry of that name holds `address` as if it had resolved there (null: looked up
// again at its next call); false where the table has no entry of that name.
bool PlaceInEntry(const char* name, FARPROC address);

}  // namespace sys
