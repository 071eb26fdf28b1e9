// Timers have no window: each is a window timer of the form's main window, with the
// control's id, and its interval is its whole state.
#include "runtime/form_internal.h"

namespace rt {
namespace {

bool IsTimer(const Form& form, int control) {
  return control >= 0 && control < static_cast<int>(form.controls.size()) &&
         form.controls[control].desc->kind == Kind::Timer;
}

UINT_PTR TimerId(int control) { return static_cast<UINT_PTR>(kFirstControlId + control); }

}  // namespace

void SetInterval(Form& form, Timer timer, int32_t milliseconds) {
  const int control = timer.index;
  if (!IsTimer(form, control)) return;
  Control& state = form.controls[control];
  const int32_t value = milliseconds < 0 ? 0 : milliseconds;
  // Rewriting the running value must not restart its period.
  if (value == state.interval) return;
  KillTimer(form.hwnd, TimerId(control));
  state.interval = value;
  if (value > 0) SetTimer(form.hwnd, TimerId(control), static_cast<UINT>(value), nullptr);
}

int32_t Interval(const Form& form, Timer timer) {
  return IsTimer(form, timer.index) ? form.controls[timer.index].interval : 0;
}

void StartTimers(Form& form) {
  for (int i = 0; i < static_cast<int>(form.controls.size()); ++i)
    if (IsTimer(form, i)) SetInterval(form, Timer{i}, form.controls[i].desc->interval);
}

void OnTimer(Form& form, UINT_PTR id) {
  const int control = static_cast<int>(id) - kFirstControlId;
  if (control < 0 || control >= static_cast<int>(form.controls.size())) return;
  // Only a timer has a tick handler, and only a running one an interval.
  const Control& timer = form.controls[control];
  if (timer.tick && timer.interval > 0 && !EventsStopped()) timer.tick(form);
}

}  // namespace rt
