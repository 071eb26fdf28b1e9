// Driving another program like a user does: real pointer and key input through
// SendInput. Part of the harness (harness.h finds the windows to aim at).
#pragma once
#include <windows.h>

#include <initializer_list>
#include <string_view>

namespace user_input {

void MoveTo(POINT screen);
void LeftButton(bool down);
void RightButton(bool down);
// The left button pressed and released in one go, as a quick click sends them.
void LeftClick();
// `modifiers` are virtual keys held around the key.
void PressKey(WORD key, std::initializer_list<WORD> modifiers = {});
// Esc pressed and released in one go, as the keyboard sends it. The window is not used:
// the tests that close a program take their gestures as functions of its main window.
void PressEsc(HWND main);
void TypeText(const char* ascii);  // digits and letters only
// Characters as a keyboard of any language types them (VK_PACKET: the window gets
// each as WM_CHAR in UTF-16), whatever the system's code page.
void TypeCharacters(std::wstring_view text);

}  // namespace user_input
