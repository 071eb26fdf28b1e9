#include "screen.h"

#include <algorithm>
#include <sstream>

namespace picker_test {

namespace {

constexpr uint32_t kRgbMask = 0x00FFFFFF;
constexpr char kSolidClass[] = "PickerTestSolid";

// What a solid window does beyond showing its colour, kept in its extra bytes:
// the behaviour, then the title length it claims.
enum Behaviour : LONG_PTR { kPlain, kVanishes, kClaimsLength };
constexpr int kBehaviourSlot = 0;
constexpr int kClaimedLengthSlot = sizeof(LONG_PTR);

void FillWithColour(HWND window, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  const HBRUSH brush =
      CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(window, GWLP_USERDATA)));
  FillRect(dc, &client, brush);
  DeleteObject(brush);
}

LRESULT CALLBACK SolidProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      FillWithColour(window, reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_GETTEXTLENGTH:
      switch (GetWindowLongPtrA(window, kBehaviourSlot)) {
        case kVanishes:
          DestroyWindow(window);
          return 20;  // the length it would have had
        case kClaimsLength:
          return GetWindowLongPtrA(window, kClaimedLengthSlot);
      }
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterClasses() {
  static const ATOM registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = SolidProc;
    wc.cbWndExtra = 2 * sizeof(LONG_PTR);
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kSolidClass;
    return RegisterClassA(&wc);
  }();
  (void)registered;
}

HWND CreateSolid(const RECT& place, COLORREF colour, const std::string& title,
                 Behaviour behaviour, LRESULT claimedLength = 0) {
  RegisterClasses();
  const HWND window = CreateWindowExA(
      WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kSolidClass, "", WS_POPUP,
      place.left, place.top, place.right - place.left, place.bottom - place.top, nullptr, nullptr,
      GetModuleHandleA(nullptr), nullptr);
  SetWindowLongPtrA(window, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
  SetWindowLongPtrA(window, kBehaviourSlot, behaviour);
  SetWindowLongPtrA(window, kClaimedLengthSlot, claimedLength);
  // Wine refuses a window created with a very long title, but takes it afterwards.
  SetWindowTextA(window, title.c_str());
  ShowWindow(window, SW_SHOWNOACTIVATE);
  UpdateWindow(window);
  // Wait until the display shows the window's colour at its centre.
  const int x = (place.left + place.right) / 2, y = (place.top + place.bottom) / 2;
  const uint32_t rgb = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  WaitUntil([&] { return Capture(Place(x, y, 1, 1)).data[0] == rgb; }, 5000);
  return window;
}

}  // namespace

Pixels Capture(const RECT& area) {
  Pixels pixels;
  pixels.area = area;
  const int width = area.right - area.left, height = area.bottom - area.top;
  pixels.data.assign(static_cast<size_t>(width) * height, 0);
  const HDC screen = GetDC(nullptr);
  // Makes this process's own pending screen drawing reach the display first.
  GetPixel(screen, area.left, area.top);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  GdiFlush();
  const auto* source = static_cast<const uint32_t*>(bits);
  for (size_t i = 0; i < pixels.data.size(); ++i) pixels.data[i] = source[i] & kRgbMask;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

RECT WholeScreen() {
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

RECT Inflated(RECT rect, int by) {
  InflateRect(&rect, by, by);
  return rect;
}

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

bool InFrame(const RECT& r, int x, int y) {
  const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  return inside && (x < r.left + 3 || x >= r.right - 3 || y < r.top + 3 || y >= r.bottom - 3);
}

::testing::AssertionResult ShowsFrames(const Pixels& before, const Pixels& after,
                                       const std::vector<RECT>& frames) {
  if (before.data.size() != after.data.size()) return ::testing::AssertionFailure() << "sizes";
  int wrong = 0;
  std::ostringstream first;
  for (int y = before.area.top; y < before.area.bottom; ++y) {
    for (int x = before.area.left; x < before.area.right; ++x) {
      uint32_t expected = before.At(x, y);
      for (const RECT& frame : frames) {
        if (InFrame(frame, x, y)) expected ^= kRgbMask;
      }
      if (after.At(x, y) != expected && wrong++ == 0) {
        first << "first at (" << x << ", " << y << "): 0x" << std::hex << after.At(x, y)
              << ", expected 0x" << expected << " (was 0x" << before.At(x, y) << ")" << std::dec;
      }
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ; " << first.str();
}

::testing::AssertionResult Unchanged(const Pixels& before, const Pixels& after) {
  return ShowsFrames(before, after, {});
}

namespace {

int Count(const Pixels& pixels, bool (*matches)(int r, int g, int b)) {
  return static_cast<int>(std::count_if(pixels.data.begin(), pixels.data.end(), [&](uint32_t p) {
    return matches(static_cast<int>(p >> 16) & 0xFF, static_cast<int>(p >> 8) & 0xFF,
                   static_cast<int>(p) & 0xFF);
  }));
}

bool IsDark(int r, int g, int b) { return r < 0x50 && g < 0x50 && b < 0x50; }
bool IsLight(int r, int g, int b) { return r >= 0xE0 && g >= 0xE0 && b >= 0xE0; }

constexpr int kLeastArrowPixels = 30;

// Both pictures are mostly white; the empty X root shows mostly black.
bool MostlyLight(const Pixels& picture) {
  return Count(picture, IsLight) * 5 >= static_cast<int>(picture.data.size()) * 3;
}

}  // namespace

bool ShowsArrowPicture(const Pixels& picture) {
  return MostlyLight(picture) && Count(picture, IsDark) >= kLeastArrowPixels;
}

bool ShowsBareCrosshairPicture(const Pixels& picture) {
  return MostlyLight(picture) && Count(picture, IsDark) == 0;
}

void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  for (;;) {
    Pump();
    if (done()) return true;
    if (GetTickCount64() > deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 3, QS_ALLINPUT);
  }
}

void PumpFor(int ms) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(ms);
  WaitUntil([&] { return GetTickCount64() >= deadline; }, ms + 1000);
}

SolidWindow::SolidWindow(const RECT& place, COLORREF colour, const std::string& title)
    : hwnd_(CreateSolid(place, colour, title, kPlain)) {}

SolidWindow::~SolidWindow() { Destroy(); }

void SolidWindow::Destroy() {
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
  Pump();
}

POINT SolidWindow::centre() const {
  const RECT r = rect();
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

HWND CreateVanishingWindow(const RECT& place, COLORREF colour, const std::string& title) {
  return CreateSolid(place, colour, title, kVanishes);
}

HWND CreateWindowClaimingLength(const RECT& place, COLORREF colour, const std::string& title,
                                int32_t length) {
  return CreateSolid(place, colour, title, kClaimsLength, length);
}

}  // namespace picker_test
