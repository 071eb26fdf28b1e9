#include "tests/win/runtime/support.h"

#include "runtime/gbk_text.h"
#include "tests/helpers/screen.h"

namespace runtime_test {
namespace {

Record record;

UINT_PTR clocks[2] = {};  // the creation event's thread timers, ended with the window

void EndClocks() {
  for (UINT_PTR& clock : clocks) {
    if (clock) KillTimer(nullptr, clock);
    clock = 0;
  }
}

template <UINT kPeriodMs>
void CALLBACK OnClockTick(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  for (UINT_PTR& clock : clocks)
    if (clock == timer) clock = 0;
  const std::size_t colourTicks = record.ticks[form::kColourTimer.index].size();
  if (kPeriodMs == 250) record.colourTicksAtQuarter = colourTicks;
  if (kPeriodMs == 750) record.colourTicksAtThreeQuarters = colourTicks;
}

void OnCreate(rt::Form&) {
  ++record.creates;
  EndClocks();
  clocks[0] = SetTimer(nullptr, 0, 250, OnClockTick<250>);
  clocks[1] = SetTimer(nullptr, 0, 750, OnClockTick<750>);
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

static bool timerFired;
static void CALLBACK MarkTimerFired(HWND, UINT, UINT_PTR, DWORD) { timerFired = true; }

void PumpUntilTimerFires(UINT ms) {
  timerFired = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, ms, MarkTimerFired);
  PumpUntil([] { return timerFired; }, harness::kDeadlineMs + ms);
  KillTimer(nullptr, timer);
}

MainWindowFixture::MainWindowFixture() {
  harness::SetDispatcher(rt::ProcessMessage);
  record = Record{};
  form = rt::LoadWindow(form::MainWindow(), RecordingBindings());
  if (!form) return;
  hwnd = rt::WindowOf(*form);
  // The tests read the display and the active window: the first paints done and on the
  // display, the window active. A test checks what it needs itself; here only the wait.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpUntil([&] { return GetActiveWindow() == hwnd; });
  harness::WaitForArrowPicture(Child(form::kCrosshair), harness::kDeadlineMs);
}

// The window and its timers are gone when DestroyWindow returns.
MainWindowFixture::~MainWindowFixture() {
  if (Alive()) DestroyWindow(hwnd);
  EndClocks();
}

HWND MainWindowFixture::Child(rt::ControlRef control) const {
  return rt::ToHwnd(rt::WindowHandle(*form, control));
}

std::vector<COLORREF> ScreenPixels(const RECT& rect) {
  std::vector<COLORREF> pixels;
  for (uint32_t p : harness::Capture(rect).data) pixels.push_back(RGB(p >> 16, (p >> 8) & 0xFF, p & 0xFF));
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
