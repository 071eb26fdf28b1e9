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
COLORREF GetPixel(HDC hdc, int x, int y);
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

// For tests, until ReleaseLibraries: the entry of that name holds `address` as if it had
// resolved there; any other name is found by NewerFunction at `address`, or not at all
// where it is null, as on a system without it.
void StandIn(const char* name, FARPROC address);

}  // namespace sys
