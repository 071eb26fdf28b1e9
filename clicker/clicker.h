// Starting and stopping the periodic background click.
#pragma once
#include "runtime/form.h"

namespace clicker {

void OnStartStop(rt::Form& form);  // 按钮1 click
void OnClickTick(rt::Form& form);  // 时钟2 tick

}  // namespace clicker
