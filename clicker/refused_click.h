// What the title label says when the system refuses the posted click: without it the
// button reads 停止 and nothing tells the user why the target never reacts.
#pragma once
#include <cstdint>

#include "runtime/form.h"

namespace clicker {

// The system's error codes for a refused post, as winerror.h numbers them.
inline constexpr uint32_t kAccessDenied = 5;           // ERROR_ACCESS_DENIED
inline constexpr uint32_t kInvalidWindowHandle = 1400;  // ERROR_INVALID_WINDOW_HANDLE

// The program's own words (GBK) for a refused post's error code: the window is gone,
// or it belongs to a program with higher rights. Null for any other error.
constexpr const char* RefusalText(uint32_t error) {
  switch (error) {
    case kInvalidWindowHandle:
      return "目标窗口已不存在，请重新选取";
    case kAccessDenied:
      // A program of a higher integrity level: Windows keeps a lower one's posts out.
      return "目标程序权限更高，请以管理员身份运行本工具";
  }
  return nullptr;
}

// Shows RefusalText(error) in the title label, unless the label shows it already: told
// once while the refusals go on, and told again after a new pick has written a title.
void TellRefusal(rt::Form& form, uint32_t error);

}  // namespace clicker
