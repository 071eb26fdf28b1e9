#include "common/random.h"

namespace common {

int32_t Random::Between(int32_t low, int32_t high) {
  state_ = state_ * 214013u + 2531011u;
  const int64_t r = (state_ >> 16) & 0x7FFF;
  // In 64 bits the span of any two int32 bounds fits; reversed bounds hold no number
  // to choose from, so the lower bound is the answer rather than a division by zero.
  const int64_t span = int64_t{high} - low + 1;
  if (span <= 0) return low;
  return static_cast<int32_t>(low + r % span);
}

uint32_t Rgb(int32_t red, int32_t green, int32_t blue) {
  const auto byte = [](int32_t component) { return static_cast<uint32_t>(component) & 0xFFu; };
  return byte(red) | byte(green) << 8 | byte(blue) << 16;
}

}  // namespace common
