// Checks of a whole pick against the built program that several groups make wherever the
// tool and its target stand: on a scaled display, and on several monitors. Each reads
// the display back from outside; call them under ASSERT_NO_FATAL_FAILURE.
#pragma once
#include <windows.h>

#include <string>

#include "screen.h"
#include "tests/helpers/harness.h"
#include "tests/helpers/recording_target_process.h"

namespace picker_test {

// The target's window settles on the display; then the tool's crosshair is dragged onto
// it: the handle box and the title label name it, its frame is exactly the outer three
// rows and columns of what the display shows of it, and the release leaves no trace, also
// once the tool's timers have run on. What the target paints inside (it counts the mouse
// messages it gets) is left out.
void ExpectPickedFramedAndLeftAsItWas(harness::Tremblix& app, const harness::RecordingTarget& target,
                                      const std::string& title);

// The crosshair pressed and the pointer moved onto `target`; right after its frame comes
// on, with a whole poll period before it would blink off, `close` ends the tool: it exits
// with 0 and the target shows as it did before the drag.
void ExpectClosedMidDragLeavesTargetAsItWas(harness::Tremblix& app, const SolidWindow& target,
                                            void (*close)(HWND main));

}  // namespace picker_test
