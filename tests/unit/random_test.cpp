#include "common/random.h"

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <cstdint>

namespace {

using common::Random;
using common::Rgb;

struct Colour {
  int32_t red, green, blue;
};

Colour NextColour(Random& random) {
  Colour c;
  c.red = random.Between(0, 255);
  c.green = random.Between(0, 255);
  c.blue = random.Between(0, 255);
  return c;
}

TEST(RandomTest, FirstColourTicksOfEveryRun) {
  constexpr std::array<Colour, 4> kExpected = {{{41, 35, 190}, {132, 225, 108}, {214, 174, 82}, {144, 73, 241}}};
  Random random;
  for (std::size_t tick = 0; tick < kExpected.size(); ++tick) {
    const Colour c = NextColour(random);
    EXPECT_EQ(c.red, kExpected[tick].red) << "tick " << tick;
    EXPECT_EQ(c.green, kExpected[tick].green) << "tick " << tick;
    EXPECT_EQ(c.blue, kExpected[tick].blue) << "tick " << tick;
  }
}


TEST(RandomTest, ComponentsTakeEveryValue) {
  Random random;
  std::array<std::bitset<256>, 3> seen;
  for (int tick = 0; tick < 20000; ++tick) {
    const Colour c = NextColour(random);
    seen[0].set(c.red);
    seen[1].set(c.green);
    seen[2].set(c.blue);
  }
  for (const auto& component : seen) EXPECT_TRUE(component.all());
}

// A range of 32768 values or more takes each draw whole: moving the low bound moves
// every value by as much, and the draws of one step are the same for every such range.
TEST(RandomTest, WideRangesShiftTheSameDrawsByTheirLowBound) {
  Random from0, from1000, wide;
  for (int i = 0; i < 1000; ++i) {
    const int32_t draw = from0.Between(0, 32767);
    ASSERT_EQ(from1000.Between(1000, 1000 + 32767), draw + 1000) << "draw " << i;
    ASSERT_EQ(wide.Between(-5, INT32_MAX), draw - 5) << "draw " << i;
  }
}

struct Bounds {
  int32_t low, high;
};

void PrintTo(const Bounds& b, std::ostream* os) { *os << b.low << ".." << b.high; }

class RandomBoundsTest : public testing::TestWithParam<Bounds> {};

TEST_P(RandomBoundsTest, StaysWithinBounds) {
  const auto [low, high] = GetParam();
  Random random;
  for (int i = 0; i < 2000; ++i) {
    const int32_t value = random.Between(low, high);
    ASSERT_GE(value, low);
    ASSERT_LE(value, high);
  }
}

INSTANTIATE_TEST_SUITE_P(Wide, RandomBoundsTest, testing::Values(
    Bounds{0, 255},
    Bounds{-10, 10},
    Bounds{5, 5},
    Bounds{INT32_MIN, INT32_MIN},
    Bounds{INT32_MAX, INT32_MAX},
    Bounds{INT32_MAX - 1, INT32_MAX},
    Bounds{INT32_MIN, INT32_MAX},
    Bounds{-1, INT32_MAX},
    Bounds{INT32_MIN, 0}));

TEST(RandomTest, FullRangeAddsRawOutputToLowBound) {
  Random random;
  EXPECT_EQ(random.Between(INT32_MIN, INT32_MAX), INT32_MIN + 41);
}

TEST(RandomTest, ReversedBoundsGiveLowBoundAndStillAdvance) {
  Random reversed, plain;
  EXPECT_EQ(reversed.Between(100, 50), 100);
  EXPECT_EQ(reversed.Between(INT32_MAX, INT32_MIN), INT32_MAX);
  plain.Between(0, 255);
  plain.Between(0, 255);
  EXPECT_EQ(reversed.state(), plain.state());
}

struct RgbCase {
  int32_t red, green, blue;
  uint32_t expected;
};

void PrintTo(const RgbCase& c, std::ostream* os) { *os << c.red << ',' << c.green << ',' << c.blue; }

class RgbTest : public testing::TestWithParam<RgbCase> {};

TEST_P(RgbTest, RedInLowByte) {
  const RgbCase& c = GetParam();
  EXPECT_EQ(Rgb(c.red, c.green, c.blue), c.expected);
}

// The three components land in three separate bytes, whatever else their values hold.
TEST(RgbPackingTest, ComponentsFillSeparateBytesBelowTheTop) {
  for (const int32_t red : {0, 1, 0x7F, 0xFF, 0x1234, -1})
    for (const int32_t green : {0, 0x80, 0xFF, -200})
      for (const int32_t blue : {0, 0x55, 0xFF, INT32_MIN + 7}) {
        const uint32_t r = Rgb(red, 0, 0), g = Rgb(0, green, 0), b = Rgb(0, 0, blue);
        EXPECT_EQ(r & g, 0u);
        EXPECT_EQ(g & b, 0u);
        EXPECT_EQ(r & b, 0u);
        EXPECT_EQ(r | g | b, Rgb(red, green, blue));
        EXPECT_LT(Rgb(red, green, blue), 1u << 24);
        EXPECT_EQ(Rgb(red + 256, green - 512, blue), Rgb(red, green, blue)) << "only the low byte counts";
      }
}

INSTANTIATE_TEST_SUITE_P(Components, RgbTest, testing::Values(
    RgbCase{0, 0, 0, 0x000000u},
    RgbCase{255, 0, 0, 0x0000FFu},
    RgbCase{0, 255, 0, 0x00FF00u},
    RgbCase{0, 0, 255, 0xFF0000u},
    RgbCase{1, 2, 3, 0x030201u},
    RgbCase{257, -1, 0x1FF, 0xFFFF01u},
    RgbCase{INT32_MIN, INT32_MAX, -256, 0x00FF00u}));

}  // namespace
