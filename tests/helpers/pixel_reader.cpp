// Reads one screen pixel through its own display DC, in a process of its own: what the
// display shows there, not what another process has drawn and still holds back (under
// Wine a read by the drawing process itself would first send its drawing out).
// Usage: pixel_reader X Y (physical pixels). Exit code: the pixel as 0x00RRGGBB, or
// 0xFFFFFFFF where it cannot be read.
#include <windows.h>

#include <cstdlib>

#include "tests/helpers/dpi.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (__argc != 3) return -1;
  harness::UsePhysicalPixels();
  const HDC display = CreateDCA("DISPLAY", "", "", nullptr);
  const COLORREF pixel = GetPixel(display, std::atoi(__argv[1]), std::atoi(__argv[2]));
  DeleteDC(display);
  if (pixel == CLR_INVALID) return -1;
  return static_cast<int>(GetRValue(pixel) << 16 | GetGValue(pixel) << 8 | GetBValue(pixel));
}
