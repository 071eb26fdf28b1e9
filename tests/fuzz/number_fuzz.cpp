// Text-to-number conversion and integer truncation against the plain reference.
// The input is what a control could hold: a C text, so only the bytes before the
// first NUL are compared; the whole input is still converted, for the sanitizers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/number.h"
#include "reference.h"

namespace {

void Mismatch(const char* what, const std::string& text, double got, double expected) {
  std::fprintf(stderr, "%s differs for %zu bytes:", what, text.size());
  for (std::size_t i = 0; i < text.size() && i < 200; ++i)
    std::fprintf(stderr, " %02X", static_cast<unsigned char>(text[i]));
  std::fprintf(stderr, "\n  program %.17g, reference %.17g\n", got, expected);
  std::abort();
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const char*>(data);
  (void)common::TextToNumber(std::string_view(bytes, size));

  const std::string text(bytes, strnlen(bytes, size));
  const double got = common::TextToNumber(text);
  const double expected = reference::TextToNumber(text);
  // == also takes -0 for 0: the sign of a zero means nothing to any caller.
  if (!(got == expected)) Mismatch("TextToNumber", text, got, expected);
  if (common::Truncate(got) != reference::Truncate(expected))
    Mismatch("Truncate(TextToNumber)", text, common::Truncate(got), reference::Truncate(expected));

  // The first eight bytes as a double: every bit pattern, NaNs and subnormals included.
  if (size >= sizeof(double)) {
    double raw;
    std::memcpy(&raw, data, sizeof raw);
    if (common::Truncate(raw) != reference::Truncate(raw))
      Mismatch("Truncate", std::string(bytes, sizeof raw), common::Truncate(raw),
               reference::Truncate(raw));
  }
  return 0;
}
