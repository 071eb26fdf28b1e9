// A left-button click delivered through a window's message queue, not the real mouse.
#pragma once
#include <windows.h>

#include <cstdint>

namespace clicker {

// Posts a move, a left-button press and a left-button release at client point (x, y)
// of `target`, without waiting. A null target means the desktop's icon view. 0 when
// every post went; else the system's error code for the first refused one.
uint32_t PostBackgroundClick(HWND target, int32_t x, int32_t y);

}  // namespace clicker
