#include "app/start.h"

#include "app/launcher_signal.h"
#include "app/shell.h"
#include "clicker/clicker.h"
#include "decor/decor.h"
#include "form/main_window.h"
#include "picker/picker.h"
#include "runtime/process.h"

namespace app {
namespace {

using rt::Event;

// A drag still in progress ends first, so its frame is gone before the shell is asked
// anything; both run while the window still exists.
void OnDestroy(rt::Form& form) {
  picker::OnMainWindowDestroy(form);
  app::OnMainWindowDestroy(form);
}

// Nothing is bound to the creation and close-permission events.
const rt::Binding kBindings[] = {
    {form::kCrosshair, Event::LeftDown, nullptr, picker::OnPress},
    {form::kCrosshair, Event::LeftUp, nullptr, picker::OnRelease},
    {form::kPollTimer, Event::Tick, picker::OnPollTick},
    {form::kStartStopButton, Event::Click, clicker::OnStartStop},
    {form::kClickTimer, Event::Tick, clicker::OnClickTick},
    {form::kColourTimer, Event::Tick, decor::OnColourTick},
    {form::kBanner, Event::LeftDown, nullptr, app::OnBannerPress},
    {rt::kWindow, Event::Destroy, OnDestroy},
};

}  // namespace

int StartRoutine() {
  rt::ResetFloatingPoint();
  SignalLauncher(rt::ProgramFileName());
  rt::LoadWindow(form::MainWindow(), kBindings);
  rt::RunMessageLoop();
  return 0;
}

}  // namespace app
