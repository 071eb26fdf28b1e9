// Placeholder until the click driver lands: the handlers do nothing yet.
#include "clicker/clicker.h"

namespace clicker {
void OnStartStop(rt::Form&) {}
void OnClickTick(rt::Form&) {}
}  // namespace clicker
