// The launcher signal and the address opener.
#pragma once
#include <string>

#include "runtime/form.h"

namespace app {

// Zeroes the first three bytes of the launcher's shared memory when the program
// runs from a ".tmp" file. Silent on every failure.
void SignalLauncher(const std::string& programFileName);

void OnBannerPress(rt::Form& form, int x, int y, int keys);  // left button pressed on the banner
void OnMainWindowDestroy(rt::Form& form);                    // main window destruction

}  // namespace app
