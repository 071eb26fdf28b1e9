// What a click tick and a colour tick cost, call by call, beside what the required
// floor does for each: run in this process against the real main window, the click
// posted to a recording target in another process, as when clicking.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <string>

#include "benchmark/bench.h"
#include "benchmark/floor_label.h"
#include "benchmark/floor_number.h"
#include "clicker/clicker.h"
#include "clicker/mouse_sender.h"
#include "common/number.h"
#include "decor/decor.h"
#include "form/main_window.h"
#include "runtime/form.h"
#include "runtime/gbk_text.h"
#include "tests/helpers/recording_target_process.h"

namespace bench {
namespace {

constexpr int kSamples = 201;
constexpr int kCallsPerSample = 20;  // the cheap calls are timed in batches
constexpr int kColourTicks = 101;
constexpr int kWarmUp = 10;  // untimed: functions resolved, window painted, caches filled
constexpr RECT kTargetPlace = {20, 20, 420, 520};
constexpr LPARAM kClickPoint = MAKELPARAM(105, 398);

// The median time of one call, in microseconds.
double PerCall(const std::function<void()>& call, int calls = kCallsPerSample, int samples = kSamples) {
  for (int i = 0; i < kWarmUp; ++i) call();
  PumpAsTheLoop();
  std::vector<double> us;
  for (int s = 0; s < samples; ++s) {
    const double start = NowMs();
    for (int i = 0; i < calls; ++i) call();
    us.push_back(1000 * (NowMs() - start) / calls);
    PumpAsTheLoop();  // what posts to this thread, and the paints, go between ticks as in the loop
  }
  return Median(us);
}

// A tick and everything it leaves for the message loop (the label's paint and the
// window surface's flush), one at a time.
double WithItsPaint(const std::function<void()>& tick) {
  return Median(TimedRuns(tick, kColourTicks, kWarmUp, true));
}

// The required floor's label (benchmark/floor_label.h) in a window of the main window's
// size and style.
LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

struct FloorLabel {
  HWND window = nullptr;
  HWND label = nullptr;
  FloorLabel() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = FloorProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"TremblixBenchTickFloor";
    RegisterClassW(&wc);
    floor_label::Register(wc.hInstance);
    floor_label::look.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    window = CreateWindowExW(0, wc.lpszClassName, L"tick floor", WS_CAPTION | WS_CLIPCHILDREN, 494, 150, 292, 106,
                             nullptr, nullptr, wc.hInstance, nullptr);
    label = CreateWindowExW(WS_EX_TRANSPARENT, floor_label::kClass, L"     Corvaneqq274618935",
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 144, 32, 136, 16, window, nullptr,
                            wc.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
  }
  ~FloorLabel() { DestroyWindow(window); }
};

}  // namespace

TickCost MeasureTickCost() {
  TickCost result;
  harness::RecordingTarget target("bench-tick-cost", kTargetPlace);
  rt::Form* form = rt::LoadWindow(form::MainWindow(), {});  // no handler bound: only what is called runs
  const FloorLabel floor;
  if (!target.Started() || !form || !floor.label) {
    result.note = "tick cost: no window to measure";
    return result;
  }
  PumpAsTheLoop();
  const HWND main = rt::WindowOf(*form);
  const HWND box = rt::ToHwnd(rt::WindowHandle(*form, form::kHandleBox));
  const HWND label = rt::ToHwnd(rt::WindowHandle(*form, form::kContactLabel));
  // What a pick writes; the required floor's part reads the same box.
  rt::SetContent(*form, form::kHandleBox, harness::HandleText(target.Window()));
  if (!box || !label) {
    result.note = "tick cost: the handle box or contact label was not found";
    return result;
  }

  // The click tick's parts, each as the tick calls it.
  result.clickTickUs = PerCall([&] { clicker::OnClickTick(*form); });
  MSG timerMessage{};  // no such timer: the way to the main window alone
  timerMessage.hwnd = main;
  timerMessage.message = WM_TIMER;
  timerMessage.wParam = 0xFFFF;
  result.dispatchUs = PerCall([&] { rt::ProcessMessage(timerMessage); });
  std::wstring wide = harness::WideText(box);
  std::string gbk;
  result.codePageUs = PerCall([&] { gbk = rt::GbkFromWide(wide); });
  volatile int32_t handle = 0;
  result.numberUs = PerCall([&] { handle = common::TextToInt32(gbk); });
  const HWND targetWindow = target.Window();
  result.postsUs = PerCall([&] { clicker::PostBackgroundClick(targetWindow, 105, 398); });
  result.readUs = PerCall([&] { gbk = rt::Content(*form, form::kHandleBox); });

  // The required floor's tick: its reading of the box, the three posts.
  result.floorTextUs = PerCall([&] {
    wchar_t content[floor_number::kShortText];
    GetWindowTextW(box, content, floor_number::kShortText);
    wide = content;
  });
  char floorGbk[2 * floor_number::kShortText + 1];
  const int floorLength = floor_number::GbkOf(wide.c_str(), static_cast<int>(wide.size()), floorGbk, 2 * floor_number::kShortText);
  result.floorNumberUs = PerCall([&] { handle = floor_number::FromGbk(floorGbk, floorLength); });
  result.floorTickUs = PerCall([&] {
    const HWND to = rt::ToHwnd(floor_number::In(box));
    PostMessageA(to, WM_MOUSEMOVE, MK_RBUTTON, kClickPoint);
    PostMessageA(to, WM_LBUTTONDOWN, MK_LBUTTON, kClickPoint);
    PostMessageA(to, WM_LBUTTONUP, 0, kClickPoint);
  });
  (void)handle;

  // The colour ticks with their repaint, then the program's parts on their own.
  result.colourTickUs = WithItsPaint([&] { decor::OnColourTick(*form); });
  result.floorColourTickUs = WithItsPaint([&] {
    const int red = std::rand() % 256;
    const int green = std::rand() % 256;
    const int blue = std::rand() % 256;
    floor_label::Recolour(floor.label, RGB(red, green, blue));
  });
  uint32_t colour = 0;
  result.setColourUs = PerCall([&] { rt::SetTextColor(*form, form::kContactLabel, colour++ & 0xFFFFFF); }, 1);
  result.labelPaintUs = PerCall(
      [&] {
        InvalidateRect(label, nullptr, FALSE);
        UpdateWindow(label);
      },
      1);
  result.samples = kSamples;
  DestroyWindow(main);
  PumpAsTheLoop();
  return result;
}

}  // namespace bench
