// Reads one screen pixel through the screen's DC, in a process of its own: what the
// display shows there, not what another process has drawn and still holds back (under
// Wine a read by the drawing process itself would first send its drawing out). The
// screen's DC, because its coordinates are the screen's: a display DC made by CreateDCA
// has its (0,0) at the virtual screen's top-left under Wine, off the screen's by a
// monitor left of or above the primary.
// Usage: pixel_reader X Y (physical screen pixels). Exit code: the pixel as 0x00RRGGBB,
// or 0xFFFFFFFF where it cannot be read.
#include <windows.h>

#include <cstdlib>

#include "tests/helpers/dpi.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (__argc != 3) return -1;
  harness::UsePhysicalPixels();
  const HDC screen = GetDC(nullptr);
  const COLORREF pixel = GetPixel(screen, std::atoi(__argv[1]), std::atoi(__argv[2]));
  ReleaseDC(nullptr, screen);
  if (pixel == CLR_INVALID) return -1;
  return static_cast<int>(GetRValue(pixel) << 16 | GetGValue(pixel) << 8 | GetBValue(pixel));
}
