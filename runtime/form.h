// The form runtime: windows built from a form description, control properties,
// events, timers and the message loop. It knows nothing of the program on top.
#pragma once
#include <windows.h>

#include <cstdint>
#include <span>
#include <string>

#include "runtime/text_kinds.h"

namespace rt {

using Bytes = std::span<const unsigned char>;

struct Form;       // a loaded window and its controls
struct FormDesc;   // see form_desc.h

// Events a handler can be bound to.
enum class Event { Create, CloseQuery, Destroy, LeftDown, LeftUp, Click, Tick };

// A control of a form, by its index in the form's control table. Each kind has its own
// type, so that a property only compiles on the kinds that have it: an interval on a
// label or a picture on a timer is a compile error, not a silent no-op.
struct ControlRef {
  int index;
  constexpr bool operator==(const ControlRef&) const = default;
};
template <typename Kind>
struct RefTo : ControlRef {
  constexpr explicit RefTo(int i) : ControlRef{i} {}
};
using Timer = RefTo<struct TimerKind>;
using EditBox = RefTo<struct EditBoxKind>;
using Label = RefTo<struct LabelKind>;
using Button = RefTo<struct ButtonKind>;
using PictureBox = RefTo<struct PictureBoxKind>;
using TransparentLabel = RefTo<struct TransparentLabelKind>;

// The window itself, where a binding names a control.
constexpr ControlRef kWindow{-1};

using PlainHandler = void (*)(Form&);
// x and y in the control's client coordinates; keys: 1 Ctrl, 2 Shift, 4 Alt, added.
using MouseHandler = void (*)(Form&, int x, int y, int keys);

struct Binding {
  ControlRef control;  // or kWindow
  Event event;
  PlainHandler plain = nullptr;  // Create, CloseQuery, Destroy, Click, Tick
  MouseHandler mouse = nullptr;  // LeftDown, LeftUp
};

// Creates the window and its controls, raises the creation event and shows it. Not
// modal. A window or control that cannot be created is a fatal error.
Form* LoadWindow(const FormDesc& desc, std::span<const Binding> bindings, HWND owner = nullptr);

// Retrieves and dispatches messages until the last window of the program is gone.
// Returns at once when no window exists.
void RunMessageLoop();

// One retrieved message, handled as the loop handles it: the form's own keys (Esc,
// Tab) first, then translation and dispatch. For test pumps that must behave alike.
void ProcessMessage(const MSG& msg);

HWND WindowOf(const Form& form);  // the main window's own handle

// Control properties, each on the kinds of control that have it.
void SetPicture(Form& form, PictureBox box, Bytes jpeg);
void SetInterval(Form& form, Timer timer, int32_t milliseconds);
int32_t Interval(const Form& form, Timer timer);
void SetContent(Form& form, EditBox box, const ProgramText& text);
ProgramText Content(const Form& form, EditBox box);
void SetCaption(Form& form, Label label, const ProgramText& text);
// A text from the system shown as it is: a picked window's title.
void SetCaption(Form& form, Label label, const SystemText& text);
void SetCaption(Form& form, Button button, const ProgramText& text);
ProgramText Caption(const Form& form, Label label);
ProgramText Caption(const Form& form, Button button);
void SetTextColor(Form& form, TransparentLabel label, uint32_t colour);
uint32_t TextColor(const Form& form, TransparentLabel label);
// Any control with a window; 0 for a timer. 32-bit significant on 64-bit Windows.
int32_t WindowHandle(const Form& form, ControlRef control);

// A 32-bit handle value back to a handle, sign-extended as 64-bit Windows expects.
inline HWND ToHwnd(int32_t value) { return reinterpret_cast<HWND>(static_cast<intptr_t>(value)); }

}  // namespace rt
