// The address opener: the banner press and the main window's destruction.
#pragma once
#include "runtime/form.h"

namespace app {

void OnBannerPress(rt::Form& form, int x, int y, int keys);  // left button pressed on the banner
void OnMainWindowDestroy(rt::Form& form);                    // main window destruction

}  // namespace app
