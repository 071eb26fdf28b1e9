// The runtime's random generator and colour values.
#pragma once
#include <cstdint>

namespace common {

// Linear congruential generator; starts at state 1 and is never seeded.
class Random {
 public:
  // A number from low to high, both included.
  int32_t Between(int32_t low, int32_t high);
  uint32_t state() const { return state_; }

 private:
  uint32_t state_ = 1;
};

// 0x00BBGGRR, red in the low byte (COLORREF layout). Each component keeps its low byte.
uint32_t Rgb(int32_t red, int32_t green, int32_t blue);

}  // namespace common
