// The form runtime: windows built from a form description, control properties,
// events, timers and the message loop. It knows nothing of the program on top.
#pragma once
#include <windows.h>

#include <cstdint>
#include <span>
#include <string>

namespace rt {

using Bytes = std::span<const unsigned char>;

struct Form;       // a loaded window and its controls
struct FormDesc;   // see form_desc.h

// Events a handler can be bound to. The control index -1 names the window itself.
enum class Event { Create, CloseQuery, Destroy, LeftDown, LeftUp, Click, Tick };

using PlainHandler = void (*)(Form&);
// x and y in the control's client coordinates; keys: 1 Ctrl, 2 Shift, 4 Alt, added.
using MouseHandler = void (*)(Form&, int x, int y, int keys);

struct Binding {
  int control;  // index into the form's control table, or kWindow
  Event event;
  PlainHandler plain = nullptr;  // Create, CloseQuery, Destroy, Click, Tick
  MouseHandler mouse = nullptr;  // LeftDown, LeftUp
};
constexpr int kWindow = -1;

// Creates the window and its controls, raises the creation event and shows it.
// Returns null when the window could not be created. Not modal.
Form* LoadWindow(const FormDesc& desc, std::span<const Binding> bindings, HWND owner = nullptr);

// Retrieves and dispatches messages until the last window of the program is gone.
// Returns at once when no window exists.
void RunMessageLoop();

// One retrieved message, handled as the loop handles it: the form's own keys (Esc,
// Tab) first, then translation and dispatch. For test pumps that must behave alike.
void ProcessMessage(const MSG& msg);

HWND WindowOf(const Form& form);  // the main window's own handle

// Property operations; `control` is the index in the form's control table.
void SetPicture(Form& form, int control, Bytes jpeg);
void SetInterval(Form& form, int control, int32_t milliseconds);
int32_t Interval(const Form& form, int control);
void SetContent(Form& form, int control, const std::string& text);
std::string Content(const Form& form, int control);
void SetCaption(Form& form, int control, const std::string& text);
std::string Caption(const Form& form, int control);
void SetTextColor(Form& form, int control, uint32_t colour);
uint32_t TextColor(const Form& form, int control);
int32_t WindowHandle(const Form& form, int control);  // 32-bit significant on 64-bit Windows

// A 32-bit handle value back to a handle, sign-extended as 64-bit Windows expects.
inline HWND ToHwnd(int32_t value) { return reinterpret_cast<HWND>(static_cast<intptr_t>(value)); }

// The runtime's commands.
int32_t RandomBetween(int32_t low, int32_t high);  // one generator per process, state 1 at start
void OpenAddress(const std::string& address);     // the shell's "open" on an address

}  // namespace rt
