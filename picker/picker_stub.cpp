// Placeholder until the picker lands: the handlers do nothing yet.
#include "picker/picker.h"

namespace picker {
void OnPress(rt::Form&, int, int, int) {}
void OnRelease(rt::Form&, int, int, int) {}
void OnPollTick(rt::Form&) {}
}  // namespace picker
