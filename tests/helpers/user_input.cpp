#include "tests/helpers/user_input.h"

namespace user_input {

// Lets the other process take each step before the next one arrives.
constexpr DWORD kStepPauseMs = 30;

void MoveTo(POINT screen) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = static_cast<LONG>((screen.x * 65536LL + width - 1) / width);
  input.mi.dy = static_cast<LONG>((screen.y * 65536LL + height - 1) / height);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
  POINT now{};
  GetCursorPos(&now);
  if (now.x != screen.x || now.y != screen.y) SetCursorPos(screen.x, screen.y);
  Sleep(kStepPauseMs);
}

void LeftButton(bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof input);
  Sleep(kStepPauseMs);
}

void ClickAt(POINT screen) {
  MoveTo(screen);
  LeftButton(true);
  LeftButton(false);
}

void PressKey(WORD key) {
  INPUT input[2]{};
  input[0].type = input[1].type = INPUT_KEYBOARD;
  input[0].ki.wVk = input[1].ki.wVk = key;
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof input[0]);
  Sleep(kStepPauseMs);
}

void TypeText(const char* ascii) {
  for (; *ascii != '\0'; ++ascii) {
    const char c = *ascii;
    PressKey(static_cast<WORD>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
  }
}

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                      &result);
  return text;
}

namespace {

struct ChildSearch {
  HWND parent;
  POINT corner;
  HWND found;
};

BOOL CALLBACK MatchCorner(HWND child, LPARAM param) {
  auto* search = reinterpret_cast<ChildSearch*>(param);
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, search->parent, reinterpret_cast<POINT*>(&rect), 2);
  if (rect.left != search->corner.x || rect.top != search->corner.y) return TRUE;
  search->found = child;
  return FALSE;
}

}  // namespace

HWND ChildAt(HWND parent, POINT corner) {
  ChildSearch search{parent, corner, nullptr};
  EnumChildWindows(parent, MatchCorner, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

POINT ScreenPoint(HWND window, POINT client) {
  ClientToScreen(window, &client);
  return client;
}

POINT Centre(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

}  // namespace user_input
