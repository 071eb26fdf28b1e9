// Picking a target window by dragging the crosshair out of 图片框1.
#pragma once
#include "runtime/form.h"

namespace picker {

void OnPress(rt::Form& form, int x, int y, int keys);    // 图片框1 left-button-down
void OnRelease(rt::Form& form, int x, int y, int keys);  // 图片框1 left-button-up
void OnPollTick(rt::Form& form);                         // 时钟1 tick

}  // namespace picker
