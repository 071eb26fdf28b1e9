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
int32_t Truncate(double value);

// Signed decimal, no padding or grouping: at most 11 characters.
std::string IntToText(int32_t value);

}  // namespace common
