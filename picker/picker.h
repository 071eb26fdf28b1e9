// Picking a target window by dragging the crosshair picture onto it.
#pragma once
#include "runtime/form.h"

namespace picker {

void OnPress(rt::Form& form, int x, int y, int keys);    // left button pressed on the crosshair
void OnRelease(rt::Form& form, int x, int y, int keys);  // left button released on the crosshair
void OnPollTick(rt::Form& form);                         // each tick of the poll timer
// The main window is being destroyed: a drag still in progress ends as at a release,
// so that no frame stays on the screen after the program has gone.
void OnMainWindowDestroy(rt::Form& form);

}  // namespace picker
