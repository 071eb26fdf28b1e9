// The title fetch against a window of this process that answers WM_GETTEXTLENGTH and
// WM_GETTEXT as it likes: a title that changes length between the two questions, or a
// length no title can have. The poll tick asks the window under the pointer.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "tests/win/main_window_fixture.h"
#include "tests/win/reliability/support.h"

namespace reliability {
namespace {

using main_window_test::MainWindowTest;
using main_window_test::PointAt;

constexpr char kLiarClass[] = "TremblixReliabilityLiar";
const RECT kLiarPlace = Place(60, 500, 260, 120);

// What the liar answers.
LRESULT g_reportedLength = 0;
std::string g_title;

LRESULT CALLBACK LiarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETTEXTLENGTH:
      return g_reportedLength;
    case WM_GETTEXT: {
      // Within the room the caller says it has, terminator included.
      if (wParam == 0) return 0;
      const std::size_t copied = std::min<std::size_t>(wParam - 1, g_title.size());
      std::memcpy(reinterpret_cast<char*>(lParam), g_title.data(), copied);
      reinterpret_cast<char*>(lParam)[copied] = '\0';
      return static_cast<LRESULT>(copied);
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// One for every case: under Wine a top-level window takes seconds to go.
HWND Liar() {
  static const HWND liar = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = LiarProcedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
    wc.lpszClassName = kLiarClass;
    RegisterClassA(&wc);
    return CreateWindowExA(WS_EX_TOPMOST, kLiarClass, nullptr, WS_POPUP | WS_VISIBLE,
                           kLiarPlace.left, kLiarPlace.top, kLiarPlace.right - kLiarPlace.left,
                           kLiarPlace.bottom - kLiarPlace.top, nullptr, nullptr, wc.hInstance,
                           nullptr);
  }();
  return liar;
}

struct RaceCase {
  const char* name;
  LRESULT reportedLength;
  std::string title;    // what WM_GETTEXT then gives
  std::string caption;  // what the title label shows
};
void PrintTo(const RaceCase& c, std::ostream* out) { *out << c.name; }

class ReliabilityTitleRace : public MainWindowTest,
                             public ::testing::WithParamInterface<RaceCase> {};

TEST_P(ReliabilityTitleRace, CaptionIsCutToTheFirstAnswerAndTheTickGoesOn) {
  const RaceCase& c = GetParam();
  const HWND liar = Liar();
  ASSERT_NE(liar, nullptr);
  g_reportedLength = c.reportedLength;
  g_title = c.title;
  PointAt(Centre(kLiarPlace));
  ASSERT_TRUE(PumpUntil([&] { return WindowFromPoint(Centre(kLiarPlace)) == liar; }, 2000));
  rt::SetCaption(*form_, form::kTitleLabel, "old caption");

  picker::OnPollTick(*form_);

  EXPECT_EQ(rt::Caption(*form_, form::kTitleLabel), c.caption);
  EXPECT_EQ(rt::Content(*form_, form::kHandleBox), HandleText(liar));
}

// Other claimed lengths (0, -1, -5, INT32_MAX) are among the picker's tests.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReliabilityTitleRace,
    ::testing::Values(RaceCase{"Shrinks", 11, "Hi", "Hi"},
                      RaceCase{"Empties", 8, "", ""},
                      // length + 1 stays negative without wrapping: no room, no fetch.
                      RaceCase{"Int32Min", INT_MIN, "Lowest", ""}),
    [](const ::testing::TestParamInfo<RaceCase>& info) { return info.param.name; });

}  // namespace
}  // namespace reliability
