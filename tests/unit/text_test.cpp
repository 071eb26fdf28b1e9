#include "common/text.h"

#include <gtest/gtest.h>

#include "printable.h"

#include <string>

namespace {

using common::FullWidth;
using common::LowerCase;
using common::RightPart;
using common::SplitProgramPath;

struct Conversion {
  std::string text;
  std::string expected;
};

void PrintTo(const Conversion& c, std::ostream* os) { *os << Printable(c.text); }

class FullWidthTest : public testing::TestWithParam<Conversion> {};

TEST_P(FullWidthTest, ConvertsByteByByte) { EXPECT_EQ(FullWidth(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Bytes, FullWidthTest, testing::Values(
    Conversion{"", ""},
    Conversion{" ", "\xA1\xA1"},
    Conversion{"!", "\xA3\xA1"},
    Conversion{"0", "\xA3\xB0"},
    Conversion{"}", "\xA3\xFD"},
    Conversion{"~", "\xA1\xAB"},
    Conversion{"\x01\x1F\x7F", "\x01\x1F\x7F"},
    // A double-byte character is copied whole, even when its trail byte looks like ASCII.
    Conversion{"啊", "\xB0\xA1"},
    Conversion{"\x81\x41", "\x81\x41"},
    Conversion{"\x81\x5C" "a", "\x81\x5C\xA3\xE1"},
    Conversion{"a\xB0", "\xA3\xE1"},
    Conversion{"a b", "\xA3\xE1\xA1\xA1\xA3\xE2"}));

// The listed byte name, the launcher's mapping name as launchers in the field open it,
// is the full-width form of an ASCII name: each character is 0xA3 and the ASCII byte
// plus 0x80 (the hyphen included), so FullWidth gives it back from that name.
TEST(FullWidthTest, ListedByteNameIsTheFullWidthFormOfAnAsciiName) {
  const std::string listed = "\xA3\xD3\xA3\xF5\xA3\xF0\xA3\xE5\xA3\xF2\xA3\xAD\xA3\xC5\xA3\xC3";
  ASSERT_EQ(listed.size(), 16u);
  std::string ascii;
  for (size_t i = 0; i < listed.size(); i += 2) {
    ASSERT_EQ(static_cast<unsigned char>(listed[i]), 0xA3u) << i;
    ascii.push_back(static_cast<char>(static_cast<unsigned char>(listed[i + 1]) - 0x80));
  }
  EXPECT_EQ(FullWidth(ascii), listed);
}

TEST(FullWidthTest, RururId) {
  EXPECT_EQ(FullWidth("Rurur-ID"), "\xA3\xD2\xA3\xF5\xA3\xF2\xA3\xF5\xA3\xF2\xA3\xAD\xA3\xC9\xA3\xC4");
  EXPECT_EQ(FullWidth("Rurur-ID"), "Ｒｕｒｕｒ－ＩＤ");
}

class LowerCaseTest : public testing::TestWithParam<Conversion> {};

TEST_P(LowerCaseTest, LowersAsciiCapitalsOnly) { EXPECT_EQ(LowerCase(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Bytes, LowerCaseTest, testing::Values(
    Conversion{"", ""},
    Conversion{".TMP", ".tmp"},
    Conversion{"AZaz09", "azaz09"},
    Conversion{"@[`{", "@[`{"},
    Conversion{"Ａ", "Ａ"},
    // GBK trail bytes 0x41..0x5A are part of their character, not capitals.
    Conversion{"\x81\x41", "\x81\x41"},
    Conversion{"A\x81\x41" "B", "a\x81\x41" "b"},
    Conversion{"\x81\x41\x81\x5A", "\x81\x41\x81\x5A"},
    Conversion{"X\x81", "x\x81"}));

TEST(RightPartTest, CountsBytes) {
  EXPECT_EQ(RightPart("prog.tmp", 4), ".tmp");
  EXPECT_EQ(RightPart("tmp", 4), "tmp");
  EXPECT_EQ(RightPart("", 4), "");
  EXPECT_EQ(RightPart("abc", 0), "");
  EXPECT_EQ(RightPart("程序", 3), "\xCC\xD0\xF2");
}

// The launcher test: the last four bytes of the program file name, lower-cased.
struct NameCase {
  std::string name;
  bool is_tmp;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << Printable(c.name); }

class TmpNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(TmpNameTest, LastFourBytesLowerCased) {
  EXPECT_EQ(LowerCase(RightPart(GetParam().name, 4)) == ".tmp", GetParam().is_tmp);
}

INSTANTIATE_TEST_SUITE_P(Names, TmpNameTest, testing::Values(
    NameCase{"setup.tmp", true},
    NameCase{"SETUP.TMP", true},
    NameCase{"Setup.Tmp", true},
    NameCase{".tmp", true},
    NameCase{"程序.tmp", true},
    NameCase{"setup.tmp.exe", false},
    NameCase{"setup.tmpx", false},
    NameCase{"setuptmp", false},
    NameCase{"tmp", false},
    NameCase{"", false},
    NameCase{"程序", false},
    NameCase{"a．ｔｍｐ", false},
    NameCase{"a.ＴＭＰ", false}));

TEST(SpacesTest, MakesCountSpaces) {
  EXPECT_EQ(common::Spaces(0), "");
  EXPECT_EQ(common::Spaces(1), " ");
  EXPECT_EQ(common::Spaces(261), std::string(261, ' '));
}

struct PathCase {
  std::string path;
  std::string folder;
  std::string file;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << Printable(c.path); }

class SplitProgramPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(SplitProgramPathTest, SplitsAtLastRealBackslash) {
  const common::ProgramPath split = SplitProgramPath(GetParam().path);
  EXPECT_EQ(split.folder, GetParam().folder);
  EXPECT_EQ(split.file, GetParam().file);
}

TEST(SplitProgramPathTest, SampleCharacterEndsInBackslashByte) {
  // The cases below rely on 乗 being the GBK bytes 81 5C.
  ASSERT_EQ(std::string("乗"), "\x81\x5C");
}

INSTANTIATE_TEST_SUITE_P(Paths, SplitProgramPathTest, testing::Values(
    PathCase{"C:\\Tools\\tremblix.exe", "C:\\Tools", "tremblix.exe"},
    PathCase{"C:\\tremblix.tmp", "C:", "tremblix.tmp"},
    PathCase{"tremblix.exe", "", "tremblix.exe"},
    PathCase{"", "", ""},
    PathCase{"\\a.exe", "", "a.exe"},
    PathCase{"C:\\Tools\\", "C:\\Tools", ""},
    PathCase{"C:\\程序\\工具.exe", "C:\\程序", "工具.exe"},
    PathCase{"C:\\Tools\\乗.exe", "C:\\Tools", "乗.exe"},
    PathCase{"C:\\Tools\\a乗", "C:\\Tools", "a乗"},
    PathCase{"C:\\乗\\a.exe", "C:\\乗", "a.exe"},
    PathCase{"乗乗", "", "乗乗"}));

}  // namespace
