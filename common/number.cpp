#include "common/number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace common {
namespace {

constexpr std::size_t kMaxSignificantDigits = 25;
constexpr int64_t kMaxWrittenExponent = 5200;
// More digits than any text in memory can hold, so digit counts are never cut short
// (long texts must still balance their digits against their exponent), and a written
// exponent this large is beyond every double either way.
constexpr int64_t kExponentCap = 1'000'000'000'000'000;

// Full-width ASCII forms become plain ASCII so that typed full-width digits read as numbers.
std::string FoldFullWidth(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      folded += static_cast<char>(lead);
      continue;
    }
    if (i + 1 == text.size()) break;  // a lead byte without its trail byte ends the text
    const auto trail = static_cast<unsigned char>(text[++i]);
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
      folded += static_cast<char>(trail - 0x80);
    } else if (lead == 0xA1 && trail == 0xA1) {
      folded += ' ';
    } else {
      folded += static_cast<char>(lead);
      folded += static_cast<char>(trail);
    }
  }
  return folded;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The leading number of an already folded text, read in the C locale.
double ParseDecimal(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;

  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }

  // The value is digits * 10^exponent, digits holding at most 25 significant ones.
  std::string digits;
  int64_t exponent = 0;
  bool any_digit = false;
  bool seen_point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.' && !seen_point) {
      seen_point = true;
      continue;
    }
    if (!IsDigit(c)) break;
    any_digit = true;
    if (digits.empty() && c == '0') {
      if (seen_point && exponent > -kExponentCap) --exponent;
      continue;
    }
    if (digits.size() < kMaxSignificantDigits) {
      digits += c;
      if (seen_point) --exponent;
    } else if (!seen_point && exponent < kExponentCap) {
      ++exponent;
    }
  }
  if (!any_digit) return 0.0;

  int64_t written_exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    std::size_t j = i + 1;
    bool exponent_negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
      exponent_negative = s[j] == '-';
      ++j;
    }
    // Without digits the letter starts no exponent and the value is as if it were absent.
    for (; j < s.size() && IsDigit(s[j]); ++j) {
      if (written_exponent < kExponentCap) written_exponent = written_exponent * 10 + (s[j] - '0');
    }
    if (exponent_negative) written_exponent = -written_exponent;
  }

  const double infinity = std::numeric_limits<double>::infinity();
  if (written_exponent > kMaxWrittenExponent) return negative ? -infinity : infinity;
  const double zero = negative ? -0.0 : 0.0;
  if (digits.empty()) return zero;

  exponent += written_exponent;
  // Order of magnitude of the leading digit; outside +-400 no double can hold the value.
  const int64_t magnitude = exponent + static_cast<int64_t>(digits.size()) - 1;
  if (magnitude > 400) return negative ? -infinity : infinity;
  if (magnitude < -400) return zero;

  // "DDDDeN" is locale-free and correctly rounded by from_chars.
  std::string canonical = digits;
  canonical += 'e';
  canonical += std::to_string(exponent);
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    value = magnitude > 0 ? infinity : 0.0;
  } else if (error != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

}  // namespace

double TextToNumber(std::string_view text) { return ParseDecimal(FoldFullWidth(text)); }

int32_t Truncate(double value) {
  // Checked as doubles first: casting a value outside the int64 range is undefined.
  constexpr double kTwoPow63 = 9223372036854775808.0;
  if (!(value >= -kTwoPow63 && value < kTwoPow63)) return 0;
  const auto whole = static_cast<int64_t>(value);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

std::string IntToText(int32_t value) {
  char buffer[16];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)error;  // 16 bytes always hold an int32
  return std::string(buffer, end);
}

}  // namespace common
