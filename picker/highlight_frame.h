// The inverted frame drawn straight on the display around the window under the
// pointer while the crosshair is dragged. Inverting the same pixels twice restores
// them, so one call both draws and erases a frame.
#pragma once
#include <windows.h>

#include <cstdint>

namespace picker {

// 1 while a frame is on the screen around lastWindow. Both start at 0 and are
// never reset: they carry over from one drag to the next.
extern int32_t shownFlag;
extern int32_t lastWindow;  // 32-bit handle value; 0 is no window

// Inverts one frame: draws the frame of `window`, erases it, or, when another
// window's frame is still shown, erases that one first and leaves `window` for the
// next call. Erasing a frame has every window under it paint its band again.
void ToggleHighlight(int32_t window);

// Makes sure the display shows what was drawn on it, without reading it back. Needed
// before the process ends without returning to its message loop: Windows drops a
// thread's batch of drawing that is still unflushed when the thread ends, and Wine's
// display driver sends drawing out to the X server only then, when a pixel is read
// back, or when a display DC is made.
void FlushDisplay();

// Inverts the three outermost rows and columns of `rect` on a screen DC; does
// nothing for an empty rectangle.
void InvertFrame(HDC display, const RECT& rect);

// Has every window under the frame band of `rect` paint that band again, so no
// inverted pixel stays where a window painted while its frame was on; returns at
// once, the windows paint in their own time. In the coordinates the frame is drawn in;
// nothing for an empty rectangle.
void RepaintUnderFrame(const RECT& rect);

}  // namespace picker
