#include "common/number.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <limits>
#include <optional>
#include <vector>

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

// An unsigned integer of any size: 32-bit limbs, least significant first, no zero on top.
// Decimal-to-double needs exact arithmetic on numbers up to about 10^425.
using Big = std::vector<uint32_t>;

void MultiplyAdd(Big& n, uint32_t factor, uint32_t addend) {
  uint64_t carry = addend;
  for (uint32_t& limb : n) {
    const uint64_t product = uint64_t{limb} * factor + carry;
    limb = static_cast<uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) n.push_back(static_cast<uint32_t>(carry));
}

int BitLength(const Big& n) {
  return n.empty() ? 0 : 32 * static_cast<int>(n.size() - 1) + std::bit_width(n.back());
}

bool BitAt(const Big& n, int bit) {
  const auto limb = static_cast<std::size_t>(bit / 32);
  return bit >= 0 && limb < n.size() && (n[limb] >> (bit % 32) & 1) != 0;
}

bool AnyBitBelow(const Big& n, int bit) {
  for (int limb = 0; limb < static_cast<int>(n.size()) && 32 * limb < bit; ++limb) {
    const int bits = bit - 32 * limb;
    const uint32_t mask = bits >= 32 ? ~uint32_t{0} : (uint32_t{1} << bits) - 1;
    if ((n[limb] & mask) != 0) return true;
  }
  return false;
}

Big ShiftedLeft(const Big& n, int bits) {
  if (n.empty()) return n;
  Big shifted(static_cast<std::size_t>(bits / 32), 0);
  const int within = bits % 32;
  uint32_t carry = 0;
  for (const uint32_t limb : n) {
    shifted.push_back(within == 0 ? limb : (limb << within) | carry);
    carry = within == 0 ? 0 : limb >> (32 - within);
  }
  if (carry != 0) shifted.push_back(carry);
  return shifted;
}

bool AtLeast(const Big& a, const Big& b) {
  if (a.size() != b.size()) return a.size() > b.size();
  for (std::size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] > b[i];
  return true;
}

void Subtract(Big& a, const Big& b) {  // a >= b
  int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int64_t difference = int64_t{a[i]} - borrow - (i < b.size() ? int64_t{b[i]} : 0);
    borrow = difference < 0 ? 1 : 0;
    a[i] = static_cast<uint32_t>(difference + (borrow << 32));
  }
  while (!a.empty() && a.back() == 0) a.pop_back();
}

// mantissa * 2^exponent (plus a little more when `inexact`), rounded to the nearest
// double, ties to even, with subnormals and overflow to infinity as IEEE 754 has them.
// All in integers: no floating-point operation, so no double rounding on x87 either.
double RoundToDouble(const Big& mantissa, int64_t exponent, bool inexact) {
  const int length = BitLength(mantissa);
  if (length == 0) return 0.0;
  // Bits the double keeps: 53, fewer below the smallest normal exponent (-1022).
  const int64_t top = exponent + length - 1;
  const int64_t kept = top >= -1022 ? 53 : 53 - (-1022 - top);
  const int64_t dropped = length - kept;
  uint64_t bits = 0;  // the kept bits
  if (dropped <= 0) {
    for (int i = length - 1; i >= 0; --i) bits = bits << 1 | (BitAt(mantissa, i) ? 1 : 0);
  } else {
    for (int64_t i = length - 1; i >= dropped; --i) bits = bits << 1 | (BitAt(mantissa, static_cast<int>(i)) ? 1 : 0);
    const bool half = BitAt(mantissa, static_cast<int>(dropped - 1));
    const bool beyondHalf = inexact || AnyBitBelow(mantissa, static_cast<int>(dropped - 1));
    if (half && (beyondHalf || (bits & 1) != 0)) ++bits;
    exponent += dropped;
  }
  if (bits == 0) return 0.0;
  constexpr uint64_t kHidden = uint64_t{1} << 52;
  if (bits >= 2 * kHidden) {  // rounding carried into a 54th bit
    bits >>= 1;
    ++exponent;
  }
  while (bits < kHidden && exponent > -1074) {
    bits <<= 1;
    --exponent;
  }
  if (bits < kHidden) return std::bit_cast<double>(bits);  // subnormal: exponent is -1074
  const int64_t biased = exponent + 52 + 1023;
  if (biased >= 2047) return std::numeric_limits<double>::infinity();
  return std::bit_cast<double>(static_cast<uint64_t>(biased) << 52 | (bits - kHidden));
}

// A whole number of at most this many digits is below 2^53, so a double holds it exactly.
constexpr int64_t kExactWholeDigits = 15;

// digits * 10^exponent, correctly rounded; the digits have no leading zero.
double ScaledDecimal(std::string_view digits, int64_t exponent) {
  // Handles and periods are such numbers: read in one 64-bit integer, no big arithmetic.
  if (exponent >= 0 && static_cast<int64_t>(digits.size()) + exponent <= kExactWholeDigits) {
    uint64_t whole = 0;
    for (const char c : digits) whole = whole * 10 + static_cast<uint64_t>(c - '0');
    for (int64_t i = 0; i < exponent; ++i) whole *= 10;
    return static_cast<double>(whole);
  }
  Big n;
  for (const char c : digits) MultiplyAdd(n, 10, static_cast<uint32_t>(c - '0'));
  if (exponent >= 0) {
    for (int64_t i = 0; i < exponent; ++i) MultiplyAdd(n, 10, 0);
    return RoundToDouble(n, 0, false);
  }
  Big divisor{1};
  for (int64_t i = 0; i < -exponent; ++i) MultiplyAdd(divisor, 10, 0);
  // A quotient of at least 66 bits leaves the rounding to its low bits and the remainder.
  const int shift = std::max(0, BitLength(divisor) - BitLength(n) + 66);
  Big remainder = ShiftedLeft(n, shift);
  Big quotient(static_cast<std::size_t>(BitLength(remainder) / 32 + 1), 0);
  for (int bit = BitLength(remainder) - BitLength(divisor); bit >= 0; --bit) {
    const Big part = ShiftedLeft(divisor, bit);
    if (AtLeast(remainder, part)) {
      Subtract(remainder, part);
      quotient[static_cast<std::size_t>(bit / 32)] |= uint32_t{1} << (bit % 32);
    }
  }
  while (!quotient.empty() && quotient.back() == 0) quotient.pop_back();
  return RoundToDouble(quotient, -shift, !remainder.empty());
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A text that is a whole number and nothing else, of at most 15 digits, as the picker
// writes a handle and as periods are typed. The handle box is read on every click tick,
// so such a text is read in one pass, without folding it or collecting its digits; its
// value is what the full reading gives, since a double holds such a number exactly.
// Negative zero comes back as zero with `negative` set.
std::optional<int64_t> PlainWhole(std::string_view text, bool& negative) {
  negative = !text.empty() && text[0] == '-';
  const std::size_t first = !text.empty() && (negative || text[0] == '+') ? 1 : 0;
  if (text.size() == first || text.size() - first > kExactWholeDigits) return std::nullopt;
  int64_t whole = 0;
  for (std::size_t i = first; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    whole = whole * 10 + (text[i] - '0');
  }
  return negative ? -whole : whole;
}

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

  const double value = ScaledDecimal(digits, exponent);
  return negative ? -value : value;
}

}  // namespace

double TextToNumber(std::string_view text) {
  bool negative = false;
  if (const std::optional<int64_t> whole = PlainWhole(text, negative))
    return negative && *whole == 0 ? -0.0 : static_cast<double>(*whole);
  return ParseDecimal(FoldFullWidth(text));
}

int32_t TextToInt32(std::string_view text) {
  // A whole number of at most 15 digits lies well inside 64 bits, and its low 32 bits
  // are what Truncate keeps of it as a double: no floating point on the click tick.
  bool negative = false;
  if (const std::optional<int64_t> whole = PlainWhole(text, negative))
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*whole)));
  return Truncate(ParseDecimal(FoldFullWidth(text)));
}

std::string IntToText(int32_t value) {
  char buffer[16];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)error;  // 16 bytes always hold an int32
  return std::string(buffer, end);
}

}  // namespace common
