// The contact label's colour cycle.
#pragma once
#include "runtime/form.h"

namespace decor {

void OnColourTick(rt::Form& form);  // 时钟3 tick

}  // namespace decor
