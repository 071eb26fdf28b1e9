// Placeholder until the launcher signal and address opener land: nothing happens yet.
#include "app/shell.h"

namespace app {
void SignalLauncher(const std::string&) {}
void OnBannerPress(rt::Form&, int, int, int) {}
void OnMainWindowDestroy(rt::Form&) {}
}  // namespace app
