// Pressing the banner and closing the main window, seen from outside: the real
// program runs under the debugging interface, which stops it at the entry of
// shell32's ShellExecuteA and reads the arguments of every call.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "form/main_window.h"
#include "tests/helpers/harness.h"
#include "tests/helpers/user_input.h"
#include "tests/win/shell_execute_watch.h"

namespace {

using shell_test::ShellExecuteCall;
using shell_test::ShellExecuteWatch;

constexpr DWORD kCallDeadlineMs = 20000;
constexpr DWORD kSettleMs = 500;
constexpr char kOwnerTitle[] = "Microsoft Internet Explorer";

using user_input::LeftButton;
using user_input::MoveTo;
using user_input::RightButton;

// The watched program with its main window shown.
class AddressOpenerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FindWindowA(nullptr, kOwnerTitle), nullptr) << "a stray owner window exists";
    ASSERT_TRUE(watch_.Started());
    mainWindow_ = harness::WaitForMainWindow(watch_.Id(), watch_.Process());
    ASSERT_NE(mainWindow_, nullptr);
    banner_ = harness::ControlOf(mainWindow_, form::kBanner);
    ASSERT_NE(banner_, nullptr);
    // Start-up over: every debug event of its first paints has been handled, so the
    // first press cannot reach it while it is stopped.
    ASSERT_EQ(WaitForInputIdle(watch_.Process(), static_cast<DWORD>(harness::kStartDeadlineMs)), 0u);
    // A press at the banner's centre reaches the banner: nothing else is on top there.
    ASSERT_TRUE(harness::PumpUntil([&] { return WindowFromPoint(OnBanner()) == banner_; },
                                   harness::kStartDeadlineMs))
        << "the banner is not what the pointer finds at its centre";
  }

  POINT OnBanner(POINT offset = {}) const {
    const POINT centre = harness::Centre(banner_);
    return {centre.x + offset.x, centre.y + offset.y};
  }

  // A left click on the banner; whether the press made its call. Input that reaches
  // the watched program while it is stopped in a call can be lost, so nothing is sent
  // until every call has returned: the release waits for the press's call, and a
  // call that the release itself might wrongly make is given time to start and end.
  // The counts checked after the exit are what tell.
  bool ClickBanner() {
    const size_t before = watch_.Calls().size();
    MoveTo(OnBanner());
    LeftButton(true);
    const bool called = watch_.WaitForReturns(before + 1, kCallDeadlineMs);
    if (!called) ADD_FAILURE() << Situation();
    LeftButton(false);
    if (watch_.WaitForCalls(before + 2, kSettleMs)) {
      watch_.WaitForReturns(before + 2, kCallDeadlineMs);
    }
    return called;
  }

  // Where a press went, for a press that made no call.
  std::string Situation() const {
    POINT cursor{};
    GetCursorPos(&cursor);
    const POINT banner = OnBanner();
    char text[256];
    std::snprintf(text, sizeof text,
                  "pointer at (%ld, %ld), banner centre (%ld, %ld); window there %p, banner %p, "
                  "foreground %p, main window %p; %zu calls so far",
                  cursor.x, cursor.y, banner.x, banner.y, static_cast<void*>(WindowFromPoint(cursor)),
                  static_cast<void*>(banner_), static_cast<void*>(GetForegroundWindow()),
                  static_cast<void*>(mainWindow_), watch_.Calls().size());
    return text;
  }

  // Closes the window; every call the program made is known once it has ended.
  std::vector<ShellExecuteCall> CloseAndCollect() {
    PostMessageA(mainWindow_, WM_CLOSE, 0, 0);
    const auto exitCode = watch_.WaitForExit(static_cast<DWORD>(harness::kExitDeadlineMs));
    EXPECT_EQ(exitCode, 0u);
    // The program loads shell32 on its first call, which the watch then stops at.
    EXPECT_TRUE(watch_.Armed()) << "shell32 never loaded in the program";
    return watch_.Calls();
  }

  ShellExecuteWatch watch_{harness::BuiltProgram()};
  HWND mainWindow_ = nullptr;
  HWND banner_ = nullptr;
};

void ExpectEmptyAddressOpened(const ShellExecuteCall& call, HWND owner) {
  EXPECT_EQ(call.owner, reinterpret_cast<uintptr_t>(owner));
  EXPECT_EQ(call.verb, "open");
  ASSERT_TRUE(call.file.has_value()) << "file name passed as a null pointer";
  EXPECT_EQ(*call.file, "");
  EXPECT_EQ(call.parameters, std::nullopt);
  EXPECT_EQ(call.directory, std::nullopt);
  EXPECT_EQ(call.show, SW_SHOWNORMAL);
}

// Presses, whose calls must return before the next input. Under qemu-user (32-bit code
// on a kernel that cannot run it; ./test says so in TREMBLIX_I386_MODE) the emulator keeps
// running the code it translated with a breakpoint in it after the watch has put the
// original byte back, so a watched call cannot return cleanly. The call at exit, which
// needs no return, is watched there all the same.
class AddressOpenerPressTest : public AddressOpenerTest {
 protected:
  void SetUp() override {
    const char* mode = std::getenv("TREMBLIX_I386_MODE");
    if (sizeof(void*) == 4 && mode != nullptr && std::strcmp(mode, "emulated") == 0) {
      GTEST_SKIP() << "32-bit code runs under qemu-user here, which cannot resume from a "
                      "breakpoint the debugging interface has removed";
    }
    AddressOpenerTest::SetUp();
  }
};

TEST_F(AddressOpenerTest, ClosingOpensTheEmptyAddressOnceBeforeExit) {
  const auto calls = CloseAndCollect();

  ASSERT_EQ(calls.size(), 1u);
  ExpectEmptyAddressOpened(calls[0], nullptr);
}

TEST_F(AddressOpenerPressTest, LeftPressOnBannerOpensTheEmptyAddressOnce) {
  ASSERT_TRUE(ClickBanner()) << "the press made no call";
  // The second press also shows that the first release was handled without a call.
  ASSERT_TRUE(ClickBanner()) << "the second press made no call";

  const auto calls = CloseAndCollect();

  // Two presses and the closing, one call each.
  ASSERT_EQ(calls.size(), 3u);
  for (const ShellExecuteCall& call : calls) ExpectEmptyAddressOpened(call, nullptr);
}

TEST_F(AddressOpenerPressTest, RightPressAndMovesOpenNothing) {
  MoveTo(OnBanner());
  MoveTo(OnBanner({10, 2}));
  MoveTo(OnBanner({-15, 3}));
  RightButton(true);
  RightButton(false);
  // Input is handled in order: once this press has called, the earlier input is done.
  ASSERT_TRUE(ClickBanner());

  const auto calls = CloseAndCollect();

  ASSERT_EQ(calls.size(), 2u) << "one for the left press, one for the closing";
}

// A top-level window of this test process with the owner title, away from the program.
class OwnerWindow {
 public:
  OwnerWindow() {
    window_ = CreateWindowExA(0, "STATIC", kOwnerTitle, WS_POPUP | WS_VISIBLE, 0, 0, 120, 30,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  ~OwnerWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;
  HWND Handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

TEST_F(AddressOpenerPressTest, WindowTitledInternetExplorerIsTheOwner) {
  OwnerWindow owner;
  ASSERT_NE(owner.Handle(), nullptr);
  ASSERT_TRUE(ClickBanner());

  const auto calls = CloseAndCollect();

  ASSERT_EQ(calls.size(), 2u);
  ExpectEmptyAddressOpened(calls[0], owner.Handle());
  ExpectEmptyAddressOpened(calls[1], owner.Handle());
}

}  // namespace
