// Pressing the banner and closing the window both hand the shell an empty address.
#include <string>

#include "app/shell.h"
#include "runtime/commands.h"

namespace app {
namespace {

// Passed as an explicit empty text, so the runtime's default address never applies.
void OpenEmptyAddress() { rt::OpenAddress(std::string()); }

}  // namespace

void OnBannerPress(rt::Form&, int, int, int) { OpenEmptyAddress(); }

void OnMainWindowDestroy(rt::Form&) { OpenEmptyAddress(); }

}  // namespace app
