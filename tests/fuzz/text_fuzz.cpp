// Full-width conversion and lower-casing against the plain reference, and the
// number read from a text's full-width form, which must be the text's own number.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/number.h"
#include "common/text.h"
#include "reference.h"

namespace {

void Hex(const char* label, const std::string& text) {
  std::fprintf(stderr, "  %s (%zu bytes):", label, text.size());
  for (std::size_t i = 0; i < text.size() && i < 200; ++i)
    std::fprintf(stderr, " %02X", static_cast<unsigned char>(text[i]));
  std::fprintf(stderr, "\n");
}

void Compare(const char* what, const std::string& input, const std::string& got,
             const std::string& expected) {
  if (got == expected) return;
  std::fprintf(stderr, "%s differs\n", what);
  Hex("input", input);
  Hex("program", got);
  Hex("reference", expected);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const char*>(data);
  (void)common::FullWidth(std::string_view(bytes, size));
  (void)common::LowerCase(std::string_view(bytes, size));

  const std::string text(bytes, strnlen(bytes, size));
  const std::string wide = common::FullWidth(text);
  Compare("FullWidth", text, wide, reference::FullWidth(text));
  Compare("LowerCase", text, common::LowerCase(text), reference::LowerCase(text));

  // Folding undoes the full-width form, and '~' (A1AB) ends a number either way.
  const double plain = common::TextToNumber(text);
  const double folded = common::TextToNumber(wide);
  if (!(plain == folded)) {
    std::fprintf(stderr, "number of the full-width form differs: %.17g, %.17g\n", plain, folded);
    Hex("input", text);
    std::abort();
  }
  return 0;
}
