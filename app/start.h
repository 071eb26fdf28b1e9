// The program's start routine.
#pragma once
namespace app {

// Resets the floating-point state, signals the launcher, loads the main window and
// runs the message loop. Returns 0.
int StartRoutine();

}  // namespace app
