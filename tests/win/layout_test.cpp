// The built program on a display of any scale. It declares itself per-monitor DPI-aware,
// so the system shows its window as the program draws it, never stretched; it lays its
// form out at the display's DPI, and draws its border and its texts at that DPI: sharp.
// Run at 100 % in every lane, and at 125 % and 150 % under both Wines.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "form/main_window.h"
#include "runtime/form_desc.h"
#include "tests/helpers/dpi.h"
#include "tests/helpers/harness.h"
#include "tests/helpers/screen.h"

namespace {

using harness::Capture;
using harness::Pixels;
using harness::WindowRect;

template <typename Fn>
Fn User32(const char* name) {
  return harness::User32Dpi<Fn>(name);
}

int DisplayDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi;
}

uint32_t Rgb(COLORREF colour) { return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour); }

RECT InClient(HWND window, HWND parent) {
  RECT rect = WindowRect(window);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

class ScaledLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app_ = std::make_unique<harness::Tremblix>(); }
  static void TearDownTestSuite() { app_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(app_->Started()) << "tremblix.exe did not come up";
    ASSERT_TRUE(harness::WaitForArrowPicture(app_->Control(form::kCrosshair))) << "the window is not on the display";
  }
  static inline std::unique_ptr<harness::Tremblix> app_;
};

TEST_F(ScaledLayout, TheSystemShowsTheWindowAsTheProgramDrawsIt) {
  using GetContext = HANDLE(WINAPI*)(HWND);
  using GetAwareness = int(WINAPI*)(HANDLE);
  using GetDpi = UINT(WINAPI*)(HWND);
  const auto context = User32<GetContext>("GetWindowDpiAwarenessContext");
  const auto awareness = User32<GetAwareness>("GetAwarenessFromDpiAwarenessContext");
  const auto dpi = User32<GetDpi>("GetDpiForWindow");
  ASSERT_TRUE(context && awareness && dpi);
  constexpr int kPerMonitorAware = 2;  // DPI_AWARENESS_PER_MONITOR_AWARE
  EXPECT_EQ(awareness(context(app_->MainWindow())), kPerMonitorAware);
  EXPECT_EQ(static_cast<int>(dpi(app_->MainWindow())), DisplayDpi());
}

// Every edge of the form table scaled to the nearest pixel; a one-line edit box is at
// least a line of the font at that DPI, so only its top edge and width are fixed.
TEST_F(ScaledLayout, EveryControlIsAtItsPlaceScaledToTheDisplay) {
  const int dpi = DisplayDpi();
  const HWND main = app_->MainWindow();
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  const auto adjust = User32<AdjustForDpi>("AdjustWindowRectExForDpi");
  ASSERT_NE(adjust, nullptr);
  RECT frame96 = {};
  adjust(&frame96, GetWindowLongW(main, GWL_STYLE), FALSE, 0, 96);
  const rt::FormDesc& stored = form::MainWindow();
  RECT client;
  GetClientRect(main, &client);
  const RECT window = WindowRect(main);
  LOGFONTW font = {};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  // For the record: how the window comes out at this scale.
  RecordProperty("dpi", dpi);
  RecordProperty("window", std::to_string(window.right - window.left) + "x" + std::to_string(window.bottom - window.top));
  RecordProperty("client", std::to_string(client.right) + "x" + std::to_string(client.bottom));
  RecordProperty("font_height", static_cast<int>(font.lfHeight));
  EXPECT_EQ(client.right, MulDiv(stored.width - (frame96.right - frame96.left), dpi, 96));
  EXPECT_EQ(client.bottom, MulDiv(stored.height - (frame96.bottom - frame96.top), dpi, 96));

  for (int i = 0; i < form::kControlCount; ++i) {
    const rt::ControlDesc& c = stored.controls[i];
    const HWND control = app_->Control(rt::ControlRef{i});
    if (c.kind == rt::Kind::Timer) continue;
    SCOPED_TRACE(c.name);
    ASSERT_NE(control, nullptr);
    const RECT place = InClient(control, main);
    EXPECT_EQ(place.left, MulDiv(c.left, dpi, 96));
    EXPECT_EQ(place.top, MulDiv(c.top, dpi, 96));
    EXPECT_EQ(place.right, MulDiv(c.left + c.width, dpi, 96));
    if (c.kind == rt::Kind::EditBox)
      EXPECT_GE(place.bottom, MulDiv(c.top + c.height, dpi, 96));
    else
      EXPECT_EQ(place.bottom, MulDiv(c.top + c.height, dpi, 96));
  }
}

// The crosshair box's border is one pixel of the display in the border's colour on every
// side. A stretched window smooths it over two pixels in blends of its neighbours.
TEST_F(ScaledLayout, TheCrosshairBoxBorderIsOnePixelOfTheDisplay) {
  const RECT box = WindowRect(app_->Control(form::kCrosshair));
  const Pixels shown = Capture(harness::Inflated(box, 2));
  const uint32_t border = Rgb(GetSysColor(COLOR_WINDOWFRAME));
  const uint32_t face = Rgb(GetSysColor(COLOR_BTNFACE));
  const int width = box.right - box.left, height = box.bottom - box.top;
  // Across each side at a quarter and three quarters of its length, clear of the picture's
  // centre lines: the window's face, the border, then the picture's light ground.
  struct Across {
    POINT outside, edge, inside;
  };
  std::vector<Across> across;
  for (int step : {width / 4, 3 * width / 4}) {
    const int x = box.left + step;
    across.push_back({{x, box.top - 1}, {x, box.top}, {x, box.top + 1}});
    across.push_back({{x, box.bottom}, {x, box.bottom - 1}, {x, box.bottom - 2}});
  }
  for (int step : {height / 4, 3 * height / 4}) {
    const int y = box.top + step;
    across.push_back({{box.left - 1, y}, {box.left, y}, {box.left + 1, y}});
    across.push_back({{box.right, y}, {box.right - 1, y}, {box.right - 2, y}});
  }
  for (const Across& a : across) {
    SCOPED_TRACE("edge pixel " + std::to_string(a.edge.x) + "," + std::to_string(a.edge.y));
    EXPECT_EQ(shown.At(a.outside.x, a.outside.y), face);
    EXPECT_EQ(shown.At(a.edge.x, a.edge.y), border);
    EXPECT_NE(shown.At(a.inside.x, a.inside.y), border);
  }
}

// A label of this process with the same style, size, text and colours, drawn with the
// stock GUI font, which the system makes for its DPI: the program's label must show the
// very same pixels. Text smoothed up from a smaller font differs in most of its pixels.
LRESULT CALLBACK TwinParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CTLCOLORSTATIC) {
    const auto dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class TwinLabel {
 public:
  TwinLabel(const RECT& place, const std::wstring& text, DWORD style) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = TwinParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = L"LayoutTestTwin";
    RegisterClassW(&wc);
    const int width = place.right - place.left, height = place.bottom - place.top;
    parent_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, L"twin",
                              WS_POPUP, place.left, place.top, width, height, nullptr, nullptr, wc.hInstance, nullptr);
    label_ = CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, parent_,
                             nullptr, wc.hInstance, nullptr);
    SendMessageW(label_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    ShowWindow(parent_, SW_SHOWNOACTIVATE);
    UpdateWindow(parent_);
  }
  ~TwinLabel() { DestroyWindow(parent_); }
  TwinLabel(const TwinLabel&) = delete;
  TwinLabel& operator=(const TwinLabel&) = delete;
  HWND hwnd() const { return label_; }

 private:
  HWND parent_ = nullptr, label_ = nullptr;
};

// Pixels of text: dark, whether drawn sharp or smoothed.
int Inked(const Pixels& pixels) {
  return static_cast<int>(std::count_if(pixels.data.begin(), pixels.data.end(), [](uint32_t p) {
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128;
  }));
}

int Differing(const Pixels& a, const Pixels& b) {
  int differing = 0;
  for (std::size_t i = 0; i < a.data.size() && i < b.data.size(); ++i) differing += a.data[i] != b.data[i];
  return differing;
}

TEST_F(ScaledLayout, TheLabelsTextIsDrawnByTheFontAtTheDisplaysDpi) {
  const HWND hint = app_->Control(form::kPeriodLabel);
  const RECT place = WindowRect(hint);
  ASSERT_TRUE(harness::PumpUntil([&] { return Inked(Capture(place)) > 10; })) << "the label shows no text";

  // Beside the tool's window, where nothing else is.
  const RECT window = WindowRect(app_->MainWindow());
  const int below = window.bottom + 20;
  const RECT twinPlace = {place.left, below, place.right, below + (place.bottom - place.top)};
  const TwinLabel twin(twinPlace, harness::WideText(hint), static_cast<DWORD>(GetWindowLongW(hint, GWL_STYLE)) & 0xFFFF);
  // Both read until they agree: a window of an earlier test may still be leaving the
  // display, and the twin paints in its own time. A stretched label never agrees.
  int differing = -1;
  std::size_t pixels = 0;
  EXPECT_TRUE(harness::PumpUntil([&] {
    const Pixels program = Capture(place), drawn = Capture(WindowRect(twin.hwnd()));
    differing = Differing(program, drawn);
    pixels = program.data.size();
    return differing == 0;
  }, 3000)) << differing << " of " << pixels << " pixels differ, at " << DisplayDpi() << " dpi";
}

}  // namespace
