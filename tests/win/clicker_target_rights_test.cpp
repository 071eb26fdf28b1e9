// A target with higher rights, told before its clicks are lost: Windows drops the posts
// of a lower integrity level into a higher one's window and reports them as sent. Under
// Wine every token here reads alike, so what the tokens say comes from stand-ins for the
// system's functions, around the real calls on this process's real tokens.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "clicker/clicker.h"
#include "form/main_window.h"
#include "runtime/form.h"
#include "runtime/system_functions.h"
#include "tests/win/clicker_test_support.h"

namespace {

using testing_support::HandleText;
using testing_support::PumpUntil;
using testing_support::RecorderWindow;

constexpr char kHigherRightsText[] = "目标程序权限更高，请以管理员身份运行本工具";
constexpr char kPickedTitle[] = "Picked";
constexpr DWORD kMedium = SECURITY_MANDATORY_MEDIUM_RID;
constexpr DWORD kHigh = SECURITY_MANDATORY_HIGH_RID;

// What a token says: its integrity level and its elevation type.
struct Token {
  DWORD integrity;
  TOKEN_ELEVATION_TYPE elevation;
};

// Which part of the look-up the system refuses.
enum class Refused { kNothing, kTheirProcess, kTheirToken, kOurToken, kTheirIntegrity };

struct Answers {
  Token ours;
  Token theirs;
  Refused refused = Refused::kNothing;
};

Answers answers;
int processOpens = 0;     // OpenProcess calls: one per look-up
bool readingOurs = false;  // the token opened last is this process's own

// The target's process is this very process, opened by its id; ours is the pseudo handle.
HANDLE WINAPI OpenProcessStandIn(DWORD access, BOOL inherit, DWORD processId) {
  ++processOpens;
  if (answers.refused == Refused::kTheirProcess) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return OpenProcess(access, inherit, processId);
}

BOOL WINAPI OpenProcessTokenStandIn(HANDLE process, DWORD access, PHANDLE token) {
  readingOurs = process == GetCurrentProcess();
  if (answers.refused == (readingOurs ? Refused::kOurToken : Refused::kTheirToken)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return OpenProcessToken(process, access, token);
}

BOOL WINAPI GetTokenInformationStandIn(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID information,
                                       DWORD length, PDWORD returnLength) {
  const Token& says = readingOurs ? answers.ours : answers.theirs;
  if (kind == TokenElevationType) {
    if (length < sizeof(TOKEN_ELEVATION_TYPE)) return FALSE;
    *static_cast<TOKEN_ELEVATION_TYPE*>(information) = says.elevation;
    *returnLength = sizeof(TOKEN_ELEVATION_TYPE);
    return TRUE;
  }
  if (kind == TokenIntegrityLevel && !readingOurs && answers.refused == Refused::kTheirIntegrity) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The real label, its level replaced: the SID's last sub-authority.
  if (!GetTokenInformation(token, kind, information, length, returnLength)) return FALSE;
  if (kind == TokenIntegrityLevel) {
    const PSID sid = static_cast<TOKEN_MANDATORY_LABEL*>(information)->Label.Sid;
    *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1u) = says.integrity;
  }
  return TRUE;
}

template <typename Fn>
FARPROC Address(Fn* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

const std::array<rt::Binding, 2> kBindings = {{
    {form::kStartStopButton, rt::Event::Click, clicker::OnStartStop},
    {form::kClickTimer, rt::Event::Tick, clicker::OnClickTick},
}};

class ClickerTargetRights : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::ThreadMouseMessages().clear();
    sys::StandIn("OpenProcess", Address(&OpenProcessStandIn));
    sys::StandIn("OpenProcessToken", Address(&OpenProcessTokenStandIn));
    sys::StandIn("GetTokenInformation", Address(&GetTokenInformationStandIn));
    processOpens = 0;
    form_ = rt::LoadWindow(form::MainWindow(), kBindings);
    ASSERT_NE(form_, nullptr);
    ASSERT_NE(target_.Window(), nullptr);
    Pick(target_.Window());
  }

  void TearDown() override {
    if (form_ != nullptr) DestroyWindow(rt::WindowOf(*form_));
    sys::ReleaseLibraries();  // the system's own functions again
  }

  void Press() {
    SendMessageA(rt::ToHwnd(rt::WindowHandle(*form_, form::kStartStopButton)), BM_CLICK, 0, 0);
  }
  // As the poll tick leaves a pick: the handle in the box, the title in the label.
  void Pick(HWND window) {
    rt::SetContent(*form_, form::kHandleBox, HandleText(window));
    rt::SetCaption(*form_, form::kTitleLabel, kPickedTitle);
  }
  std::string Title() const { return rt::Caption(*form_, form::kTitleLabel); }
  bool WaitForClicks(const RecorderWindow& window, int count) {
    return PumpUntil([&] { return window.Clicks() >= count; }, 5000);
  }

  rt::Form* form_ = nullptr;
  RecorderWindow target_;
};

struct RightsCase {
  const char* name;
  Answers answers;
  bool told;
};

// Told when the target's level is above ours, or its token elevated beside our limited
// one (Wine 10's tool beside a program started as administrator, both at one level);
// never when a part of either side's rights cannot be read, nor for equal or lower rights.
TEST_F(ClickerTargetRights, HigherRightsAreToldAtStartAndTheClicksGoOn) {
  constexpr Token kMediumPlain = {kMedium, TokenElevationTypeDefault};
  constexpr Token kHighPlain = {kHigh, TokenElevationTypeDefault};
  constexpr Token kHighFull = {kHigh, TokenElevationTypeFull};
  constexpr Token kHighLimited = {kHigh, TokenElevationTypeLimited};
  const RightsCase cases[] = {
      {"HigherLevel", {kMediumPlain, kHighPlain}, true},
      {"SystemLevelAboveHigh", {kHighPlain, {SECURITY_MANDATORY_SYSTEM_RID, TokenElevationTypeDefault}}, true},
      {"EqualLevel", {kHighFull, kHighFull}, false},
      {"LowerLevel", {kHighPlain, kMediumPlain}, false},
      {"ElevatedBesideLimited", {kHighLimited, kHighFull}, true},
      {"LimitedBesideElevated", {kHighFull, kHighLimited}, false},
      {"BothLimited", {kHighLimited, kHighLimited}, false},
      {"TheirProcessUnreadable", {kMediumPlain, kHighFull, Refused::kTheirProcess}, false},
      {"TheirTokenUnreadable", {kMediumPlain, kHighFull, Refused::kTheirToken}, false},
      {"OurTokenUnreadable", {kMediumPlain, kHighFull, Refused::kOurToken}, false},
      // The level unread is not compared; the token types still are.
      {"TheirLevelUnreadable", {kMediumPlain, kHighPlain, Refused::kTheirIntegrity}, false},
      {"TheirLevelUnreadableButElevated", {kHighLimited, kHighFull, Refused::kTheirIntegrity}, true},
  };
  for (const RightsCase& c : cases) {
    SCOPED_TRACE(c.name);
    answers = c.answers;
    processOpens = 0;
    Pick(target_.Window());
    const int clicksBefore = target_.Clicks();
    rt::SetContent(*form_, form::kPeriodBox, "20");
    Press();
    EXPECT_EQ(processOpens, 1) << "the start looks the target up once";
    EXPECT_EQ(Title(), c.told ? kHigherRightsText : kPickedTitle) << "at the press itself";
    EXPECT_TRUE(WaitForClicks(target_, clicksBefore + 3)) << "the clicking stopped";
    EXPECT_EQ(Title(), c.told ? kHigherRightsText : kPickedTitle) << "after the ticks";
    EXPECT_EQ(rt::Caption(*form_, form::kStartStopButton), "停止");
    Press();
  }
}

// The look-up is made when clicking starts and when the handle box names another window
// while clicking, never per tick; a title written over the words brings them back at the
// next tick, as with a refused post, without a look-up.
TEST_F(ClickerTargetRights, LookedUpOncePerTargetNotPerTick) {
  answers = {{kMedium, TokenElevationTypeDefault}, {kHigh, TokenElevationTypeDefault}};
  RecorderWindow other;
  rt::SetContent(*form_, form::kPeriodBox, "10");
  Press();
  ASSERT_EQ(Title(), kHigherRightsText);
  ASSERT_TRUE(WaitForClicks(target_, 10));
  EXPECT_EQ(processOpens, 1) << "looked up on ticks of an unchanged target";

  rt::SetCaption(*form_, form::kTitleLabel, kPickedTitle);
  EXPECT_TRUE(PumpUntil([&] { return Title() == kHigherRightsText; }, 5000))
      << "a title written over the words stayed";
  ASSERT_TRUE(WaitForClicks(target_, target_.Clicks() + 3));
  EXPECT_EQ(processOpens, 1);

  Pick(other.Window());
  ASSERT_TRUE(WaitForClicks(other, 10));
  EXPECT_EQ(processOpens, 2) << "the new target was not looked up once";
  EXPECT_EQ(Title(), kHigherRightsText);

  Pick(target_.Window());
  ASSERT_TRUE(WaitForClicks(target_, target_.Clicks() + 10));
  EXPECT_EQ(processOpens, 3);

  Press();  // stop: nothing is looked up
  EXPECT_EQ(processOpens, 3);
  Press();  // a new start looks the same target up again
  EXPECT_EQ(processOpens, 4);
  ASSERT_TRUE(WaitForClicks(target_, target_.Clicks() + 3));
  EXPECT_EQ(processOpens, 4);
  Press();

  // A start whose period leaves the timer stopped starts no clicking, and no look-up.
  rt::SetContent(*form_, form::kPeriodBox, "0");
  Press();
  EXPECT_EQ(processOpens, 4);
  Press();
}

}  // namespace
