// The period box abused: a text of a hundred thousand characters pasted in, lone lead bytes
// and NUL-free binary junk set through WM_SETTEXT. Start takes whatever the box holds
// through the conversion rules, checked here against the plain reference.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/fuzz/reference.h"
#include "tests/win/main_window_fixture.h"
#include "tests/win/reliability/support.h"

namespace reliability {
namespace {

using main_window_test::MainWindowTest;
using main_window_test::PointAt;

struct TextCase {
  const char* name;
  std::string text;
  int32_t period;  // the click timer's interval after Start
};
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class ReliabilityIntervalBox : public MainWindowTest {
 protected:
  HWND Box() const { return Control(form::kPeriodBox); }

  // The box's text as any program reads it: ANSI, so GBK here.
  std::string BoxText() const {
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(Box())) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextA(Box(), text.data(), static_cast<int>(text.size()))));
    return text;
  }

  // Start, then what it stored and showed; stopped again afterwards.
  int32_t StartWith() {
    Press();
    const int32_t period = rt::Interval(*form_, form::kClickTimer);
    EXPECT_EQ(rt::Caption(*form_, form::kStartStopButton), "停止");
    if (period != 0) Press();
    EXPECT_EQ(rt::Interval(*form_, form::kClickTimer), 0);
    return period;
  }

  // A short text again, so the edit box is quick to draw for the next case.
  void TearDown() override {
    SendMessageA(Box(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("1"));
    MainWindowTest::TearDown();
  }
};

class ReliabilityLongInterval : public ReliabilityIntervalBox,
                                public ::testing::WithParamInterface<TextCase> {};

// Pasted as a user would paste it: typing the characters one by one would take hours,
// as every keystroke in a box this long costs Wine's edit control seconds.
TEST_P(ReliabilityLongInterval, PastedTextStartsByTheRules) {
  const TextCase& c = GetParam();
  SendMessageA(Box(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  SendMessageA(Box(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(c.text.c_str()));
  ASSERT_EQ(GetWindowTextLengthA(Box()), static_cast<int>(c.text.size()));
  EXPECT_EQ(StartWith(), c.period);
}

INSTANTIATE_TEST_SUITE_P(
    HundredThousand, ReliabilityLongInterval,
    ::testing::Values(
        // Digits past the 25th still scale the value: 1 and 100,100 zeros, then e-100100.
        TextCase{"DigitsBalancedByExponent", "1" + std::string(100100, '0') + "e-100100", 1},
        TextCase{"BlanksThenNumber", std::string(99997, ' ') + "250", 250}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

class ReliabilityOddBytes : public ReliabilityIntervalBox,
                            public ::testing::WithParamInterface<TextCase> {};

// Set as ANSI text: Windows turns the bytes into characters with the system code page
// (936 here), and the program reads them back as GBK.
TEST_P(ReliabilityOddBytes, StartReadsThemByTheRules) {
  const TextCase& c = GetParam();
  ASSERT_TRUE(SendMessageA(Box(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.text.c_str())));
  EXPECT_EQ(StartWith(), c.period) << "the box holds " << ::testing::PrintToString(BoxText());
}

INSTANTIATE_TEST_SUITE_P(
    LeadBytes, ReliabilityOddBytes,
    ::testing::Values(TextCase{"LoneLeadAtTheEnd", "12\x81", 12},
                      TextCase{"LeadBeforeADigit", "\x81" "5", 0},
                      TextCase{"DigitThenLead", "5\x81", 5},
                      TextCase{"LoneFullWidthLead", "\xA3", 0},
                      TextCase{"FullWidthDigitsThenLoneLead", "\xA3\xB2\xA3\xB5\xA3\xB0\xA3", 250},
                      // 0x80 is one character in code page 936, yet a lead byte to the rules.
                      TextCase{"EuroBeforeADigit", "\x80" "9", 0},
                      TextCase{"DigitThenEuro", "9\x80", 9},
                      TextCase{"InvalidLead", "\xFF" "7", 0},
                      TextCase{"InvalidTrail", "\x81\x7F" "3", 0}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// Random NUL-free bytes, often behind the start of a number so that the conversion
// has something to read; whatever the box ends up holding, Start reads it as the
// reference does.
TEST_F(ReliabilityIntervalBox, JunkStartsByTheRules) {
  constexpr int kTexts = 300;
  constexpr std::size_t kLongest = 300;
  const char* const kStarts[] = {"", "", " 12", "\xA3\xB3", "1e3", "-5", "99.9", "\xA1\xA1" "7"};
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> byte(1, 255);
  std::uniform_int_distribution<std::size_t> length(0, kLongest);
  std::uniform_int_distribution<std::size_t> start(0, std::size(kStarts) - 1);
  int running = 0;
  for (int i = 0; i < kTexts; ++i) {
    std::string text = kStarts[start(random)];
    for (std::size_t n = length(random); n > 0; --n) text += static_cast<char>(byte(random));
    ASSERT_TRUE(SendMessageA(Box(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())));
    const std::string held = BoxText();
    const int32_t expected = std::max(0, reference::Truncate(reference::TextToNumber(held)));
    ASSERT_EQ(StartWith(), expected) << "text " << i << ": the box holds "
                                     << ::testing::PrintToString(held);
    running += expected > 0;
  }
  std::printf("  %d of %d junk texts started the timer\n", running, kTexts);
}

}  // namespace
}  // namespace reliability
