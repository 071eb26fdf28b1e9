// What the poll tick reads off the window under the pointer: its handle, kept as
// decimal text in the hidden handle box, and its title.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/form.h"

namespace picker {

// The handle text: signed decimal, so a handle with the top bit set is negative.
void WriteHandleText(rt::Form& form, int32_t handle);
// Reads the handle text back as the click driver does; empty text gives 0.
int32_t ReadHandleText(const rt::Form& form);

// The title as the system holds it (UTF-16, whatever the system's code page), cut to
// the length first reported; empty for a handle that names no window.
rt::SystemText WindowTitle(int32_t window);

}  // namespace picker
