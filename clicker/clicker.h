// Starting and stopping the periodic background click.
#pragma once
#include "runtime/form.h"

namespace clicker {

void OnStartStop(rt::Form& form);  // the Start/Stop button clicked
void OnClickTick(rt::Form& form);  // each tick of the click timer

}  // namespace clicker
