// The required floor's contact label, shared with the tick-cost measurement: transparent,
// as the program's must be. The window erases its background into the label's DC at the
// label's place, and the label draws only its letters, in transparent mode; a new colour
// is repainted at once, old letters wiped.
#pragma once
#include <windows.h>

namespace floor_label {

inline constexpr wchar_t kClass[] = L"TremblixBenchFloorLabel";

struct Look {
  HFONT font = nullptr;
  COLORREF colour = RGB(0, 0, 0);
};
inline Look look;

inline LRESULT CALLBACK Proc(HWND label, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      POINT place = {0, 0};
      MapWindowPoints(label, GetParent(label), &place, 1);
      const HDC dc = reinterpret_cast<HDC>(wParam);
      POINT origin;
      OffsetViewportOrgEx(dc, -place.x, -place.y, &origin);
      SendMessageW(GetParent(label), WM_ERASEBKGND, wParam, 0);
      SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(label, &paint);
      wchar_t text[64];
      const int length = GetWindowTextW(label, text, 64);
      RECT area;
      GetClientRect(label, &area);
      const HGDIOBJ previous = SelectObject(dc, look.font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, look.colour);
      DrawTextW(dc, text, length, &area, DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX);
      SelectObject(dc, previous);
      EndPaint(label, &paint);
      return 0;
    }
  }
  return DefWindowProcW(label, message, wParam, lParam);
}

inline void Register(HINSTANCE instance) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);
}

inline void Recolour(HWND label, COLORREF colour) {
  look.colour = colour;
  RedrawWindow(label, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace floor_label
