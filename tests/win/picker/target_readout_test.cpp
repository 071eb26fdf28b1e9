// The poll tick against the real main window and real windows under the pointer:
// what lands in the handle box and the title label.
#include "picker/target_readout.h"

#include <windows.h>
#include <psapi.h>
#include <gtest/gtest.h>

#include <string>

#include "screen.h"
#include "tests/win/main_window_fixture.h"

namespace picker_test {
namespace {

using main_window_test::PointAt;
using PickerFormTest = main_window_test::MainWindowTest;

constexpr COLORREF kSand = RGB(0xD0, 0xB0, 0x70);
const RECT kTargetPlace = Place(60, 500, 260, 120);

std::string HandleText(int32_t handle) { return std::to_string(handle); }

struct TitleCase {
  const char* name;
  std::string title;
};
void PrintTo(const TitleCase& c, std::ostream* out) { *out << c.name; }

class PickerTitleTest : public PickerFormTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(PickerTitleTest, TickShowsTheTitleAndKeepsTheHandle) {
  const TitleCase& c = GetParam();
  SolidWindow target(kTargetPlace, kSand, c.title);
  PointAt(target.centre());
  rt::SetCaption(*form_, form::kTitleLabel, "old caption");

  picker::OnPollTick(*form_);

  const std::string caption = rt::Caption(*form_, form::kTitleLabel);
  EXPECT_EQ(caption.size(), c.title.size());
  EXPECT_TRUE(caption == c.title) << "caption begins \"" << caption.substr(0, 40) << "\"";
  EXPECT_EQ(rt::Content(*form_, form::kHandleBox), HandleText(target.handle()));
  EXPECT_EQ(picker::lastWindow, target.handle());
}

INSTANTIATE_TEST_SUITE_P(
    Titles, PickerTitleTest,
    ::testing::Values(TitleCase{"Empty", ""}, TitleCase{"Ampersand", "Fish & Chips"},
                      TitleCase{"OnlyAmpersands", "&&&"},
                      TitleCase{"HundredThousandCharacters", std::string(99'997, 'x') + "end"}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return info.param.name; });

TEST_F(PickerFormTest, TickOverTheMainWindowShowsItsOwnCaption) {
  RECT window{};
  GetWindowRect(rt::WindowOf(*form_), &window);
  // A point of the client area away from every control.
  PointAt({window.right - 8, window.bottom - 8});
  ASSERT_EQ(WindowFromPoint({window.right - 8, window.bottom - 8}), rt::WindowOf(*form_));

  picker::OnPollTick(*form_);

  EXPECT_EQ(rt::Caption(*form_, form::kTitleLabel), "Corvane-Tremblix");
  EXPECT_EQ(rt::Content(*form_, form::kHandleBox),
            HandleText(static_cast<int32_t>(reinterpret_cast<intptr_t>(rt::WindowOf(*form_)))));
}

// The buffer is sized by the length the window reports, whatever it reports.
struct ClaimCase {
  const char* name;
  int32_t claimedLength;
  const char* caption;
};
void PrintTo(const ClaimCase& c, std::ostream* out) { *out << c.name; }

class PickerClaimedLengthTest : public PickerFormTest,
                                public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(PickerClaimedLengthTest, TitleIsCutToTheReportedLength) {
  const ClaimCase& c = GetParam();
  const HWND window = CreateWindowClaimingLength(kTargetPlace, kSand, "Hello", c.claimedLength);
  PointAt({(kTargetPlace.left + kTargetPlace.right) / 2, (kTargetPlace.top + kTargetPlace.bottom) / 2});
  rt::SetCaption(*form_, form::kTitleLabel, "old caption");
  PROCESS_MEMORY_COUNTERS before{}, after{};
  GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);

  picker::OnPollTick(*form_);

  GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
  EXPECT_EQ(rt::Caption(*form_, form::kTitleLabel), c.caption);
  // Whatever the claim, the tick never asks for a buffer anywhere near it.
  constexpr SIZE_T kMostBufferBytes = 256u << 20;
  EXPECT_LT(after.PeakWorkingSetSize - before.PeakWorkingSetSize, kMostBufferBytes);
  EXPECT_EQ(rt::Content(*form_, form::kHandleBox),
            HandleText(static_cast<int32_t>(reinterpret_cast<intptr_t>(window))));
  DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, PickerClaimedLengthTest,
    ::testing::Values(ClaimCase{"TitleGrewAfterTheQuery", 3, "Hel"},
                      ClaimCase{"Exact", 5, "Hello"},
                      ClaimCase{"Zero", 0, ""},
                      ClaimCase{"MinusOneLeavesNoRoom", -1, ""},
                      ClaimCase{"Negative", -5, ""},
                      ClaimCase{"LargestWrapsToNegative", INT32_MAX, ""},
                      ClaimCase{"TwoGigabytesIsNotAllocated", INT32_MAX - 1, "Hello"}),
    [](const ::testing::TestParamInfo<ClaimCase>& info) { return info.param.name; });

TEST_F(PickerFormTest, WindowVanishingBeforeTheTitleFetchLeavesAnEmptyTitle) {
  const HWND vanishing = CreateVanishingWindow(kTargetPlace, kSand, "about to go");
  const int32_t handle = static_cast<int32_t>(reinterpret_cast<intptr_t>(vanishing));
  PointAt({(kTargetPlace.left + kTargetPlace.right) / 2, (kTargetPlace.top + kTargetPlace.bottom) / 2});
  rt::SetCaption(*form_, form::kTitleLabel, "old caption");

  picker::OnPollTick(*form_);

  EXPECT_FALSE(IsWindow(vanishing));
  EXPECT_EQ(rt::Caption(*form_, form::kTitleLabel), "");
  EXPECT_EQ(rt::Content(*form_, form::kHandleBox), HandleText(handle));
  // Its frame went up while it existed; the release finds nothing left to erase.
  EXPECT_EQ(picker::shownFlag, 1);
  picker::OnRelease(*form_, 0, 0, 0);
  EXPECT_EQ(picker::shownFlag, 0);
  EXPECT_EQ(picker::lastWindow, handle);
}

struct HandleCase {
  const char* name;
  int32_t handle;
  const char* text;
};
void PrintTo(const HandleCase& c, std::ostream* out) { *out << c.name; }

class PickerHandleTextTest : public PickerFormTest, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(PickerHandleTextTest, RoundTripsThroughTheHandleBox) {
  const HandleCase& c = GetParam();
  picker::WriteHandleText(*form_, c.handle);
  EXPECT_EQ(rt::Content(*form_, form::kHandleBox), c.text);
  EXPECT_EQ(picker::ReadHandleText(*form_), c.handle);
}

INSTANTIATE_TEST_SUITE_P(
    Handles, PickerHandleTextTest,
    ::testing::Values(HandleCase{"TopBitOnly", INT32_MIN, "-2147483648"},
                      HandleCase{"AllBits", -1, "-1"},
                      HandleCase{"TopBitAndLow", static_cast<int32_t>(0x80000001u), "-2147483647"},
                      HandleCase{"HighWordSet", static_cast<int32_t>(0xFFFF1234u), "-60876"},
                      HandleCase{"LargestPositive", INT32_MAX, "2147483647"},
                      HandleCase{"Typical", 0x00010042, "65602"},
                      HandleCase{"Null", 0, "0"}),
    [](const ::testing::TestParamInfo<HandleCase>& info) { return info.param.name; });

TEST_F(PickerFormTest, EmptyHandleBoxReadsAsNoWindow) {
  rt::SetContent(*form_, form::kHandleBox, "");
  EXPECT_EQ(picker::ReadHandleText(*form_), 0);
}

}  // namespace
}  // namespace picker_test
