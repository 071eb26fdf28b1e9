// The built program under one system code page, chosen by the locale this test runs
// under (its CTest entries, one per code page, put it on Wine's command line; the
// program inherits it): titles in any language, an emoji included, read exactly in
// the title label; the program's own texts read right; full-width digits typed into
// the period box give the period. One program start serves every case.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "form/main_window.h"
#include "tests/helpers/harness.h"
#include "tests/helpers/user_input.h"

namespace {

using harness::PumpUntil;

UINT expectedCodePage = 0;  // from --code-page=N; 0: whatever this process has

constexpr wchar_t kTargetClass[] = L"TremblixCodePageTarget";
// Clear of the main window, which sits in the middle of the 1280 x 800 screen.
constexpr RECT kTargetPlace = {60, 500, 320, 620};
constexpr double kTitleDeadlineMs = 5000;

// The clicks the target receives at the click point, by their message times.
std::vector<DWORD> clickTimes;

LRESULT CALLBACK TargetProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN && static_cast<UINT>(lParam) == harness::kClickLParam)
    clickTimes.push_back(static_cast<DWORD>(GetMessageTime()));
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateTarget() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = TargetProcedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
  wc.lpszClassName = kTargetClass;
  RegisterClassW(&wc);
  return CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kTargetClass, L"",
                         WS_POPUP | WS_VISIBLE, kTargetPlace.left, kTargetPlace.top,
                         kTargetPlace.right - kTargetPlace.left,
                         kTargetPlace.bottom - kTargetPlace.top, nullptr, nullptr, wc.hInstance,
                         nullptr);
}

// The program and the target window, made once for every test of this process.
harness::Tremblix* app = nullptr;
HWND target = nullptr;

class ProgramAndTarget : public ::testing::Environment {
 public:
  void SetUp() override {
    target = CreateTarget();
    app = new harness::Tremblix();
  }
  void TearDown() override {
    if (app && app->Started()) {
      EXPECT_EQ(app->Close(), std::optional<DWORD>(0));
    }
    delete app;
    app = nullptr;
    if (target) DestroyWindow(target);
  }
};

class CodePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(app && app->Started());
  }
};

TEST_F(CodePageTest, TheProgramRunsUnderTheChosenCodePage) {
  if (expectedCodePage != 0) {
    EXPECT_EQ(GetACP(), expectedCodePage) << "this test's own code page";
  }
  EXPECT_EQ(harness::AnsiCodePageOf(app->Handle()), GetACP()) << "the program's code page";
}

// Its own texts are GBK, shown through code page 936 whatever the system's.
struct OwnText {
  const char* name;
  rt::ControlRef control;  // or rt::kWindow
  const wchar_t* text;
};

TEST_F(CodePageTest, TheProgramsOwnTextsReadRight) {
  const OwnText kTexts[] = {
      {"caption", rt::kWindow, L"Corvane-Tremblix"},
      {"unit label", form::kPeriodLabel, L"看电脑性能调 ms"},
      {"Start/Stop button", form::kStartStopButton, L"开始"},
      {"contact label", form::kContactLabel, L"     Corvaneqq274618935"},
  };
  for (const OwnText& t : kTexts) {
    const HWND window = t.control == rt::kWindow ? app->MainWindow() : app->Control(t.control);
    EXPECT_EQ(harness::WideText(window), t.text) << t.name;
  }
}

struct TitleCase {
  const char* name;
  const wchar_t* title;
};
void PrintTo(const TitleCase& c, std::ostream* out) { *out << c.name; }

class CodePageTitleTest : public CodePageTest, public ::testing::WithParamInterface<TitleCase> {};

// The target takes the case's title and is picked; the label, read as UTF-16 from
// outside, holds every character of it.
TEST_P(CodePageTitleTest, APickedWindowsTitleReadsExactlyInTheLabel) {
  const TitleCase& c = GetParam();
  ASSERT_TRUE(SetWindowTextW(target, c.title));
  const HWND label = app->Control(form::kTitleLabel);

  app->DragTo(harness::Centre(kTargetPlace));
  EXPECT_TRUE(app->WaitForPick(target)) << "the drag did not pick the target";
  std::wstring shown;
  EXPECT_TRUE(PumpUntil([&] { return (shown = harness::WideText(label)) == c.title; },
                        kTitleDeadlineMs))
      << "the label shows " << ::testing::PrintToString(shown) << ", the title is "
      << ::testing::PrintToString(std::wstring(c.title));
  app->ReleaseButton();
  // Released: the label keeps the last title.
  EXPECT_TRUE(PumpUntil([&] { return app->Gui().hwndCapture == nullptr; }));
  EXPECT_EQ(harness::WideText(label), c.title);
}

// Characters that no single code page holds all of, and that GBK partly lacks.
INSTANTIATE_TEST_SUITE_P(
    Titles, CodePageTitleTest,
    ::testing::Values(TitleCase{"Latin1", L"Café Crème Œuvre ½"},
                      TitleCase{"Greek", L"Ελληνικά: καλημέρα"},
                      TitleCase{"Cyrillic", L"Кириллица: Ёжик в тумане"},
                      TitleCase{"Chinese", L"中文标题 繁體字"},
                      // U+1F600, a surrogate pair, in a chat contact's name.
                      TitleCase{"Emoji", L"Chat \U0001F600 contact"}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return info.param.name; });

// Full-width digits typed into the period box, as a Chinese keyboard gives them on
// any system, are the period: clicks come at 300 ms. Read any other way they give 0,
// and no click comes at all.
TEST_F(CodePageTest, FullWidthDigitsTypedIntoThePeriodBoxGiveThePeriod) {
  constexpr wchar_t kTyped[] = L"３００";
  constexpr double kPeriodMs = 300;
  constexpr std::size_t kClicks = 5;
  const HWND periodBox = app->Control(form::kPeriodBox);
  // Picked as a user picks it; the press on the crosshair also brings the program forward.
  app->DragTo(harness::Centre(kTargetPlace));
  ASSERT_TRUE(app->WaitForPick(target)) << "the drag did not pick the target";
  app->ReleaseButton();
  ASSERT_TRUE(PumpUntil([&] { return app->Gui().hwndCapture == nullptr; })) << "the drag did not end";
  ASSERT_TRUE(harness::SetText(periodBox, ""));
  app->Click(periodBox);
  ASSERT_TRUE(PumpUntil([&] { return app->Gui().hwndFocus == periodBox; }))
      << "the period box did not take the focus";
  user_input::TypeCharacters(kTyped);
  ASSERT_TRUE(PumpUntil([&] { return harness::WideText(periodBox) == kTyped; }))
      << "the period box holds " << ::testing::PrintToString(harness::WideText(periodBox));
  clickTimes.clear();

  app->ClickStartStop();
  EXPECT_TRUE(PumpUntil([&] { return harness::WideText(app->Control(form::kStartStopButton)) == L"停止"; }));
  const bool clicked = PumpUntil([&] { return clickTimes.size() >= kClicks; },
                                 kClicks * kPeriodMs + harness::kDeadlineMs);
  app->ClickStartStop();
  EXPECT_TRUE(PumpUntil([&] { return harness::WideText(app->Control(form::kStartStopButton)) == L"开始"; }));
  ASSERT_TRUE(clicked) << clickTimes.size() << " clicks came";
  // Midway, on a log scale, between the period and a tenth or ten times of it.
  const double meanMs = static_cast<double>(clickTimes[kClicks - 1] - clickTimes[0]) / (kClicks - 1);
  EXPECT_GT(meanMs, kPeriodMs / 3);
  EXPECT_LT(meanMs, kPeriodMs * 3);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  constexpr char kOption[] = "--code-page=";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], kOption, sizeof kOption - 1) == 0)
      expectedCodePage = static_cast<UINT>(std::atoi(argv[i] + sizeof kOption - 1));
  ::testing::AddGlobalTestEnvironment(new ProgramAndTarget);
  return RUN_ALL_TESTS();
}
