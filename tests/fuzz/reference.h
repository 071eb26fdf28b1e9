// Plain second implementations of the text conversions, written from their rules
// and not from the program's code, so that the two can be run side by side on
// any input. Slow and simple on purpose. Inputs are C texts: no NUL inside.
#pragma once
#include <cstdint>
#include <string>

namespace reference {

// Full-width folding, then the leading decimal number (25 significant digits).
double TextToNumber(const std::string& text);

// Toward zero to 64 bits, the low 32 bits read as signed; outside int64, 0.
int32_t Truncate(double value);

// ASCII to full-width GBK (space A1A1, '~' A1AB, 0x21..0x7D A3 xx|80).
std::string FullWidth(const std::string& text);

// ASCII capitals to lower case; double-byte characters untouched.
std::string LowerCase(const std::string& text);

}  // namespace reference
