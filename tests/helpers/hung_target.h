// What hung_target.exe and the tests that run it share.
#pragma once
#include <string>

namespace reliability {

inline constexpr char kHungTargetClass[] = "TremblixHungTarget";

// The event that ends the hang of the hung_target titled `title`.
inline std::string WakeEventName(const std::string& title) { return "tremblix-wake-" + title; }

}  // namespace reliability
