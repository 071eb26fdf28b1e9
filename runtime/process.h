// Process life: start-up, the start routine, shutdown and fatal errors.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/text_kinds.h"

namespace rt {

// Initialises the process (OLE, program path, current directory, function table,
// form templates), calls `start` on this thread, shuts down and returns the exit code.
int RunProgram(int (*start)());

// Resets the floating-point state: every exception masked, round to nearest.
void ResetFloatingPoint();

// The program's own file name, after the last backslash of its path.
const ProgramText& ProgramFileName();

// Shows the "错误" box and ends the process with exit code -1. Never returns.
[[noreturn]] void FatalError(int32_t code, const std::string& message);

// Ends the exception being handled as a fatal error: the one place where an exception
// that reached a window procedure or the start routine ends. Call from a catch block.
[[noreturn]] void FatalException() noexcept;

// The text of that box (GBK).
std::string FatalErrorText(int32_t code, const std::string& message);

// What shutdown and a fatal error both release: the libraries of the system-function
// table, then OLE (when RunProgram initialised it).
void ReleaseProcessResources();

}  // namespace rt
