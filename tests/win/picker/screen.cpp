#include "screen.h"

#include <algorithm>
#include <sstream>

#include "tests/helpers/dpi.h"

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
                 Behaviour behaviour, LRESULT claimedLength = 0, HWND parent = nullptr) {
  RegisterClasses();
  const HWND window = CreateWindowExA(
      parent ? 0 : WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kSolidClass, "",
      parent ? WS_CHILD : WS_POPUP, place.left, place.top, place.right - place.left,
      place.bottom - place.top, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  SetWindowLongPtrA(window, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
  SetWindowLongPtrA(window, kBehaviourSlot, behaviour);
  SetWindowLongPtrA(window, kClaimedLengthSlot, claimedLength);
  // Wine refuses a window created with a very long title, but takes it afterwards.
  SetWindowTextA(window, title.c_str());
  ShowWindow(window, SW_SHOWNOACTIVATE);
  UpdateWindow(window);
  // Wait until the display shows the window's colour at its centre.
  const POINT centre = Centre(WindowRect(window));
  const int x = centre.x, y = centre.y;
  const uint32_t rgb = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  WaitUntil([&] { return Capture(Place(x, y, 1, 1)).data[0] == rgb; }, 5000);
  return window;
}

}  // namespace

bool InFrame(const RECT& r, int x, int y) {
  const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  return inside && (x < r.left + 3 || x >= r.right - 3 || y < r.top + 3 || y >= r.bottom - 3);
}

namespace {

bool Within(uint32_t a, uint32_t b, int steps) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
    if (d > steps || -d > steps) return false;
  }
  return true;
}

}  // namespace

::testing::AssertionResult ShowsFrames(const Pixels& before, const Pixels& after,
                                       const std::vector<RECT>& frames, int steps) {
  if (before.data.size() != after.data.size()) return ::testing::AssertionFailure() << "sizes";
  int wrong = 0;
  std::ostringstream first;
  for (int y = before.area.top; y < before.area.bottom; ++y) {
    for (int x = before.area.left; x < before.area.right; ++x) {
      uint32_t expected = before.At(x, y);
      for (const RECT& frame : frames) {
        if (InFrame(frame, x, y)) expected ^= kRgbMask;
      }
      if (!Within(after.At(x, y), expected, steps) && wrong++ == 0) {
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


SolidWindow::SolidWindow(const RECT& place, COLORREF colour, const std::string& title)
    : hwnd_(CreateSolid(place, colour, title, kPlain)) {}

SolidWindow::SolidWindow(const SolidWindow& parent, const RECT& place, COLORREF colour,
                         const std::string& title) {
  SetWindowLongPtrA(parent.hwnd(), GWL_STYLE, GetWindowLongPtrA(parent.hwnd(), GWL_STYLE) | WS_CLIPCHILDREN);
  hwnd_ = CreateSolid(place, colour, title, kPlain, 0, parent.hwnd());
}

SolidWindow::~SolidWindow() { Destroy(); }

void SolidWindow::Destroy() {
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
  Pump();
}

POINT SolidWindow::centre() const { return Centre(rect()); }

HWND CreateVanishingWindow(const RECT& place, COLORREF colour, const std::string& title) {
  return CreateSolid(place, colour, title, kVanishes);
}

HWND CreateWindowClaimingLength(const RECT& place, COLORREF colour, const std::string& title,
                                int32_t length) {
  return CreateSolid(place, colour, title, kClaimsLength, length);
}

}  // namespace picker_test
