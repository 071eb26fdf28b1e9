// The contact label's colour cycle.
#pragma once
#include "runtime/form.h"

namespace decor {

void OnColourTick(rt::Form& form);  // each tick of the colour timer

}  // namespace decor
