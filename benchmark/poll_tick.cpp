// Picker cost: the poll tick run in this process against the real main window, with
// the pointer resting on another program's window, as during a drag.
#include <algorithm>
#include <cstdint>
#include <functional>

#include "benchmark/bench.h"
#include "form/main_window.h"
#include "picker/highlight_frame.h"
#include "picker/picker.h"
#include "picker/target_readout.h"
#include "runtime/form.h"
#include "runtime/system_functions.h"
#include "tests/helpers/recording_target_process.h"

namespace bench {
namespace {

constexpr int kTicks = 200;        // even: every frame drawn is erased again
constexpr int kWarmUpTicks = 20;   // untimed: functions resolved, window painted, caches filled
constexpr RECT kTargetPlace = {20, 20, 420, 520};

struct Timed {
  double medianUs;
  double p90Us;
};

// The label repaints in the message loop between two ticks, not in the tick.
Timed Time(const std::function<void()>& step) {
  std::vector<double> us = TimedRuns(step, kTicks, kWarmUpTicks, false);
  std::sort(us.begin(), us.end());
  return {Median(us), us[us.size() * 9 / 10]};
}

}  // namespace

PollTick MeasurePollTick() {
  PollTick result;
  harness::RecordingTarget target("bench-picker", kTargetPlace);
  rt::Form* form = rt::LoadWindow(form::MainWindow(), {});  // no handler bound: only the tick runs
  if (!target.Started() || !form) {
    result.note = "poll tick: no window to pick";
    return result;
  }
  SetCursorPos((kTargetPlace.left + kTargetPlace.right) / 2, (kTargetPlace.top + kTargetPlace.bottom) / 2);
  PumpAsTheLoop();
  const auto window = static_cast<int32_t>(reinterpret_cast<intptr_t>(target.Window()));

  const Timed tick = Time([&] { picker::OnPollTick(*form); });
  result.tickUs = tick.medianUs;
  result.tickP90Us = tick.p90Us;
  result.lookupUs = Time([] {
                       POINT cursor{};
                       sys::GetCursorPos(&cursor);
                       sys::WindowFromPoint(cursor);
                     }).medianUs;
  result.frameUs = Time([&] { picker::ToggleHighlight(window); }).medianUs;
  result.handleUs = Time([&] { picker::WriteHandleText(*form, window); }).medianUs;
  result.titleUs = Time([&] { rt::SetCaption(*form, form::kTitleLabel, picker::WindowTitle(window)); }).medianUs;
  result.ticks = kTicks;
  DestroyWindow(rt::WindowOf(*form));
  PumpAsTheLoop();
  return result;
}

}  // namespace bench
