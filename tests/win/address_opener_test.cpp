// Pressing the banner and closing the main window, seen from outside: the real
// program runs under the debugging interface, which stops it at the entry of
// shell32's ShellExecuteA and reads the arguments of every call.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/win/program_under_test.h"
#include "tests/win/shell_execute_watch.h"

namespace {

using shell_test::ShellExecuteCall;
using shell_test::ShellExecuteWatch;

constexpr POINT kBannerPoint = {215, 16};   // main window client coordinates, on the picture
constexpr POINT kBannerTopLeft = {192, 8};  // where the banner sits
constexpr DWORD kCallDeadlineMs = 20000;
constexpr DWORD kSettleMs = 500;
constexpr char kOwnerTitle[] = "Microsoft Internet Explorer";

void SendMouse(DWORD flags, POINT screen = {}) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  if (flags & MOUSEEVENTF_ABSOLUTE) {
    // Normalised so that Wine's scaling back lands on the very pixel.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    input.mi.dx = (screen.x * 65536 + width - 1) / width;
    input.mi.dy = (screen.y * 65536 + height - 1) / height;
  }
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}

void MoveTo(POINT screen) { SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, screen); }

// The watched program with its main window shown.
class AddressOpenerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FindWindowA(nullptr, kOwnerTitle), nullptr) << "a stray owner window exists";
    ASSERT_TRUE(watch_.Started());
    mainWindow_ = shell_test::WaitForMainWindow(watch_.Id(), watch_.Process());
    ASSERT_NE(mainWindow_, nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectBannerUnderPoint());
  }

  POINT OnBanner(POINT offset = {}) const {
    POINT point{kBannerPoint.x + offset.x, kBannerPoint.y + offset.y};
    ClientToScreen(mainWindow_, &point);
    return point;
  }

  // The control under the banner point is the banner, at its place.
  void ExpectBannerUnderPoint() const {
    const HWND control = ChildWindowFromPointEx(mainWindow_, kBannerPoint, CWP_SKIPINVISIBLE);
    ASSERT_NE(control, mainWindow_);
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, mainWindow_, reinterpret_cast<POINT*>(&rect), 2);
    ASSERT_EQ(rect.left, kBannerTopLeft.x);
    ASSERT_EQ(rect.top, kBannerTopLeft.y);
  }

  // A left click on the banner; whether the press made its call. Input that reaches
  // the watched program while it is stopped in a call can be lost, so nothing is sent
  // until every call has returned: the release waits for the press's call, and a
  // call that the release itself might wrongly make is given time to start and end.
  // The counts checked after the exit are what tell.
  bool ClickBanner() {
    const size_t before = watch_.Calls().size();
    MoveTo(OnBanner());
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    const bool called = watch_.WaitForReturns(before + 1, kCallDeadlineMs);
    SendMouse(MOUSEEVENTF_LEFTUP);
    if (watch_.WaitForCalls(before + 2, kSettleMs)) {
      watch_.WaitForReturns(before + 2, kCallDeadlineMs);
    }
    return called;
  }

  // Closes the window; every call the program made is known once it has ended.
  std::vector<ShellExecuteCall> CloseAndCollect() {
    PostMessageA(mainWindow_, WM_CLOSE, 0, 0);
    const auto exitCode = watch_.WaitForExit(shell_test::kExitDeadlineMs);
    EXPECT_EQ(exitCode, 0u);
    // The program loads shell32 on its first call, which the watch then stops at.
    EXPECT_TRUE(watch_.Armed()) << "shell32 never loaded in the program";
    return watch_.Calls();
  }

  ShellExecuteWatch watch_{shell_test::BuiltProgram()};
  HWND mainWindow_ = nullptr;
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

TEST_F(AddressOpenerTest, ClosingOpensTheEmptyAddressOnceBeforeExit) {
  const auto calls = CloseAndCollect();

  ASSERT_EQ(calls.size(), 1u);
  ExpectEmptyAddressOpened(calls[0], nullptr);
}

TEST_F(AddressOpenerTest, LeftPressOnBannerOpensTheEmptyAddressOnce) {
  ASSERT_TRUE(ClickBanner()) << "the press made no call";
  // The second press also shows that the first release was handled without a call.
  ASSERT_TRUE(ClickBanner()) << "the second press made no call";

  const auto calls = CloseAndCollect();

  // Two presses and the closing, one call each.
  ASSERT_EQ(calls.size(), 3u);
  for (const ShellExecuteCall& call : calls) ExpectEmptyAddressOpened(call, nullptr);
}

TEST_F(AddressOpenerTest, RightPressAndMovesOpenNothing) {
  MoveTo(OnBanner());
  MoveTo(OnBanner({10, 2}));
  MoveTo(OnBanner({-15, 3}));
  SendMouse(MOUSEEVENTF_RIGHTDOWN);
  SendMouse(MOUSEEVENTF_RIGHTUP);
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

TEST_F(AddressOpenerTest, WindowTitledInternetExplorerIsTheOwner) {
  OwnerWindow owner;
  ASSERT_NE(owner.Handle(), nullptr);
  ASSERT_TRUE(ClickBanner());

  const auto calls = CloseAndCollect();

  ASSERT_EQ(calls.size(), 2u);
  ExpectEmptyAddressOpened(calls[0], owner.Handle());
  ExpectEmptyAddressOpened(calls[1], owner.Handle());
}

}  // namespace
