// Placeholder until the colour cycle lands: the handler does nothing yet.
#include "decor/decor.h"

namespace decor {
void OnColourTick(rt::Form&) {}
}  // namespace decor
