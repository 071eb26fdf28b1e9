#include "picker/highlight_frame.h"

#include "runtime/form.h"
#include "runtime/system_functions.h"

namespace picker {

int32_t shownFlag = 0;
int32_t lastWindow = 0;

namespace {

constexpr int kFrameWidth = 3;

// The display DC lives for one toggle only.
struct DisplayDc {
  HDC dc;
  ~DisplayDc() { sys::DeleteDC(dc); }
};

// The frame's four strips: top and bottom the full width, the sides the rows between
// them. A side is upside down (bottom above top) for a window under six pixels high.
void FrameStrips(const RECT& r, RECT (&strips)[4]) {
  strips[0] = {r.left, r.top, r.right, r.top + kFrameWidth};
  strips[1] = {r.left, r.bottom - kFrameWidth, r.right, r.bottom};
  strips[2] = {r.left, r.top + kFrameWidth, r.left + kFrameWidth, r.bottom - kFrameWidth};
  strips[3] = {r.right - kFrameWidth, r.top + kFrameWidth, r.right, r.bottom - kFrameWidth};
}

// The display DC's (0,0) is where that DC puts it: with a monitor left of or above the
// primary, Wine's lies at the virtual screen's top-left, not at the primary's as screen
// coordinates do. A clip box as big as the virtual screen is the whole display, and its
// top-left against the virtual screen's tells where; the viewport's origin then takes the
// frame from screen coordinates to it. A box that says less (the call failed, the box is
// empty or only part of the display) tells nothing, and the DC's (0,0) is the screen's.
HDC InScreenCoordinates(HDC display) {
  RECT all{};
  const bool whole = sys::GetClipBox(display, &all) != ERROR &&
                     all.right - all.left == sys::GetSystemMetrics(SM_CXVIRTUALSCREEN) &&
                     all.bottom - all.top == sys::GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (whole)
    ::SetViewportOrgEx(display, all.left - sys::GetSystemMetrics(SM_XVIRTUALSCREEN),
                       all.top - sys::GetSystemMetrics(SM_YVIRTUALSCREEN), nullptr);
  return display;
}

}  // namespace

void InvertFrame(HDC display, const RECT& rect) {
  if (sys::IsRectEmpty(&rect)) return;
  RECT strips[4];
  FrameStrips(rect, strips);
  // An upside-down side's height is passed on as it is: drawn and erased alike.
  for (const RECT& s : strips)
    sys::PatBlt(display, s.left, s.top, s.right - s.left, s.bottom - s.top, DSTINVERT);
}

void RepaintUnderFrame(const RECT& rect) {
  if (sys::IsRectEmpty(&rect)) return;
  // The erase reaches the display first: drawing is batched, and a window that painted
  // before it landed would have its fresh pixels inverted after all.
  FlushDisplay();
  RECT strips[4];
  FrameStrips(rect, strips);
  // A null window is the desktop, whose client coordinates are the screen's: it and
  // every window under a strip, whoever owns it, queue a repaint of the part under it.
  // Nothing waits for a busy or hung window to paint.
  constexpr UINT kRepaint = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN;
  for (const RECT& s : strips) sys::RedrawWindow(nullptr, &s, nullptr, kRepaint);
}

void ToggleHighlight(int32_t window) {
  const DisplayDc display{InScreenCoordinates(sys::CreateDCA("DISPLAY", "", "", nullptr))};
  // Fetched afresh each time: a frame is erased where its window is now.
  RECT rect{};
  if (window == lastWindow) {
    sys::GetWindowRect(rt::ToHwnd(window), &rect);
    shownFlag = shownFlag == 1 ? 0 : 1;
  } else if (shownFlag == 1) {
    sys::GetWindowRect(rt::ToHwnd(lastWindow), &rect);
    shownFlag = 0;
  } else {
    sys::GetWindowRect(rt::ToHwnd(window), &rect);
    shownFlag = 1;
    lastWindow = window;
  }
  InvertFrame(display.dc, rect);
  // A window that painted while its frame was on had its fresh pixels inverted by this
  // erase: it paints the band again now, a poll period before any frame is drawn next.
  // Never after a draw, whose strips may lie on the band of the window left behind (a
  // child on its parent's edge) and would be wiped by that window's late repaint.
  if (shownFlag == 0) RepaintUnderFrame(rect);
}

void FlushDisplay() {
  // Windows keeps a thread's drawing calls in a batch until GdiFlush hands it over; no
  // screen read, which waits on the compositor. Under Wine GdiFlush does nothing: its
  // drawing waits in the output buffer of its connection to the X server, and that is
  // sent whenever a display DC is made.
  ::GdiFlush();
  const DisplayDc display{sys::CreateDCA("DISPLAY", "", "", nullptr)};
}

}  // namespace picker
