// JPEG pictures decoded with libjpeg into bitmaps the controls can draw.
#pragma once
#include <windows.h>

#include <utility>

#include "runtime/form.h"

namespace rt {

// A decoded picture: a top-down 32-bit DIB section that the picture owns and deletes
// when it goes. Null bitmap for bytes that are not a JPEG that decodes.
struct Picture {
  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;

  Picture() = default;
  Picture(Picture&& other) noexcept { *this = std::move(other); }
  Picture& operator=(Picture&& other) noexcept {
    if (this != &other) {
      Release();
      bitmap = std::exchange(other.bitmap, nullptr);
      width = std::exchange(other.width, 0);
      height = std::exchange(other.height, 0);
    }
    return *this;
  }
  ~Picture() { Release(); }

 private:
  void Release() {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
  }
};

// A corrupt picture gives a null bitmap; it never ends the process.
Picture DecodeJpeg(Bytes jpeg);

}  // namespace rt
