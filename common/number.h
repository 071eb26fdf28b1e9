// Conversions between control texts and numbers. Texts are GBK byte strings.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// Full-width folding, then C-locale decimal parsing of the leading number.
// No number at the start gives 0; out-of-range magnitudes give signed infinity.
double TextToNumber(std::string_view text);

// Truncates toward zero to 64 bits and keeps the low 32 bits, read as signed.
// Out of the 64-bit range (infinities and NaN included) gives 0. Never traps.
// Inline: the click tick truncates the handle on every tick.
inline int32_t Truncate(double value) {
  // Checked as doubles first: casting a value outside the int64 range is undefined.
  constexpr double kTwoPow63 = 9223372036854775808.0;
  if (!(value >= -kTwoPow63 && value < kTwoPow63)) return 0;
  const auto whole = static_cast<int64_t>(value);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

// Truncate(TextToNumber(text)), as every number read from a control is used.
int32_t TextToInt32(std::string_view text);

// Signed decimal, no padding or grouping: at most 11 characters.
std::string IntToText(int32_t value);

}  // namespace common
