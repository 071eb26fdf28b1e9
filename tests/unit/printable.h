// Test names and failure messages show texts as printable ASCII: CTest lists a test
// under its parameter, and a GBK byte or a 5000-digit number would make that unreadable.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

inline std::string Printable(std::string_view text) {
  constexpr std::size_t kShown = 32;
  std::string shown = "\"";
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    }
  }
  shown += '"';
  if (text.size() > kShown) shown += "...(" + std::to_string(text.size()) + " bytes)";
  return shown;
}
