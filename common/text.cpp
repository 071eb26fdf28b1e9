#include "common/text.h"

namespace common {
namespace {

bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

}  // namespace

std::string FullWidth(std::string_view text) {
  std::string wide;
  wide.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      if (i + 1 == text.size()) break;  // a lead byte without its trail byte is dropped
      wide += text[i];
      wide += text[++i];
    } else if (c == ' ') {
      wide += "\xA1\xA1";
    } else if (c == '~') {
      wide += "\xA1\xAB";
    } else if (c >= 0x21 && c <= 0x7D) {
      wide += '\xA3';
      wide += static_cast<char>(c | 0x80);
    } else {
      wide += static_cast<char>(c);
    }
  }
  return wide;
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (IsLeadByte(lower[i])) {
      ++i;  // the trail byte may look like a capital letter
    } else if (lower[i] >= 'A' && lower[i] <= 'Z') {
      lower[i] = static_cast<char>(lower[i] + ('a' - 'A'));
    }
  }
  return lower;
}

std::string RightPart(std::string_view text, std::size_t count) {
  if (count >= text.size()) return std::string(text);
  return std::string(text.substr(text.size() - count));
}

std::string Spaces(std::size_t count) { return std::string(count, ' '); }

ProgramPath SplitProgramPath(std::string_view path) {
  // A trail byte can be 0x5C, so only a backslash that starts a character separates.
  std::size_t separator = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsLeadByte(path[i])) {
      ++i;
    } else if (path[i] == '\\') {
      separator = i;
    }
  }
  if (separator == std::string_view::npos) return {std::string(), std::string(path)};
  return {std::string(path.substr(0, separator)), std::string(path.substr(separator + 1))};
}

}  // namespace common
