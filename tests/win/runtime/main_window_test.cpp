// The main window as the real runtime builds it from the real description: its
// settings, every control's place, style, text and visibility, the pictures on
// screen, the pointers and the text properties.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <cwctype>
#include <string>

#include "form/main_window.h"
#include "form/resource.h"
#include "runtime/dpi.h"
#include "runtime/form_desc.h"
#include "runtime/jpeg_picture.h"
#include "runtime/system_functions.h"
#include "tests/win/runtime/support.h"

namespace {

using namespace runtime_test;
using rt::ControlRef;

// Each property compiles on the kinds of control that have it and on no other.
template <typename C>
concept TakesInterval = requires(rt::Form& f, C c) { rt::SetInterval(f, c, 1); };
template <typename C>
concept TakesContent = requires(rt::Form& f, C c) { rt::SetContent(f, c, ""); };
template <typename C>
concept TakesCaption = requires(rt::Form& f, C c) { rt::SetCaption(f, c, ""); };
template <typename C>
concept TakesPicture = requires(rt::Form& f, C c) { rt::SetPicture(f, c, rt::Bytes{}); };
template <typename C>
concept TakesTextColour = requires(rt::Form& f, C c) { rt::SetTextColor(f, c, 0u); };

static_assert(TakesInterval<rt::Timer> && !TakesInterval<rt::Label> && !TakesInterval<int> &&
              !TakesInterval<ControlRef>);
static_assert(TakesContent<rt::EditBox> && !TakesContent<rt::Label> && !TakesContent<rt::Timer>);
static_assert(TakesCaption<rt::Label> && TakesCaption<rt::Button> && !TakesCaption<rt::EditBox> &&
              !TakesCaption<rt::Timer>);
static_assert(TakesPicture<rt::PictureBox> && !TakesPicture<rt::Button>);
static_assert(TakesTextColour<rt::TransparentLabel> && !TakesTextColour<rt::Label>);

constexpr int kWidth = 292;
constexpr int kHeight = 106;

class RuntimeMainWindow : public ::testing::Test, public MainWindowFixture {};

RECT PlaceInClient(HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

// The icon the window's caption and task-bar button show, big or small: the window's own
// where it was given one, else its class's.
HICON ShownIcon(HWND hwnd, WPARAM which) {
  if (const auto own = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, which, 0))) return own;
  return reinterpret_cast<HICON>(GetClassLongPtrW(hwnd, which == ICON_BIG ? GCLP_HICON : GCLP_HICONSM));
}

// A one-line edit box is at least one line of the font plus twice the edge height.
int EditHeight(int stored) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return std::max(stored, static_cast<int>(metrics.tmHeight) + 2 * GetSystemMetrics(SM_CYEDGE));
}

TEST_F(RuntimeMainWindow, WindowIsCentredFixedSizeWithCaptionAndMinimiseBoxOnly) {
  ASSERT_NE(hwnd, nullptr);
  RECT rect;
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.right - rect.left, kWidth);
  EXPECT_EQ(rect.bottom - rect.top, kHeight);
  EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2);
  EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2);

  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  for (LONG bit : {WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX, WS_CLIPCHILDREN, WS_VISIBLE})
    EXPECT_EQ(style & bit, bit) << std::hex << bit;
  for (LONG bit : {LONG{WS_THICKFRAME}, LONG{WS_MAXIMIZEBOX}, LONG{WS_MINIMIZE}, LONG{WS_MAXIMIZE}, LONG{WS_CHILD}, static_cast<LONG>(WS_POPUP)})
    EXPECT_EQ(style & bit, 0) << std::hex << bit;
  // The system adds the window edge to every captioned window; nothing else.
  EXPECT_EQ(GetWindowLongW(hwnd, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
  EXPECT_EQ(GetWindow(hwnd, GW_OWNER), nullptr);

  EXPECT_EQ(WindowText(hwnd), L"Corvane-Tremblix");
  EXPECT_EQ(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  EXPECT_NE(ShownIcon(hwnd, ICON_BIG), nullptr);
  EXPECT_NE(ShownIcon(hwnd, ICON_SMALL), nullptr);
  EXPECT_EQ(GetActiveWindow(), hwnd);
  EXPECT_EQ(Recorded().creates, 1);
}

struct Expected {
  ControlRef control;
  const wchar_t* className;  // null: a timer, with no window
  RECT place;                // client coordinates of the main window
  LONG style;                // bits that must be set (besides WS_CHILD | WS_CLIPSIBLINGS)
  LONG notStyle;             // bits that must be clear
  LONG exStyle;              // the whole extended style
  const wchar_t* text;
  bool visible;
};

constexpr LONG kEditForbidden = ES_READONLY | ES_PASSWORD | ES_UPPERCASE | ES_LOWERCASE |
                                ES_NUMBER | ES_MULTILINE | ES_NOHIDESEL | ES_RIGHT;

// clang-format off
const Expected kControls[] = {
  {form::kColourTimer,     nullptr,                     {240, 48, 264,  72}, 0, 0, 0, nullptr, false},
  {form::kContactLabel, L"TremblixTransparentLabel", {144, 32, 280,  48}, 0, WS_BORDER | WS_TABSTOP,
   WS_EX_TRANSPARENT, nullptr /* checked below */, true},
  {form::kBanner,   L"TremblixPictureBox",       {192,  8, 288,  32}, 0, WS_BORDER | WS_TABSTOP, 0, L"", true},
  {form::kPeriodLabel,     L"Static",                   { 40, 24, 144,  40}, SS_CENTERIMAGE | SS_NOPREFIX,
   WS_BORDER | WS_TABSTOP | SS_NOTIFY | SS_ENDELLIPSIS | SS_PATHELLIPSIS | SS_SUNKEN, 0,
   L"看电脑性能调 ms", true},
  {form::kPeriodBox,   L"Edit",                     { 40,  8, 136,  8 + EditHeight(16)},
   WS_TABSTOP | ES_AUTOHSCROLL, kEditForbidden | ES_CENTER, WS_EX_CLIENTEDGE, L"1", true},
  {form::kTitleLabel,     L"Static",                   {  8, 56, 280,  72}, SS_CENTERIMAGE | SS_NOPREFIX,
   WS_BORDER | WS_TABSTOP | SS_NOTIFY | SS_ENDELLIPSIS | SS_PATHELLIPSIS | SS_SUNKEN, 0, L"", true},
  {form::kClickTimer,     nullptr,                     {320, 40, 360,  72}, 0, 0, 0, nullptr, false},
  {form::kStartStopButton,     L"Button",                   {144,  8, 184,  32}, WS_TABSTOP | BS_MULTILINE,
   BS_DEFPUSHBUTTON | BS_BITMAP | BS_ICON, 0, L"开始", true},
  {form::kPollTimer,     nullptr,                     {101, 76, 125, 100}, 0, 0, 0, nullptr, false},
  {form::kHandleBox,   L"Edit",                     {158, 85, 262, 85 + EditHeight(33)},
   WS_TABSTOP | ES_AUTOHSCROLL | ES_CENTER, kEditForbidden, WS_EX_CLIENTEDGE, L"", false},
  {form::kCrosshair,   L"TremblixPictureBox",       {  5,  5,  37,  37}, WS_BORDER, WS_TABSTOP, 0, L"", true},
};
// clang-format on

TEST_F(RuntimeMainWindow, ControlsHaveTheirPlacesStylesTextsAndVisibility) {
  ASSERT_NE(form, nullptr);
  HFONT guiFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  for (const Expected& e : kControls) {
    SCOPED_TRACE(e.control.index);
    HWND child = Child(e.control);
    if (!e.className) {
      EXPECT_EQ(child, nullptr) << "a timer has no window";
      continue;
    }
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), hwnd);
    EXPECT_EQ(_wcsicmp(ClassOf(child).c_str(), e.className), 0) << ClassOf(child);
    const RECT place = PlaceInClient(child);
    EXPECT_EQ(place.left, e.place.left);
    EXPECT_EQ(place.top, e.place.top);
    EXPECT_EQ(place.right, e.place.right);
    EXPECT_EQ(place.bottom, e.place.bottom);

    const LONG style = GetWindowLongW(child, GWL_STYLE);
    const LONG must = e.style | WS_CHILD | WS_CLIPSIBLINGS;
    EXPECT_EQ(style & must, must) << std::hex << style;
    EXPECT_EQ(style & e.notStyle, 0) << std::hex << style;
    EXPECT_EQ(style & WS_DISABLED, 0);
    EXPECT_EQ(GetWindowLongW(child, GWL_EXSTYLE), e.exStyle);
    EXPECT_EQ(IsWindowVisible(child) != FALSE, e.visible);
    if (e.text) {
      EXPECT_EQ(WindowText(child), e.text);
    }
    if (!ClassOf(child).starts_with(L"Tremblix")) {  // the runtime's own classes draw with it
      EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)), guiFont);
    }
  }
}

TEST_F(RuntimeMainWindow, LabelsAreOneLeftAlignedLineAndTheButtonAnOrdinaryPushButton) {
  for (ControlRef label : {form::kTitleLabel, form::kPeriodLabel})
    EXPECT_EQ(GetWindowLongW(Child(label), GWL_STYLE) & SS_TYPEMASK, SS_LEFTNOWORDWRAP);
  EXPECT_EQ(GetWindowLongW(Child(form::kStartStopButton), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
}

TEST_F(RuntimeMainWindow, ContactTextIsFiveSpacesBrandQqAndANineDigitNumber) {
  const std::wstring text = WindowText(Child(form::kContactLabel));
  const std::wstring lead = L"     Corvaneqq";
  ASSERT_EQ(text.size(), lead.size() + 9) << text.c_str();
  EXPECT_EQ(text.substr(0, lead.size()), lead);
  EXPECT_TRUE(std::all_of(text.begin() + lead.size(), text.end(), iswdigit)) << text.c_str();
  EXPECT_EQ(rt::TextColor(*form, form::kContactLabel), 0u);
}

TEST_F(RuntimeMainWindow, HiddenHandleBoxCanBeWrittenAndReadBack) {
  EXPECT_FALSE(IsWindowVisible(Child(form::kHandleBox)));
  EXPECT_EQ(rt::Content(*form, form::kHandleBox), "");
  rt::SetContent(*form, form::kHandleBox, "-2147483648");
  EXPECT_EQ(rt::Content(*form, form::kHandleBox), "-2147483648");
  EXPECT_FALSE(IsWindowVisible(Child(form::kHandleBox)));
}

TEST_F(RuntimeMainWindow, TextsRoundTripAsGbk) {
  const std::string title = "记事本 - A&B \xA3\xB2";  // a full-width digit 2 as raw GBK bytes
  rt::SetCaption(*form, form::kStartStopButton, "停止");
  rt::SetCaption(*form, form::kTitleLabel, title);
  EXPECT_EQ(rt::Caption(*form, form::kStartStopButton), "停止");
  EXPECT_EQ(rt::Caption(*form, form::kTitleLabel), title);
  EXPECT_EQ(WindowText(Child(form::kStartStopButton)), L"停止");
  EXPECT_EQ(WindowText(Child(form::kTitleLabel)), Wide(title)) << "shown as the GBK text means";
  // DEL is the last unit that is the same byte in code page 936; the euro sign (byte 0x80)
  // and é (two bytes) come from units above it.
  for (const std::string text : {"２５０", "", "1\x7F", "\x80", "caf\xA8\xA6 12"}) {
    SCOPED_TRACE(text);
    rt::SetContent(*form, form::kPeriodBox, text);
    EXPECT_EQ(rt::Content(*form, form::kPeriodBox), text);
    EXPECT_EQ(WindowText(Child(form::kPeriodBox)), Wide(text)) << "shown as the GBK text means";
  }
}

TEST_F(RuntimeMainWindow, EditBoxesHaveNoLengthLimit) {
  for (ControlRef box : {form::kHandleBox, form::kPeriodBox})
    EXPECT_GT(SendMessageW(Child(box), EM_GETLIMITTEXT, 0, 0), 0x7FFF0000);
  const std::string longText(40000, '7');
  rt::SetContent(*form, form::kPeriodBox, longText);
  EXPECT_EQ(rt::Content(*form, form::kPeriodBox), longText);
}

// A content is read in one call when it fits a short buffer and read again whole when it
// may not: every length around that line comes back whole, GBK included.
TEST_F(RuntimeMainWindow, ContentsOfEveryLengthReadBackWhole) {
  const std::string fullWidthTwo = "\xA3\xB2";  // one UTF-16 unit, two GBK bytes
  for (const size_t units : {1u, 61u, 62u, 63u, 64u, 65u, 127u, 128u, 129u, 1000u}) {
    for (const bool gbkAtEnd : {false, true}) {
      const std::string text = gbkAtEnd ? std::string(units - 1, '7') + fullWidthTwo : std::string(units, '7');
      SCOPED_TRACE(std::to_string(units) + (gbkAtEnd ? " units ending in a full-width digit" : " digits"));
      rt::SetContent(*form, form::kHandleBox, text);
      EXPECT_EQ(rt::Content(*form, form::kHandleBox), text);
    }
  }
}

TEST_F(RuntimeMainWindow, PointerOverEachControlIsItsOwn) {
  struct Case {
    ControlRef control;
    HCURSOR expected;
  };
  const Case cases[] = {
      {form::kCrosshair, LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_ARROW_POINTER))},
      {form::kBanner, LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND))},
      {form::kStartStopButton, LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW))},
  };
  ASSERT_NE(cases[0].expected, nullptr) << "the arrow pointer resource is in the module";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control.index);
    SetCursor(nullptr);
    HWND child = Child(c.control);
    SendMessageW(child, WM_SETCURSOR, reinterpret_cast<WPARAM>(child),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), c.expected);
  }
}

struct Dib {
  std::vector<COLORREF> pixels;
  int width = 0, height = 0;
};

Dib Decoded(rt::Bytes jpeg) {
  rt::Picture picture = rt::DecodeJpeg(jpeg);
  Dib dib{{}, picture.width, picture.height};
  DIBSECTION section = {};
  if (!picture.bitmap || !GetObjectW(picture.bitmap, sizeof section, &section)) return dib;
  const auto* quads = static_cast<const RGBQUAD*>(section.dsBm.bmBits);
  for (int i = 0; i < picture.width * picture.height; ++i)
    dib.pixels.push_back(RGB(quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue));
  return dib;
}

int Brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

TEST_F(RuntimeMainWindow, BannerIsDrawnUnscaledAtTopLeftWithBackgroundStrips) {
  const Dib banner = Decoded(form::BannerPicture());
  ASSERT_EQ(banner.width, 90);
  ASSERT_EQ(banner.height, 22);
  HWND box = Child(form::kBanner);
  // The box runs past the main window's client area; only the part inside it shows.
  RECT client;
  GetClientRect(hwnd, &client);
  const int visible = std::min(96, static_cast<int>(client.right) - 192);
  ASSERT_GT(visible, 90);
  const std::vector<COLORREF> shown = ScreenPixels(ClientToScreenRect(box, {0, 0, visible, 24}));
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  int mismatches = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < visible; ++x) {
      const COLORREF expected = (x < 90 && y < 22) ? banner.pixels[y * 90 + x] : face;
      if (shown[y * visible + x] != expected) {
        if (++mismatches <= 10)
          ADD_FAILURE() << x << "," << y << std::hex << " shown " << shown[y * visible + x]
                        << " expected " << expected;
      }
    }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(RuntimeMainWindow, ArrowPictureIsScaledIntoTheAreaInsideTheBorder) {
  HWND box = Child(form::kCrosshair);
  RECT client;
  GetClientRect(box, &client);
  ASSERT_EQ(client.right, 30);
  ASSERT_EQ(client.bottom, 30);
  const std::vector<COLORREF> shown = ScreenPixels(ClientToScreenRect(box, {-1, -1, 31, 31}));
  auto at = [&](int x, int y) { return shown[(y + 1) * 32 + (x + 1)]; };
  // The white ground reaches all four corners of the area, the black arrow's hub sits
  // at its centre; at natural size the centre would be white ground.
  for (POINT corner : {POINT{0, 0}, POINT{29, 0}, POINT{0, 29}, POINT{29, 29}})
    EXPECT_GT(Brightness(at(corner.x, corner.y)), 3 * 200) << corner.x << "," << corner.y;
  EXPECT_LT(Brightness(at(15, 15)), 3 * 100);
  EXPECT_NE(at(-1, -1), at(0, 0)) << "the one-pixel border";
}

TEST_F(RuntimeMainWindow, SettingAPictureRedrawsTheBoxWithIt) {
  HWND box = Child(form::kCrosshair);
  const RECT area = ClientToScreenRect(box, {0, 0, 30, 30});
  const std::vector<COLORREF> arrow = ScreenPixels(area);
  rt::SetPicture(*form, form::kCrosshair, form::BareCrosshairPicture());
  auto darkest = [&] {
    const std::vector<COLORREF> pixels = ScreenPixels(area);
    return Brightness(*std::min_element(pixels.begin(), pixels.end(), [](COLORREF a, COLORREF b) {
      return Brightness(a) < Brightness(b);
    }));
  };
  ASSERT_LT(darkest(), 3 * 50) << "the black arrow is shown";
  // Only the white ground and the cyan lines are left.
  ASSERT_TRUE(PumpUntil([&] { return darkest() > 3 * 100; }));
  rt::SetPicture(*form, form::kCrosshair, form::ArrowPicture());
  EXPECT_TRUE(PumpUntil([&] { return ScreenPixels(area) == arrow; }));
}

bool Reddish(COLORREF c) { return GetRValue(c) > GetGValue(c) + 60 && GetRValue(c) > GetBValue(c) + 60; }

TEST_F(RuntimeMainWindow, NewTextColourRepaintsTheWindowUnderTheLabel) {
  const RECT inClient = {144, 32, 280, 48};
  const RECT label = ClientToScreenRect(hwnd, inClient);
  const COLORREF kStain = RGB(0, 0, 0);
  auto stained = [&] {
    const std::vector<COLORREF> pixels = ScreenPixels(label);
    return std::count(pixels.begin(), pixels.end(), kStain);
  };
  // Black over the whole label, drawn into the main window itself, children included.
  HDC dc = GetDCEx(hwnd, nullptr, DCX_CACHE);
  PatBlt(dc, inClient.left, inClient.top, 136, 16, BLACKNESS);
  ReleaseDC(hwnd, dc);
  ASSERT_TRUE(PumpUntil([&] { return stained() == 136 * 16; }));
  rt::SetTextColor(*form, form::kContactLabel, RGB(255, 0, 0));
  EXPECT_TRUE(PumpUntil([&] {
    const std::vector<COLORREF> pixels = ScreenPixels(label);
    return std::count_if(pixels.begin(), pixels.end(), Reddish) > 20 && stained() == 0;
  })) << "stained pixels left: " << stained();
}

// user32's per-DPI functions, which every system the tests run on has.
template <typename Fn>
Fn User32(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}
using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using MetricForDpi = int(WINAPI*)(int, UINT);
constexpr UINT kGetDpiScaledSize = 0x02E4;  // WM_GETDPISCALEDSIZE

// The window meets another DPI as per-monitor version 2 has the system do it: asked for
// its size at that DPI, then given a rectangle of that size where it stands.
RECT ChangeDpi(HWND hwnd, int dpi) {
  RECT now;
  GetWindowRect(hwnd, &now);
  SIZE size = {MulDiv(now.right - now.left, dpi, 96), MulDiv(now.bottom - now.top, dpi, 96)};
  SendMessageW(hwnd, kGetDpiScaledSize, dpi, reinterpret_cast<LPARAM>(&size));
  RECT suggested = {now.left, now.top, now.left + size.cx, now.top + size.cy};
  SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  return suggested;
}

SIZE FrameAt(int dpi, HWND hwnd) {
  RECT frame = {};
  User32<AdjustForDpi>("AdjustWindowRectExForDpi")(&frame, GetWindowLongW(hwnd, GWL_STYLE), FALSE, 0, dpi);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

// The size of a cursor or an icon; its bitmaps are given back at once.
int IconWidth(HICON icon) {
  ICONINFO info = {};
  if (!GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap = {};
  GetObjectW(info.hbmMask, sizeof bitmap, &bitmap);
  DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return bitmap.bmWidth;
}

LONG FontHeight(HFONT font) {
  LOGFONTW logFont = {};
  return GetObjectW(font, sizeof logFont, &logFont) ? logFont.lfHeight : 0;
}

HCURSOR PointerOver(HWND child) {
  SetCursor(nullptr);
  SendMessageW(child, WM_SETCURSOR, reinterpret_cast<WPARAM>(child), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return GetCursor();
}

// Moved to monitors of 150 % and 125 % and back, the window lays out its form anew each
// time, at the size the system is told; what it made for one DPI goes with the next.
TEST_F(RuntimeMainWindow, LaysItselfOutAnewAtEachDpiAndKeepsNothingOfTheLast) {
  const auto metric = User32<MetricForDpi>("GetSystemMetricsForDpi");
  ASSERT_TRUE(metric && User32<AdjustForDpi>("AdjustWindowRectExForDpi"));
  HDC screen = GetDC(nullptr);
  const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  ASSERT_EQ(systemDpi, 96) << "the in-process tests run at 100 %";
  const auto stockFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const SIZE frame96 = FrameAt(96, hwnd);
  const SIZE client96 = {kWidth - frame96.cx, kHeight - frame96.cy};
  HFONT lastFont = nullptr;
  HICON lastIcons[2] = {};
  HCURSOR lastPointer = nullptr;
  for (int dpi : {144, 120, 96}) {
    SCOPED_TRACE(dpi);
    const RECT suggested = ChangeDpi(hwnd, dpi);
    harness::Pump();
    const SIZE frame = FrameAt(dpi, hwnd);
    EXPECT_EQ(suggested.right - suggested.left, MulDiv(client96.cx, dpi, 96) + frame.cx);
    EXPECT_EQ(suggested.bottom - suggested.top, MulDiv(client96.cy, dpi, 96) + frame.cy);
    // The suggested top-left, and the form's client area in the frame the window has (under
    // Wine, which scales no frame, the system's).
    RECT window, client;
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    EXPECT_EQ(window.left, suggested.left);
    EXPECT_EQ(window.top, suggested.top);
    EXPECT_EQ(client.right, MulDiv(client96.cx, dpi, 96));
    EXPECT_EQ(client.bottom, MulDiv(client96.cy, dpi, 96));

    const auto font = reinterpret_cast<HFONT>(SendMessageW(Child(form::kStartStopButton), WM_GETFONT, 0, 0));
    EXPECT_EQ(FontHeight(font), MulDiv(FontHeight(stockFont), dpi, systemDpi));
    EXPECT_EQ(font == stockFont, dpi == systemDpi) << "the stock font serves the system's DPI only";
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    for (const Expected& e : kControls) {
      if (!e.className) continue;
      SCOPED_TRACE(e.control.index);
      const rt::ControlDesc& stored = form::MainWindow().controls[e.control.index];
      HWND child = Child(e.control);
      if (!ClassOf(child).starts_with(L"Tremblix")) {  // the runtime's own classes draw with it
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)), font);
      }
      // Each edge to the nearest pixel; a one-line edit box grows to a line of its font.
      RECT expected = {MulDiv(stored.left, dpi, 96), MulDiv(stored.top, dpi, 96),
                       MulDiv(stored.left + stored.width, dpi, 96), MulDiv(stored.top + stored.height, dpi, 96)};
      if (e.className == std::wstring(L"Edit"))
        expected.bottom = std::max(expected.bottom, expected.top + metrics.tmHeight + 2 * metric(SM_CYEDGE, dpi));
      const RECT place = PlaceInClient(child);
      EXPECT_TRUE(EqualRect(&place, &expected)) << place.left << "," << place.top << "," << place.right << ","
                                                << place.bottom;
    }

    // The banner at natural size scales with the form: its strips keep their share of the box.
    const int bannerRight = MulDiv(90, dpi, 96), bannerBottom = MulDiv(22, dpi, 96);
    const std::vector<COLORREF> banner = ScreenPixels(ClientToScreenRect(Child(form::kBanner), {0, 0, bannerRight + 2, bannerBottom + 1}));
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    auto at = [&](int x, int y) { return banner[y * (bannerRight + 2) + x]; };
    int pictureInLastColumn = 0, pictureInLastRow = 0;
    for (int y = 0; y < bannerBottom; ++y) {
      EXPECT_EQ(at(bannerRight, y), face) << "the right strip, row " << y;
      pictureInLastColumn += at(bannerRight - 1, y) != face;
    }
    for (int x = 0; x < bannerRight; ++x) {
      EXPECT_EQ(at(x, bannerBottom), face) << "the bottom strip, column " << x;
      pictureInLastRow += at(x, bannerBottom - 1) != face;
    }
    EXPECT_GT(pictureInLastColumn, bannerBottom / 2) << "the picture does not reach its scaled width";
    EXPECT_GT(pictureInLastRow, bannerRight / 2) << "the picture does not reach its scaled height";

    const HCURSOR pointer = PointerOver(Child(form::kCrosshair));
    const HICON icons[2] = {ShownIcon(hwnd, ICON_BIG), ShownIcon(hwnd, ICON_SMALL)};
    EXPECT_EQ(IconWidth(pointer), metric(SM_CXCURSOR, dpi));
    EXPECT_EQ(IconWidth(icons[0]), metric(SM_CXICON, dpi));
    EXPECT_EQ(IconWidth(icons[1]), metric(SM_CXSMICON, dpi));
    // What the last DPI made is gone: the font, the icons and the pointer.
    if (lastFont) {
      EXPECT_EQ(GetObjectType(lastFont), 0u) << "the font made for the last DPI was kept";
    }
    for (HICON last : lastIcons) {
      if (last) {
        EXPECT_EQ(IconWidth(last), 0) << "an icon made for the last DPI was kept";
      }
    }
    if (lastPointer) {
      EXPECT_EQ(IconWidth(lastPointer), 0) << "the pointer made for the last DPI was kept";
    }
    const bool made = dpi != systemDpi;
    lastFont = made ? font : nullptr;
    lastIcons[0] = made ? icons[0] : nullptr, lastIcons[1] = made ? icons[1] : nullptr;
    lastPointer = made ? pointer : nullptr;
  }
  // Back at the system's DPI, the window is as it was made.
  RECT window;
  GetWindowRect(hwnd, &window);
  EXPECT_EQ(window.right - window.left, kWidth);
  EXPECT_EQ(window.bottom - window.top, kHeight);
  EXPECT_EQ(PointerOver(Child(form::kCrosshair)), LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_ARROW_POINTER)));
}

// The runtime as an older Windows has it, for one test: the names hidden from its look-up
// or found at a stand-in; the system's own again at the end.
struct OlderWindows {
  explicit OlderWindows(std::initializer_list<const char*> missing) {
    for (const char* name : missing) sys::StandIn(name, nullptr);
  }
  ~OlderWindows() { sys::ReleaseLibraries(); }
};

// Windows 8.1 has none of these; Windows 10 1607 has them all and still runs the program
// per-monitor version 1, since it knows no version 2.
constexpr std::initializer_list<const char*> kWindows10Functions = {"GetDpiForWindow", "AdjustWindowRectExForDpi",
                                                                    "GetSystemMetricsForDpi"};

RECT FormRect(rt::ControlRef control, int dpi) {
  const rt::ControlDesc& stored = form::MainWindow().controls[control.index];
  return {MulDiv(stored.left, dpi, 96), MulDiv(stored.top, dpi, 96), MulDiv(stored.left + stored.width, dpi, 96),
          MulDiv(stored.top + stored.height, dpi, 96)};
}

SIZE ClientSize(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  return {client.right, client.bottom};
}

// After WM_DPICHANGED to `dpi` with the rectangle `suggested`: the window keeps its
// top-left, its client area is the form's at that DPI exactly, and the title label sits
// where the form puts it, whole.
void ExpectLaidOutAt(const MainWindowFixture& window, SIZE client96, const RECT& suggested, int dpi) {
  const SIZE client = ClientSize(window.hwnd);
  EXPECT_EQ(client.cx, MulDiv(client96.cx, dpi, 96));
  EXPECT_EQ(client.cy, MulDiv(client96.cy, dpi, 96));
  RECT now;
  GetWindowRect(window.hwnd, &now);
  EXPECT_EQ(now.left, suggested.left);
  EXPECT_EQ(now.top, suggested.top);
  const RECT title = PlaceInClient(window.Child(form::kTitleLabel)), expected = FormRect(form::kTitleLabel, dpi);
  EXPECT_TRUE(EqualRect(&title, &expected)) << "the title label at " << title.top << "-" << title.bottom;
  EXPECT_LE(title.bottom, client.cy) << "the title label is cut off";
}

// Per-monitor version 1 (Windows 8.1, Windows 10 before 1703) scales neither the frame nor
// the title bar, asks no WM_GETDPISCALEDSIZE, and suggests the whole outer size scaled,
// at the top-left of the window on its new monitor. Taken as it is, that leaves the client
// area a share of the frame too large at 150 %, and too small on the way back, where the
// title label is cut off.
TEST(RuntimeMainWindowPerMonitorV1, KeepsTheFormsClientAreaAtEachDpi) {
  struct Case {
    const char* system;
    std::initializer_list<const char*> missing;
  };
  for (const Case& c : {Case{"Windows 8.1", kWindows10Functions}, Case{"Windows 10 1607", {}}}) {
    SCOPED_TRACE(c.system);
    const OlderWindows older(c.missing);
    const MainWindowFixture window;
    ASSERT_NE(window.form, nullptr);
    const SIZE client96 = ClientSize(window.hwnd);
    int from = 96;
    for (int dpi : {120, 144, 96}) {
      SCOPED_TRACE(dpi);
      RECT now;
      GetWindowRect(window.hwnd, &now);
      const RECT suggested = {now.left + 16, now.top + 8, now.left + 16 + MulDiv(now.right - now.left, dpi, from),
                              now.top + 8 + MulDiv(now.bottom - now.top, dpi, from)};
      SendMessageW(window.hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
      from = dpi;
      ExpectLaidOutAt(window, client96, suggested, dpi);
    }
  }
}

// The window's awareness as the system tells it, through stand-ins. A context carries flags
// besides the awareness, so the window's is not the constant's bits, and only the system's
// comparison (stood in here too) says they are one awareness.
enum class Awareness { kV2, kV1, kMissing };  // kMissing: the system lacks both functions
const auto kV2WithFlags = reinterpret_cast<DPI_AWARENESS_CONTEXT>(intptr_t{0x122});
const auto kV1WithFlags = reinterpret_cast<DPI_AWARENESS_CONTEXT>(intptr_t{0x112});
struct AwarenessQuery {
  DPI_AWARENESS_CONTEXT context = nullptr;
  HWND askedFor = nullptr;
} awarenessQuery;

DPI_AWARENESS_CONTEXT WINAPI GetWindowDpiAwarenessContextStandIn(HWND hwnd) {
  awarenessQuery.askedFor = hwnd;
  return awarenessQuery.context;
}

BOOL WINAPI AreDpiAwarenessContextsEqualStandIn(DPI_AWARENESS_CONTEXT a, DPI_AWARENESS_CONTEXT b) {
  auto awareness = [](DPI_AWARENESS_CONTEXT c) {
    if (c == kV2WithFlags || c == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) return 2;
    if (c == kV1WithFlags || c == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE) return 1;
    return 0;
  };
  return awareness(a) != 0 && awareness(a) == awareness(b);
}

template <typename Fn>
FARPROC Address(Fn* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

// Per-monitor version 2 as Windows draws it: the frame and title bar made for the DPI the
// window was last told, from its next sizing on. Wine draws every window's at the system's
// DPI, so the window's non-client area is given it here, as Windows would make it.
class ScaledFrame {
 public:
  explicit ScaledFrame(HWND hwnd) : hwnd_(hwnd) {
    self_ = this;
    original_ = SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc));
  }
  ~ScaledFrame() {
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, original_);
    self_ = nullptr;
  }
  ScaledFrame(const ScaledFrame&) = delete;
  ScaledFrame& operator=(const ScaledFrame&) = delete;
  void MoveTo(int dpi) { dpi_ = dpi; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCALCSIZE) {
      RECT& rect = *reinterpret_cast<RECT*>(lParam);  // the window's, first in either form
      RECT frame = {};
      User32<AdjustForDpi>("AdjustWindowRectExForDpi")(&frame, GetWindowLongW(hwnd, GWL_STYLE), FALSE, 0, self_->dpi_);
      rect = {rect.left - frame.left, rect.top - frame.top, rect.right - frame.right, rect.bottom - frame.bottom};
      return 0;
    }
    return CallWindowProcW(reinterpret_cast<WNDPROC>(self_->original_), hwnd, message, wParam, lParam);
  }
  static inline ScaledFrame* self_ = nullptr;
  HWND hwnd_;
  LONG_PTR original_ = 0;
  int dpi_ = 96;
};

struct AwarenessCase {
  const char* name;
  Awareness awareness;
  bool asked;        // WM_GETDPISCALEDSIZE comes before WM_DPICHANGED
  bool scaledFrame;  // the frame drawn for the window's DPI, as Windows does under version 2
};
void PrintTo(const AwarenessCase& c, std::ostream* out) { *out << c.name; }

class RuntimeMainWindowAwareness : public ::testing::TestWithParam<AwarenessCase> {};

// Whichever messages come, the window keeps the suggested top-left and has the form's
// client area at each DPI, exactly, in the frame its awareness has the system draw.
TEST_P(RuntimeMainWindowAwareness, KeepsTheFormsClientAreaAtEachDpi) {
  const AwarenessCase& c = GetParam();
  const OlderWindows older(c.awareness == Awareness::kMissing ? kWindows10Functions
                                                             : std::initializer_list<const char*>{});
  if (c.awareness == Awareness::kMissing) {
    sys::StandIn("GetWindowDpiAwarenessContext", nullptr);
    sys::StandIn("AreDpiAwarenessContextsEqual", nullptr);
  } else {
    awarenessQuery = {c.awareness == Awareness::kV2 ? kV2WithFlags : kV1WithFlags, nullptr};
    sys::StandIn("GetWindowDpiAwarenessContext", Address(&GetWindowDpiAwarenessContextStandIn));
    sys::StandIn("AreDpiAwarenessContextsEqual", Address(&AreDpiAwarenessContextsEqualStandIn));
  }
  const MainWindowFixture window;
  ASSERT_NE(window.form, nullptr);
  const SIZE client96 = ClientSize(window.hwnd);
  std::optional<ScaledFrame> scaled;
  if (c.scaledFrame) scaled.emplace(window.hwnd);
  int from = 96;
  for (int dpi : {120, 144, 96}) {
    SCOPED_TRACE(dpi);
    if (scaled) scaled->MoveTo(dpi);
    RECT now;
    GetWindowRect(window.hwnd, &now);
    SIZE size = {MulDiv(now.right - now.left, dpi, from), MulDiv(now.bottom - now.top, dpi, from)};
    if (c.asked) SendMessageW(window.hwnd, kGetDpiScaledSize, dpi, reinterpret_cast<LPARAM>(&size));
    const RECT suggested = {now.left + 16, now.top + 8, now.left + 16 + size.cx, now.top + 8 + size.cy};
    SendMessageW(window.hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    from = dpi;
    ExpectLaidOutAt(window, client96, suggested, dpi);
  }
  if (c.awareness != Awareness::kMissing) {
    EXPECT_EQ(awarenessQuery.askedFor, window.hwnd) << "the awareness was not asked of the window";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, RuntimeMainWindowAwareness,
    ::testing::Values(
        // Windows 10 1703 and later.
        AwarenessCase{"V2Asked", Awareness::kV2, true, true},
        AwarenessCase{"V2NotAsked", Awareness::kV2, false, true},
        // Wine runs version 2 and draws the frame at the system's DPI.
        AwarenessCase{"V2AskedInAnUnscaledFrame", Awareness::kV2, true, false},
        AwarenessCase{"V2NotAskedInAnUnscaledFrame", Awareness::kV2, false, false},
        // Windows 10 1607, and a version-1 window asked all the same.
        AwarenessCase{"V1", Awareness::kV1, false, false},
        AwarenessCase{"V1Asked", Awareness::kV1, true, false},
        // Windows 8.1: neither function, so no version 2.
        AwarenessCase{"FunctionsMissing", Awareness::kMissing, false, false}),
    [](const ::testing::TestParamInfo<AwarenessCase>& info) { return info.param.name; });

// A stand-in for shcore's GetDpiForMonitor: what it was asked, and what it answers.
struct MonitorQuery {
  HRESULT result = S_OK;
  UINT dpi = 0;
  int calls = 0;
  HMONITOR monitor = nullptr;
  int type = -1;
} monitorQuery;

HRESULT WINAPI GetDpiForMonitorStandIn(HMONITOR monitor, int type, UINT* dpiX, UINT* dpiY) {
  ++monitorQuery.calls;
  monitorQuery.monitor = monitor;
  monitorQuery.type = type;
  if (SUCCEEDED(monitorQuery.result)) *dpiX = *dpiY = monitorQuery.dpi;
  return monitorQuery.result;
}

FARPROC MonitorStandIn() { return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&GetDpiForMonitorStandIn)); }

// Without GetDpiForWindow (Windows 8.1) the window's DPI is its monitor's effective DPI, as
// shcore tells it; where that is not told either (Windows 7), the system's.
TEST(RuntimeMainWindowPerMonitorV1, TakesTheMonitorsDpiWhereTheWindowsIsNotTold) {
  constexpr UINT kMonitorDpi = 144;
  constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
  struct Case {
    const char* system;
    bool windowDpi;    // GetDpiForWindow is there
    bool monitorDpi;   // GetDpiForMonitor is there
    HRESULT result;    // and answers this
    int expected;
  };
  const Case cases[] = {
      {"Windows 8.1", false, true, S_OK, static_cast<int>(kMonitorDpi)},
      {"Windows 8.1, the monitor not told", false, true, E_INVALIDARG, 96},
      {"Windows 7", false, false, S_OK, 96},
      {"Windows 10: the window's own", true, true, S_OK, 96},
  };
  const MainWindowFixture window;
  ASSERT_NE(window.form, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    const OlderWindows older(c.windowDpi ? std::initializer_list<const char*>{} : kWindows10Functions);
    sys::StandIn("GetDpiForMonitor", c.monitorDpi ? MonitorStandIn() : nullptr);
    monitorQuery = {c.result, kMonitorDpi};
    EXPECT_EQ(rt::WindowDpi(window.hwnd), c.expected);
    EXPECT_EQ(monitorQuery.calls, !c.windowDpi && c.monitorDpi ? 1 : 0);
    if (monitorQuery.calls) {
      EXPECT_EQ(monitorQuery.monitor, MonitorFromWindow(window.hwnd, MONITOR_DEFAULTTONEAREST));
      EXPECT_EQ(monitorQuery.type, kEffectiveDpi);
    }
  }
}

// Made on a monitor of 150 % under Windows 8.1, the window is laid out for it at once, in
// the frame that version 1 leaves at the system's DPI; moved to one of 100 %, it has the
// client area it has there, the title label whole.
TEST(RuntimeMainWindowPerMonitorV1, IsMadeForItsMonitorsDpiAndKeepsItsClientAreaOnAMove) {
  const OlderWindows older(kWindows10Functions);
  sys::StandIn("GetDpiForMonitor", MonitorStandIn());
  monitorQuery = {S_OK, 144};
  const MainWindowFixture window;
  ASSERT_NE(window.form, nullptr);
  RECT frame = {};
  AdjustWindowRectEx(&frame, GetWindowLongW(window.hwnd, GWL_STYLE), FALSE, 0);
  const SIZE client = ClientSize(window.hwnd);
  EXPECT_EQ(client.cx, MulDiv(kWidth - (frame.right - frame.left), 144, 96));
  EXPECT_EQ(client.cy, MulDiv(kHeight - (frame.bottom - frame.top), 144, 96));
  const RECT title = PlaceInClient(window.Child(form::kTitleLabel)), expected = FormRect(form::kTitleLabel, 144);
  EXPECT_TRUE(EqualRect(&title, &expected)) << "the title label at " << title.top << "-" << title.bottom;
  const auto font = reinterpret_cast<HFONT>(SendMessageW(window.Child(form::kStartStopButton), WM_GETFONT, 0, 0));
  EXPECT_EQ(FontHeight(font), MulDiv(FontHeight(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))), 144, 96));

  RECT now;
  GetWindowRect(window.hwnd, &now);
  const RECT suggested = {now.left, now.top, now.left + MulDiv(now.right - now.left, 96, 144),
                          now.top + MulDiv(now.bottom - now.top, 96, 144)};
  SendMessageW(window.hwnd, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
  const SIZE moved = ClientSize(window.hwnd);
  EXPECT_EQ(moved.cx, kWidth - (frame.right - frame.left));
  EXPECT_EQ(moved.cy, kHeight - (frame.bottom - frame.top));
  EXPECT_LE(PlaceInClient(window.Child(form::kTitleLabel)).bottom, moved.cy) << "the title label is cut off";
}

TEST_F(RuntimeMainWindow, ControlHandlesAreThe32BitValuesOfTheWindows) {
  for (ControlRef c : std::initializer_list<ControlRef>{form::kCrosshair, form::kHandleBox,
                                                    form::kStartStopButton}) {
    const int32_t value = rt::WindowHandle(*form, c);
    EXPECT_NE(value, 0);
    EXPECT_TRUE(IsWindow(rt::ToHwnd(value)));
    EXPECT_EQ(GetDlgCtrlID(rt::ToHwnd(value)), GetDlgCtrlID(Child(c)));
  }
}

}  // namespace
