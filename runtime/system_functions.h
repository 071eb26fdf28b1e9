// Win32 functions of the program's logic, resolved by name on first call from
// Kernel32, Gdi32, User32, Advapi32, Mpr and Shell32, in that order. Each wrapper
// has the real function's name and signature.
#pragma once
#include <windows.h>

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
int GetWindowTextLengthA(HWND hWnd);
int GetWindowTextA(HWND hWnd, LPSTR text, int maxCount);
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
HANDLE OpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name);
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
void RtlMoveMemory(void* destination, const void* source, SIZE_T length);
BOOL CloseHandle(HANDLE handle);

}  // namespace sys
