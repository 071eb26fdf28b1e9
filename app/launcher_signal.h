// The launcher signal: a launcher that starts us from a ".tmp" file waits for it.
#pragma once
#include <string>
#include <string_view>

namespace app {

// Zeroes the first three bytes of the launcher's shared memory when the program
// runs from a ".tmp" file. Silent on every failure.
void SignalLauncher(const std::string& programFileName);

// True when the last four bytes of the file name, lower-cased, are ".tmp".
bool RunsFromTemporaryFile(std::string_view programFileName);

}  // namespace app
