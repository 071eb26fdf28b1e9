// A stored form: the window's settings and its control table, from which LoadWindow
// builds the window. Texts are GBK.
#pragma once
#include <windows.h>

#include <cstdint>
#include <span>

#include "runtime/form.h"

namespace rt {

enum class Kind { Timer, TransparentLabel, PictureBox, Label, EditBox, Button };

// Control flags, added together.
enum ControlFlags : unsigned {
  kPlain = 0,
  kBorder = 1,   // thin one-pixel line (WS_BORDER)
  kStretch = 2,  // picture scaled to the whole picture area; else natural size at top-left
  kCentred = 4,  // text centred (edit box)
  kHidden = 8,   // created hidden
  kTabStop = 16,
};

// The mouse pointer over a control: a cursor resource of the program, a system
// cursor (IDC_...), or, with no id, the standard arrow.
struct Pointer {
  bool fromProgram = false;
  LPCSTR id = nullptr;
};
inline Pointer ProgramPointer(int resource) { return {true, MAKEINTRESOURCEA(resource)}; }
inline Pointer SystemPointer(LPCSTR id) { return {false, id}; }
inline Pointer StandardPointer() { return {}; }

using PictureSource = Bytes (*)();

struct ControlDesc {
  const char* name;
  Kind kind;
  int left, top, width, height;  // in the window's client area
  unsigned flags;                // ControlFlags
  const char* text;              // caption or content
  int32_t interval;              // timers: milliseconds, 0 stopped
  PictureSource picture;         // picture boxes: the stored picture, or null
  Pointer pointer;
};

struct FormDesc {
  const char* caption;
  int left, top, width, height;  // outer size, frame and title bar included
  bool centred;                  // on the primary screen instead of at (left, top)
  DWORD style;                   // window style; created hidden whatever it says
  int icon;                      // the program's icon resource, big and small
  bool escCloses;                // Esc pressed alone closes the window
  std::span<const ControlDesc> controls;  // stored order: tab order and control indices
};

}  // namespace rt
