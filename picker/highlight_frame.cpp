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

}  // namespace

void InvertFrame(HDC display, const RECT& rect) {
  if (sys::IsRectEmpty(&rect)) return;
  const int width = rect.right - rect.left;
  // Zero or negative for windows under six pixels high; drawn and erased alike.
  const int sideHeight = rect.bottom - rect.top - 2 * kFrameWidth;
  sys::PatBlt(display, rect.left, rect.top, width, kFrameWidth, DSTINVERT);
  sys::PatBlt(display, rect.left, rect.bottom - kFrameWidth, width, kFrameWidth, DSTINVERT);
  sys::PatBlt(display, rect.left, rect.top + kFrameWidth, kFrameWidth, sideHeight, DSTINVERT);
  sys::PatBlt(display, rect.right - kFrameWidth, rect.top + kFrameWidth, kFrameWidth, sideHeight,
              DSTINVERT);
}

void ToggleHighlight(int32_t window) {
  const DisplayDc display{sys::CreateDCA("DISPLAY", "", "", nullptr)};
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
}

void FlushDisplay() {
  const DisplayDc display{sys::CreateDCA("DISPLAY", "", "", nullptr)};
  sys::GetPixel(display.dc, 0, 0);
}

}  // namespace picker
