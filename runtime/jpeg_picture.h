// JPEG pictures decoded with libjpeg into bitmaps the controls can draw.
#pragma once
#include <windows.h>

#include "runtime/form.h"

namespace rt {

// A top-down 32-bit DIB section. Null bitmap when the bytes are not a JPEG that
// decodes; a corrupt picture never ends the process.
struct Picture {
  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;
};

// The caller owns the bitmap and releases it with DeleteObject.
Picture DecodeJpeg(Bytes jpeg);

}  // namespace rt
