#include "tests/win/runtime/support.h"

#include "runtime/gbk_text.h"

namespace runtime_test {
namespace {

constexpr DWORD kPollMs = 5;

Record record;

void OnCreate(rt::Form&) {
  ++record.creates;
  record.createdAt = GetTickCount();
}
void OnCloseQuery(rt::Form&) { ++record.closeQueries; }
void OnDestroy(rt::Form& form) {
  ++record.destroys;
  record.windowExistedAtDestroy = IsWindow(rt::WindowOf(form)) != FALSE;
}
void OnClick(rt::Form&) { record.clicks.push_back(form::kStartStopButton); }

template <int kControl>
void OnTick(rt::Form&) {
  record.ticks[kControl].push_back(GetTickCount());
}

template <int kControl, rt::Event kEvent>
void OnMouse(rt::Form&, int x, int y, int keys) {
  record.mouse.push_back({rt::ControlRef{kControl}, kEvent, x, y, keys});
}

}  // namespace

Record& Recorded() { return record; }

const std::vector<rt::Binding>& RecordingBindings() {
  using rt::Event;
  static const std::vector<rt::Binding> bindings = {
      {rt::kWindow, Event::Create, OnCreate},
      {rt::kWindow, Event::CloseQuery, OnCloseQuery},
      {rt::kWindow, Event::Destroy, OnDestroy},
      {rt::kWindow, Event::LeftDown, nullptr, OnMouse<rt::kWindow.index, Event::LeftDown>},
      {form::kStartStopButton, Event::Click, OnClick},
      {form::kPollTimer, Event::Tick, OnTick<form::kPollTimer.index>},
      {form::kClickTimer, Event::Tick, OnTick<form::kClickTimer.index>},
      {form::kColourTimer, Event::Tick, OnTick<form::kColourTimer.index>},
      {form::kCrosshair, Event::LeftDown, nullptr, OnMouse<form::kCrosshair.index, Event::LeftDown>},
      {form::kCrosshair, Event::LeftUp, nullptr, OnMouse<form::kCrosshair.index, Event::LeftUp>},
      {form::kBanner, Event::LeftDown, nullptr, OnMouse<form::kBanner.index, Event::LeftDown>},
  };
  return bindings;
}

bool PumpUntil(const std::function<bool()>& done, DWORD deadlineMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) rt::ProcessMessage(msg);
    if (done()) return true;
    if (GetTickCount() - start > deadlineMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollMs, QS_ALLINPUT);
  }
}

void PumpFor(DWORD milliseconds) {
  PumpUntil([] { return false; }, milliseconds);
}

MainWindowFixture::MainWindowFixture() {
  record = Record{};
  form = rt::LoadWindow(form::MainWindow(), RecordingBindings());
  if (form) hwnd = rt::WindowOf(*form);
  PumpFor(50);  // first paints and activation
}

MainWindowFixture::~MainWindowFixture() {
  if (Alive()) DestroyWindow(hwnd);
  PumpFor(20);
}

HWND MainWindowFixture::Child(rt::ControlRef control) const {
  return rt::ToHwnd(rt::WindowHandle(*form, control));
}

void PressKey(WORD key, std::initializer_list<WORD> modifiers) {
  std::vector<INPUT> inputs;
  auto add = [&](WORD vk, DWORD flags) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = flags;
    inputs.push_back(input);
  };
  for (WORD modifier : modifiers) add(modifier, 0);
  add(key, 0);
  add(key, KEYEVENTF_KEYUP);
  for (auto it = modifiers.end(); it != modifiers.begin();) add(*--it, KEYEVENTF_KEYUP);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

std::vector<COLORREF> ScreenPixels(const RECT& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  GdiFlush();
  std::vector<COLORREF> pixels;
  const auto* quads = static_cast<const RGBQUAD*>(bits);
  for (int i = 0; i < width * height; ++i)
    pixels.push_back(RGB(quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue));
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(dib);
  ReleaseDC(nullptr, screen);
  return pixels;
}

RECT ClientToScreenRect(HWND hwnd, RECT rect) {
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::wstring WindowText(HWND hwnd) {
  wchar_t text[512] = {};
  GetWindowTextW(hwnd, text, 512);
  return text;
}

std::wstring Wide(const std::string& gbk) { return rt::WideFromGbk(gbk); }

}  // namespace runtime_test
