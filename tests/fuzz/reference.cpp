#include "reference.h"

#include <cmath>
#include <cstdlib>

namespace reference {
namespace {

constexpr std::size_t kSignificantDigits = 25;
constexpr int64_t kInfiniteExponent = 5200;
constexpr std::size_t kLongestExactExponent = 18;  // decimal digits that fit an int64

bool IsBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Full-width forms of ASCII (A3A1..A3FE) and the ideographic space back to ASCII.
std::string Fold(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned first = static_cast<unsigned char>(text[i]);
    if (first < 0x80) {
      out += static_cast<char>(first);
      i += 1;
      continue;
    }
    if (i + 1 == text.size()) break;
    const unsigned second = static_cast<unsigned char>(text[i + 1]);
    const unsigned pair = first * 256 + second;
    if (pair >= 0xA3A1 && pair <= 0xA3FE) {
      out += static_cast<char>(second - 0x80);
    } else if (pair == 0xA1A1) {
      out += ' ';
    } else {
      out.append(text, i, 2);
    }
    i += 2;
  }
  return out;
}

double Signed(bool negative, double magnitude) { return negative ? -magnitude : magnitude; }

}  // namespace

double TextToNumber(const std::string& text) {
  const std::string s = Fold(text);
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n && IsBlank(s[i])) ++i;
  bool negative = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';

  // Mantissa: the digits before and after one optional point.
  std::string whole, fraction;
  bool point = false;
  for (; i < n; ++i) {
    if (IsDigit(s[i])) {
      (point ? fraction : whole) += s[i];
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (whole.empty() && fraction.empty()) return 0;

  // Exponent: a letter, an optional sign and at least one digit, or none at all.
  bool exponentNegative = false;
  std::string exponentDigits;
  if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    std::size_t j = i + 1;
    bool minus = false;
    if (j < n && (s[j] == '-' || s[j] == '+')) minus = s[j++] == '-';
    const std::size_t first = j;
    while (j < n && IsDigit(s[j])) ++j;
    if (j > first) {
      exponentNegative = minus;
      exponentDigits = s.substr(first, j - first);
    }
  }
  const std::size_t nonZero = exponentDigits.find_first_not_of('0');
  exponentDigits = nonZero == std::string::npos ? "" : exponentDigits.substr(nonZero);
  const bool exponentHuge = exponentDigits.size() > kLongestExactExponent;
  const int64_t written = exponentDigits.empty() || exponentHuge ? 0 : std::stoll(exponentDigits);
  if (!exponentNegative && (exponentHuge || written > kInfiniteExponent))
    return Signed(negative, HUGE_VAL);
  // No text is long enough for its digits to make up for such an exponent.
  if (exponentNegative && exponentHuge) return Signed(negative, 0);

  std::string digits = whole + fraction;
  int64_t scale = -static_cast<int64_t>(fraction.size());
  const std::size_t firstSignificant = digits.find_first_not_of('0');
  if (firstSignificant == std::string::npos) return Signed(negative, 0);
  digits.erase(0, firstSignificant);
  if (digits.size() > kSignificantDigits) {
    scale += static_cast<int64_t>(digits.size() - kSignificantDigits);
    digits.resize(kSignificantDigits);
  }
  scale += exponentNegative ? -written : written;
  // strtod rounds correctly and gives inf or 0 (or a subnormal) out of range.
  const std::string literal = digits + "e" + std::to_string(scale);
  return Signed(negative, std::strtod(literal.c_str(), nullptr));
}

int32_t Truncate(double value) {
  if (!std::isfinite(value)) return 0;
  const double whole = std::trunc(value);
  if (whole < -0x1p63 || whole >= 0x1p63) return 0;
  // fmod is exact: the remainder modulo 2^32 is the low 32 bits, then read as signed.
  double low = std::fmod(whole, 0x1p32);
  if (low < 0) low += 0x1p32;
  if (low >= 0x1p31) low -= 0x1p32;
  return static_cast<int32_t>(low);
}

std::string FullWidth(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size() && text[i] != '\0') {
    const unsigned c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      if (i + 1 == text.size()) break;  // a lead byte with nothing after it
      out.append(text, i, 2);
      i += 2;
      continue;
    }
    if (c == 0x20) {
      out += "\xA1\xA1";
    } else if (c == 0x7E) {
      out += "\xA1\xAB";
    } else if (c >= 0x21 && c <= 0x7D) {
      out += '\xA3';
      out += static_cast<char>(c | 0x80);
    } else {
      out += static_cast<char>(c);
    }
    i += 1;
  }
  return out;
}

std::string LowerCase(const std::string& text) {
  std::string out = text;
  std::size_t i = 0;
  while (i < out.size()) {
    const unsigned c = static_cast<unsigned char>(out[i]);
    if (c >= 0x80) {
      i += 2;  // the byte after a lead byte belongs to it
      continue;
    }
    if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 0x20);
    i += 1;
  }
  return out;
}

}  // namespace reference
