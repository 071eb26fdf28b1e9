// Whether a window's program runs with higher rights than this one. Windows keeps the
// posts of a lower integrity level out of a higher one's windows and reports them as
// sent, so the refusal cannot be seen in the post's result: it is known only this way.
#pragma once
#include <windows.h>

namespace clicker {

// True when the process of `target` has a token of a higher integrity level than this
// process's, or an elevated (full) token where this one's is limited. False where either
// token cannot be read: nothing is told on a guess. Opens and closes what it reads.
bool HasHigherRights(HWND target);

}  // namespace clicker
