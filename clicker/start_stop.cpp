// The Start/Stop button and the periodic click it drives. The running state is
// the click timer's interval itself; the button's caption only shows the last action.
#include "clicker/clicker.h"
#include "clicker/mouse_sender.h"
#include "clicker/refused_click.h"
#include "clicker/target_rights.h"
#include "common/number.h"
#include "form/main_window.h"

namespace clicker {
namespace {

constexpr POINT kClickPoint = {105, 398};

// The target whose rights were last looked up, and what they were: the look-up opens the
// target's process and two tokens, so it is made when the target changes, not per tick.
HWND rightsTarget = nullptr;
bool targetHasHigherRights = false;

// A higher-rights target is told as a refused post is: the posts that Windows drops
// without a word would have been refused with ERROR_ACCESS_DENIED.
void LookUpRights(rt::Form& form, HWND target) {
  rightsTarget = target;
  targetHasHigherRights = HasHigherRights(target);
  if (targetHasHigherRights) TellRefusal(form, kAccessDenied);
}

// Inline: the click tick calls it on every tick.
[[gnu::always_inline]] inline int32_t NumberIn(const rt::Form& form, rt::EditBox box) {
  return common::TextToInt32(rt::Content(form, box));
}

}  // namespace

void OnStartStop(rt::Form& form) {
  if (rt::Interval(form, form::kClickTimer) == 0) {
    // Whatever the typed text converts to becomes the period; one that is not
    // positive leaves the timer stopped, and the next press starts over.
    rt::SetInterval(form, form::kClickTimer, NumberIn(form, form::kPeriodBox));
    rt::SetCaption(form, form::kStartStopButton, "停止");
    if (rt::Interval(form, form::kClickTimer) > 0)
      LookUpRights(form, rt::ToHwnd(NumberIn(form, form::kHandleBox)));
  } else {
    rt::SetInterval(form, form::kClickTimer, 0);
    rt::SetCaption(form, form::kStartStopButton, "开始");
  }
}

void OnClickTick(rt::Form& form) {
  // Read anew on every tick: a new pick takes effect at the next click.
  const HWND target = rt::ToHwnd(NumberIn(form, form::kHandleBox));
  if (target != rightsTarget) {
    LookUpRights(form, target);
  } else if (targetHasHigherRights) {
    // Told again once a pick has written a title over it, as a refusal is.
    TellRefusal(form, kAccessDenied);
  }
  // Clicking goes on after a refusal: the user sees why, and may pick again.
  if (const uint32_t error = PostBackgroundClick(target, kClickPoint.x, kClickPoint.y))
    TellRefusal(form, error);
}

}  // namespace clicker
