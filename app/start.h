// The program's start routine and the bindings of its main window's events.
#pragma once
#include <span>

#include "runtime/form.h"

namespace app {

// Resets the floating-point state, signals the launcher, loads the main window and
// runs the message loop. Returns 0.
int StartRoutine();

std::span<const rt::Binding> MainWindowBindings();

}  // namespace app
