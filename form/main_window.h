// The main window: its description, the indices of its controls and the pictures
// the handlers set on them.
#pragma once
#include "runtime/form.h"

namespace form {

// Controls in their stored order; the values index the control table.
enum Control : int {
  时钟3,
  透明标签1,
  图片框2,
  标签2,
  编辑框2,
  标签1,
  时钟2,
  按钮1,
  时钟1,
  编辑框1,
  图片框1,
  kControlCount
};

const rt::FormDesc& MainWindow();

// JPEG files, byte for byte.
rt::Bytes ArrowPicture();          // 67 x 67, 11,032 bytes; also 图片框1's stored picture
rt::Bytes BareCrosshairPicture();  // 67 x 67, 9,060 bytes
rt::Bytes BannerPicture();         // 90 x 22, 2,206 bytes

}  // namespace form
