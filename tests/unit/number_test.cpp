#include "common/number.h"

#include <gtest/gtest.h>

#include "printable.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using common::IntToText;
using common::TextToInt32;
using common::TextToNumber;
using common::Truncate;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct NumberCase {
  std::string text;
  double expected;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << Printable(c.text); }

class TextToNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(TextToNumberTest, ReadsLeadingNumber) {
  const NumberCase& c = GetParam();
  // Exact comparison: the conversion must be as correctly rounded as a compiler's literal.
  EXPECT_EQ(TextToNumber(c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Decimal, TextToNumberTest, testing::Values(
    NumberCase{"42abc", 42},
    NumberCase{"-1.5e2", -150},
    NumberCase{"1d3", 1000},
    NumberCase{"1D3", 1000},
    NumberCase{"1e3", 1000},
    NumberCase{"1E+3", 1000},
    NumberCase{"12e-1", 1.2},
    NumberCase{"99.9", 99.9},
    NumberCase{"0.1", 0.1},
    NumberCase{"+7", 7},
    NumberCase{"-5", -5},
    NumberCase{"0.5", 0.5},
    NumberCase{".5", 0.5},
    NumberCase{"5.", 5},
    NumberCase{"1.5.3", 1.5},
    NumberCase{"123456789.123456789", 123456789.123456789},
    NumberCase{"2.2250738585072014e-308", DBL_MIN},
    NumberCase{"1.7976931348623157e308", DBL_MAX},
    NumberCase{"4.9e-324", std::numeric_limits<double>::denorm_min()}));

INSTANTIATE_TEST_SUITE_P(Blanks, TextToNumberTest, testing::Values(
    NumberCase{"  250ms", 250},
    NumberCase{"\t\n\v\f\r 8", 8},
    NumberCase{"8 9", 8},
    NumberCase{"- 5", 0},
    NumberCase{"\xA0" "5", 0}));

// The number ends before a letter that starts no complete exponent.
INSTANTIATE_TEST_SUITE_P(ExponentEnds, TextToNumberTest, testing::Values(
    NumberCase{"1e", 1},
    NumberCase{"1e+", 1},
    NumberCase{"1e-x", 1},
    NumberCase{"2d", 2},
    NumberCase{"3E 4", 3},
    NumberCase{"5e2.5", 500},
    NumberCase{"1e0009", 1e9}));

INSTANTIATE_TEST_SUITE_P(NoNumber, TextToNumberTest, testing::Values(
    NumberCase{"", 0},
    NumberCase{"abc", 0},
    NumberCase{".", 0},
    NumberCase{"-.", 0},
    NumberCase{".e5", 0},
    NumberCase{"--5", 0},
    NumberCase{"+-5", 0},
    NumberCase{"inf", 0},
    NumberCase{"-inf", 0},
    NumberCase{"nan", 0},
    NumberCase{"infinity", 0},
    NumberCase{"0x1A", 0},
    NumberCase{"0x10", 0},
    NumberCase{"e5", 0}));

// Full-width forms fold to ASCII; other double-byte characters end the number.
INSTANTIATE_TEST_SUITE_P(FullWidth, TextToNumberTest, testing::Values(
    NumberCase{"２５０", 250},
    NumberCase{"－１．５ｅ２", -150},
    NumberCase{"\xA1\xA1" "7", 7},
    NumberCase{"7啊8", 7},
    NumberCase{"啊7", 0},
    NumberCase{"12\xA3", 12},
    NumberCase{"\xA3", 0},
    NumberCase{"\x81" "5", 0},
    NumberCase{"\xA3\xA1" "5", 0}));

INSTANTIATE_TEST_SUITE_P(Range, TextToNumberTest, testing::Values(
    NumberCase{"1e400", kInf},
    NumberCase{"-1e400", -kInf},
    NumberCase{"1.8e308", kInf},
    NumberCase{"1e99999999999999999999", kInf},
    NumberCase{"1" + std::string(400, '0'), kInf},
    NumberCase{"-" + std::string(400, '9'), -kInf},
    NumberCase{"1e-400", 0},
    NumberCase{"-1e-400", 0},
    NumberCase{"1e-5201", 0},
    NumberCase{"1e-99999999999999999999", 0},
    NumberCase{"0." + std::string(400, '0') + "1", 0},
    // Leading fraction zeros shift the magnitude, later exponent shifts it back.
    NumberCase{"0." + std::string(399, '0') + "1e400", 1},
    NumberCase{std::string(400, '1') + "e-399", 1.111111111111111111111111},
    // An exponent above 5200 is infinite whatever the digits before it.
    NumberCase{"1e5201", kInf},
    NumberCase{"-1e5201", -kInf},
    NumberCase{"0e5201", kInf},
    NumberCase{"-0e5201", -kInf},
    NumberCase{"0e5200", 0},
    NumberCase{"0." + std::string(5000, '0') + "1e5200", 1e199},
    // More than 100,000 digits after the 25th still scale the value (found by the
    // reference check: a capped digit count read the first one as 1e-76).
    NumberCase{"1" + std::string(100100, '0') + "e-100100", 1},
    NumberCase{"-" + std::string(150000, '9') + "e-149990", -1e10}));

// Correct rounding where the double's precision or range ends.
INSTANTIATE_TEST_SUITE_P(RangeEdges, TextToNumberTest, testing::Values(
    // A tie goes to the even neighbour, up as well as down.
    NumberCase{"9007199254740995", 9007199254740996.0},
    NumberCase{"-9007199254740995", -9007199254740996.0},
    // The largest double, and just past half an ulp above it, which overflows.
    NumberCase{"1.797693134862315708e308", DBL_MAX},
    NumberCase{"1.797693134862315807e308", DBL_MAX},
    NumberCase{"1.797693134862315808e308", kInf},
    // Half the smallest subnormal goes to zero; just above it, to the smallest subnormal.
    NumberCase{"2.4703282292062327e-324", 0},
    NumberCase{"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min()},
    NumberCase{"-2.4703282292062328e-324", -std::numeric_limits<double>::denorm_min()},
    // Subnormals round to their own coarser spacing; the largest one rounds up to DBL_MIN.
    NumberCase{"7.4109846876186982e-324", 2 * std::numeric_limits<double>::denorm_min()},
    NumberCase{"2.2250738585072009e-308", DBL_MIN - std::numeric_limits<double>::denorm_min()},
    NumberCase{"2.22507385850720138e-308", DBL_MIN}));

// Only 25 significant digits are used: the rest only scale the value.
INSTANTIATE_TEST_SUITE_P(SignificantDigits, TextToNumberTest, testing::Values(
    // Each first case is a value halfway between two doubles, which rounds to the even
    // one below; the digit after the 25th, if it were used, would lift it to the one above.
    NumberCase{"9007199254740993", 9007199254740992.0},
    NumberCase{"9007199254740993.0000000001", 9007199254740992.0},
    NumberCase{"9007199254740993.000000001", 9007199254740994.0},
    NumberCase{"19342813113834094712586240", 1.9342813113834093e25},
    NumberCase{"19342813113834094712586241", 1.9342813113834093e25},
    NumberCase{"19342813113834094712586250", 1.9342813113834097e25},
    NumberCase{"1234567890123456789012345678", 1.234567890123456789012345e27},
    // Leading zeros are not significant.
    NumberCase{std::string(30, '0') + "12", 12},
    NumberCase{"0." + std::string(30, '0') + "12", 1.2e-31}));

// Whole numbers of up to 15 digits are read in one integer; from 16 digits, or with a
// fraction, the exact big-number rounding takes over. Either side of that line alike.
INSTANTIATE_TEST_SUITE_P(WholeNumbers, TextToNumberTest, testing::Values(
    NumberCase{"2147483647", 2147483647.0},
    NumberCase{"-2147483648", -2147483648.0},
    NumberCase{"999999999999999", 999999999999999.0},
    NumberCase{"99999999999999e1", 999999999999990.0},
    NumberCase{"9999999999999d1", 99999999999990.0},
    NumberCase{"1000000000000000", 1e15},
    NumberCase{"9999999999999999", 1e16},  // not a double: rounds to the even neighbour
    NumberCase{"99999999999999999e-2", 999999999999999.99},
    NumberCase{"123456789012345.5", 123456789012345.5},
    NumberCase{"0000000000000000000042", 42},
    NumberCase{"42.000", 42},
    NumberCase{"1e15", 1e15},
    NumberCase{"1e16", 1e16},
    // A whole number alone is read in one pass; anything around it takes the full reading.
    NumberCase{" \t+264814", 264814},
    NumberCase{"-000000000000000264814", -264814},
    NumberCase{"264814 ", 264814},
    NumberCase{"264814\xA3\xB0", 2648140},
    NumberCase{"+", 0},
    NumberCase{"-", 0}));

TEST(TextToNumber, KeepsTheSignOfZero) {
  for (const char* text : {"-0", " -0", "-000", "-0.0", "-0e3"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(TextToNumber(text), 0.0);
    EXPECT_TRUE(std::signbit(TextToNumber(text)));
  }
  EXPECT_FALSE(std::signbit(TextToNumber("0")));
  EXPECT_FALSE(std::signbit(TextToNumber("+0")));
}

// Texts typed into the interval box and the period the timer gets from them.
struct IntervalCase {
  std::string text;
  int32_t period;
};

void PrintTo(const IntervalCase& c, std::ostream* os) { *os << Printable(c.text); }

class IntervalTextTest : public testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalTextTest, ConvertsThenTruncates) {
  EXPECT_EQ(Truncate(TextToNumber(GetParam().text)), GetParam().period);
  // The handlers' one call, whose whole numbers take an integer path of their own.
  EXPECT_EQ(TextToInt32(GetParam().text), GetParam().period);
}

INSTANTIATE_TEST_SUITE_P(IntervalBox, IntervalTextTest, testing::Values(
    IntervalCase{"100", 100},
    IntervalCase{"", 0},
    IntervalCase{"abc", 0},
    IntervalCase{"0", 0},
    IntervalCase{"-5", -5},
    IntervalCase{"0.5", 0},
    IntervalCase{"- 5", 0},
    IntervalCase{"99.9", 99},
    IntervalCase{"  250ms", 250},
    IntervalCase{"２５０", 250},
    IntervalCase{"1e3", 1000},
    IntervalCase{"1d3", 1000},
    IntervalCase{"0x10", 0},
    IntervalCase{"3000000000", -1294967296},
    IntervalCase{"5000000000", 705032704},
    IntervalCase{"4294967295", -1},
    IntervalCase{"1e20", 0},
    IntervalCase{"1e400", 0},
    IntervalCase{"-1e400", 0},
    IntervalCase{"1e5201", 0},
    // Either side of the integer path's 15 digits, and its signs.
    IntervalCase{"999999999999999", -1530494977},
    IntervalCase{"-999999999999999", 1530494977},
    IntervalCase{"123456789012345", -2045911175},
    IntervalCase{"1000000000000001", -1530494975},
    IntervalCase{"-0", 0},
    IntervalCase{"+7", 7},
    IntervalCase{"7 ", 7}));

struct TruncateCase {
  double value;
  int32_t expected;
};

void PrintTo(const TruncateCase& c, std::ostream* os) { *os << std::setprecision(17) << c.value; }

class TruncateTest : public testing::TestWithParam<TruncateCase> {};

TEST_P(TruncateTest, KeepsLow32BitsOfInt64) {
  EXPECT_EQ(Truncate(GetParam().value), GetParam().expected);
}

constexpr double kTwoPow63 = 9223372036854775808.0;

INSTANTIATE_TEST_SUITE_P(Values, TruncateTest, testing::Values(
    TruncateCase{99.9, 99},
    TruncateCase{-99.9, -99},
    TruncateCase{-1.5, -1},
    TruncateCase{0.5, 0},
    TruncateCase{-0.5, 0},
    TruncateCase{-0.0, 0},
    TruncateCase{2147483647.9, 2147483647},
    TruncateCase{2147483648.0, INT32_MIN},
    TruncateCase{-2147483648.5, INT32_MIN},
    TruncateCase{-2147483649.0, INT32_MAX},
    TruncateCase{4294967295.0, -1},
    TruncateCase{4294967296.0, 0},
    TruncateCase{4294967297.7, 1},
    TruncateCase{3000000000.0, -1294967296},
    TruncateCase{5000000000.0, 705032704},
    TruncateCase{-5000000000.0, -705032704}));

// Around the ends of the int64 range: inside, the low bits count; outside, 0.
INSTANTIATE_TEST_SUITE_P(Int64Range, TruncateTest, testing::Values(
    TruncateCase{kTwoPow63 - 1024, -1024},
    TruncateCase{-(kTwoPow63 - 1024), 1024},
    TruncateCase{-kTwoPow63, 0},
    TruncateCase{kTwoPow63, 0},
    TruncateCase{-kTwoPow63 - 2048, 0},
    TruncateCase{1e20, 0},
    TruncateCase{-1e20, 0},
    TruncateCase{DBL_MAX, 0},
    TruncateCase{kInf, 0},
    TruncateCase{-kInf, 0},
    TruncateCase{std::numeric_limits<double>::quiet_NaN(), 0},
    TruncateCase{-std::numeric_limits<double>::quiet_NaN(), 0}));

struct TextCase {
  int32_t value;
  std::string text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.value; }

class IntToTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(IntToTextTest, WritesPlainDecimal) { EXPECT_EQ(IntToText(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Values, IntToTextTest, testing::Values(
    TextCase{0, "0"},
    TextCase{7, "7"},
    TextCase{-1, "-1"},
    TextCase{1000000, "1000000"},
    TextCase{-100, "-100"},
    TextCase{INT32_MAX, "2147483647"},
    TextCase{INT32_MIN, "-2147483648"},
    TextCase{static_cast<int32_t>(0x80000001u), "-2147483647"},
    TextCase{static_cast<int32_t>(0xFFFF0000u), "-65536"}));

int32_t ReadBack(int32_t handle) {
  const std::string text = IntToText(handle);
  EXPECT_EQ(Truncate(TextToNumber(text)), TextToInt32(text)) << text;
  return TextToInt32(text);
}

TEST(HandleTextTest, EdgeHandlesReadBackUnchanged) {
  std::vector<int32_t> handles = {0, 1, -1, 2, -2, INT32_MAX, INT32_MAX - 1, INT32_MIN, INT32_MIN + 1,
                                  static_cast<int32_t>(0xC0012345u), static_cast<int32_t>(0xFFFF0000u)};
  for (int bit = 0; bit < 32; ++bit) {
    const uint32_t power = uint32_t{1} << bit;
    for (uint32_t h : {power - 1, power, power + 1, ~power}) handles.push_back(static_cast<int32_t>(h));
  }
  for (int32_t handle : handles) EXPECT_EQ(ReadBack(handle), handle) << IntToText(handle);
}

TEST(HandleTextTest, RandomHandlesReadBackUnchanged) {
  std::mt19937 engine(20240501);
  for (int i = 0; i < 200000; ++i) {
    const auto handle = static_cast<int32_t>(engine());
    ASSERT_EQ(ReadBack(handle), handle) << IntToText(handle);
  }
}

TEST(HandleTextTest, EmptyTextIsHandleZero) { EXPECT_EQ(Truncate(TextToNumber("")), 0); }

// Each text is a prefix cut from a longer one whose next byte would continue the number;
// reading that byte would change the result.
struct PrefixCase {
  std::string buffer;
  std::size_t length;
  double expected;
};

void PrintTo(const PrefixCase& c, std::ostream* os) { *os << Printable(c.buffer.substr(0, c.length)); }

class BoundedInputTest : public testing::TestWithParam<PrefixCase> {};

TEST_P(BoundedInputTest, StopsAtEndOfView) {
  const PrefixCase& c = GetParam();
  EXPECT_EQ(TextToNumber(std::string_view(c.buffer).substr(0, c.length)), c.expected);
  // An exact-size heap copy lets the address sanitizer catch any read past the end.
  const auto copy = std::make_unique<char[]>(c.length);
  std::copy_n(c.buffer.data(), c.length, copy.get());
  EXPECT_EQ(TextToNumber(std::string_view(copy.get(), c.length)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Prefixes, BoundedInputTest, testing::Values(
    PrefixCase{"12345", 3, 123},
    PrefixCase{"1.5", 2, 1},
    PrefixCase{"1e5", 2, 1},
    PrefixCase{"1e+5", 3, 1},
    PrefixCase{"2e-5", 3, 2},
    PrefixCase{"-5", 1, 0},
    PrefixCase{" 5", 1, 0},
    PrefixCase{"\xA3\xB1\xA3\xB2", 3, 1},
    PrefixCase{"\xA3\xB1", 1, 0},
    PrefixCase{"7", 0, 0}));

}  // namespace
