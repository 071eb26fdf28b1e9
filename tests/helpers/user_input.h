// Driving another program like a user does: real pointer and key input through
// SendInput, and reading its controls from outside.
#pragma once
#include <windows.h>

#include <string>

namespace user_input {

void MoveTo(POINT screen);
void LeftButton(bool down);
void ClickAt(POINT screen);
void PressKey(WORD key);
void TypeText(const char* ascii);  // digits and letters only

// Another process's control text; WM_GETTEXT is marshalled across processes.
std::wstring TextOf(HWND window);

// The child whose top-left corner sits at `corner` of the parent's client area,
// hidden ones included.
HWND ChildAt(HWND parent, POINT corner);

POINT ScreenPoint(HWND window, POINT client);
POINT Centre(HWND window);

}  // namespace user_input
