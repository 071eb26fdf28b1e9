// The runtime's commands that the program's logic calls directly.
#pragma once
#include <cstdint>
#include <string>

namespace rt {

// A random integer in [low, high] from one generator per process, state 1 at start.
int32_t RandomBetween(int32_t low, int32_t high);

// The shell's "open" on an address; holds up the caller until the shell returns.
void OpenAddress(const std::string& address);

}  // namespace rt
