#include "app/start.h"

#include "app/shell.h"
#include "clicker/clicker.h"
#include "decor/decor.h"
#include "form/main_window.h"
#include "picker/picker.h"
#include "runtime/process.h"

namespace app {
namespace {

using rt::Event;

// Nothing is bound to the creation and close-permission events.
const rt::Binding kBindings[] = {
    {form::图片框1, Event::LeftDown, nullptr, picker::OnPress},
    {form::图片框1, Event::LeftUp, nullptr, picker::OnRelease},
    {form::时钟1, Event::Tick, picker::OnPollTick},
    {form::按钮1, Event::Click, clicker::OnStartStop},
    {form::时钟2, Event::Tick, clicker::OnClickTick},
    {form::时钟3, Event::Tick, decor::OnColourTick},
    {form::图片框2, Event::LeftDown, nullptr, app::OnBannerPress},
    {rt::kWindow, Event::Destroy, app::OnMainWindowDestroy},
};

}  // namespace

std::span<const rt::Binding> MainWindowBindings() { return kBindings; }

int StartRoutine() {
  rt::ResetFloatingPoint();
  SignalLauncher(rt::ProgramFileName());
  rt::LoadWindow(form::MainWindow(), kBindings);
  rt::RunMessageLoop();
  return 0;
}

}  // namespace app
