// The background click: what lands in which queue, for a given handle and point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

#include "clicker/mouse_sender.h"
#include "runtime/system_functions.h"
#include "tests/win/clicker_test_support.h"

namespace {

using testing_support::PumpUntil;
using testing_support::Received;
using testing_support::RecorderWindow;
using testing_support::ThreadMouseMessages;

constexpr double kDeliveryDeadlineMs = 5000;

using Row = std::tuple<UINT, WPARAM, UINT>;  // message, wParam, lParam as 32 bits

// The messages received, markers left out.
std::vector<Row> Rows(const std::vector<Received>& received) {
  std::vector<Row> rows;
  for (const Received& m : received) {
    const recording::Entry entry{m.message, static_cast<uint32_t>(m.wParam), static_cast<uint32_t>(m.lParam), 0};
    if (!harness::IsMarker(entry)) rows.emplace_back(m.message, m.wParam, static_cast<UINT>(m.lParam));
  }
  return rows;
}

// Everything posted to this thread's windows and queue so far has been dispatched once
// a marker posted to the thread's queue now has: posted messages come out in order.
void Drain() {
  auto markers = [] {
    return std::count_if(ThreadMouseMessages().begin(), ThreadMouseMessages().end(), [](const Received& m) {
      return harness::IsMarker({m.message, static_cast<uint32_t>(m.wParam), static_cast<uint32_t>(m.lParam), 0});
    });
  };
  const auto before = markers();
  harness::PostMarker(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return markers() > before; }, kDeliveryDeadlineMs));
}

std::vector<Row> ClickRows(UINT lParam) {
  return {{WM_MOUSEMOVE, 2, lParam}, {WM_LBUTTONDOWN, 1, lParam}, {WM_LBUTTONUP, 0, lParam}};
}

struct PositionCase {
  const char* name;
  int32_t x, y;
  UINT lParam;
};

void PrintTo(const PositionCase& c, std::ostream* out) { *out << c.name; }

class ClickerMouseSenderPosition : public ::testing::TestWithParam<PositionCase> {};

// x + y * 65536 as arithmetic: a negative x borrows from y instead of being masked.
TEST_P(ClickerMouseSenderPosition, EveryMessageCarriesThePointInLParam) {
  const PositionCase& c = GetParam();
  RecorderWindow target;
  ASSERT_NE(target.Window(), nullptr);
  clicker::PostBackgroundClick(target.Window(), c.x, c.y);
  Drain();
  EXPECT_EQ(Rows(target.Messages()), ClickRows(c.lParam));
}

INSTANTIATE_TEST_SUITE_P(Points, ClickerMouseSenderPosition,
                         ::testing::Values(PositionCase{"ClickPoint", 105, 398, 0x018E0069},
                                           PositionCase{"Origin", 0, 0, 0},
                                           PositionCase{"NegativeX", -1, 1, 0x0000FFFF},
                                           PositionCase{"NegativeY", 0, -1, 0xFFFF0000},
                                           // Beyond 16 bits each: the low 32 bits of the sum.
                                           PositionCase{"YIntoSignBit", 0, 32768, 0x80000000},
                                           PositionCase{"BothWide", 70000, 70000, 0x11711170},
                                           PositionCase{"Lowest", INT32_MIN, INT32_MIN, 0x80000000},
                                           PositionCase{"Highest", INT32_MAX, INT32_MAX, 0x7FFEFFFF}),
                         [](const ::testing::TestParamInfo<PositionCase>& info) {
                           return std::string(info.param.name);
                         });

// What the sender returns: 0 when the three posts went, else the error the system
// gave for them, which the click tick turns into words for the user.
TEST(ClickerMouseSenderResult, IsZeroForALiveWindowAndTheErrorForAClosedOne) {
  RecorderWindow live;
  EXPECT_EQ(clicker::PostBackgroundClick(live.Window(), 105, 398), 0u);
  RecorderWindow doomed;
  const HWND stale = doomed.Window();
  doomed.Destroy();
  EXPECT_EQ(clicker::PostBackgroundClick(stale, 105, 398), static_cast<uint32_t>(ERROR_INVALID_WINDOW_HANDLE));
  Drain();
  EXPECT_EQ(Rows(live.Messages()), ClickRows(testing_support::kClickLParam));
}

// The system in place of PostMessageA: what it answers to each of the three posts, and the
// error it leaves where it refuses one.
struct PostAnswers {
  BOOL results[3];
  DWORD errors[3];
};
PostAnswers answers;
int posts = 0;
bool lookUpBetween = false;  // GetLastError still to be looked up when a post was refused

BOOL WINAPI PostMessageStandIn(HWND, UINT, WPARAM, LPARAM) {
  const int i = posts++;
  if (i >= 3) return FALSE;
  if (!answers.results[i]) {
    if (sys::ResolvedAddress("GetLastError") == nullptr) lookUpBetween = true;
    SetLastError(answers.errors[i]);
  }
  return answers.results[i];
}

// Windows promises a post's success only as nonzero, and the click tells the user the
// first refusal's error, read before anything else can set one: the first refusal of a
// run too, when nothing is looked up yet.
TEST(ClickerMouseSenderResult, IsZeroForAnyNonzeroSuccessElseTheFirstRefusalsError) {
  constexpr DWORD kStale = ERROR_INVALID_FUNCTION;  // left by some earlier call
  struct Case {
    const char* name;
    PostAnswers answers;
    uint32_t expected;
  };
  const Case cases[] = {
      {"AllOne", {{1, 1, 1}, {}}, 0},
      {"NonzeroWithBitZeroClear", {{1, 2, 1}, {}}, 0},
      {"NoBitInCommon", {{2, 4, static_cast<BOOL>(0x80000000u)}, {}}, 0},
      {"MoveRefused", {{0, 1, 1}, {ERROR_NOT_ENOUGH_QUOTA, 0, 0}}, ERROR_NOT_ENOUGH_QUOTA},
      {"ReleaseRefused", {{1, 2, 0}, {0, 0, ERROR_ACCESS_DENIED}}, ERROR_ACCESS_DENIED},
      {"TwoRefused", {{0, 1, 0}, {ERROR_NOT_ENOUGH_QUOTA, 0, ERROR_ACCESS_DENIED}}, ERROR_NOT_ENOUGH_QUOTA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys::ReleaseLibraries();  // as at a run's first click: nothing looked up yet
    sys::StandIn("PostMessageA", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PostMessageStandIn)));
    answers = c.answers;
    posts = 0;
    lookUpBetween = false;
    SetLastError(kStale);
    EXPECT_EQ(clicker::PostBackgroundClick(reinterpret_cast<HWND>(0x1234), 105, 398), c.expected);
    EXPECT_EQ(posts, 3) << "the three posts go whatever each answers";
    EXPECT_FALSE(lookUpBetween) << "GetLastError was looked up after a refused post";
  }
  sys::ReleaseLibraries();
}

// With no handle, the click goes to the desktop's icon view: under Progman, else under
// a top-level WorkerW (where Windows 10 and 11 often keep it), else wherever misses
// that are not checked lead. Wine has no shell desktop windows, so each case builds
// the windows it needs.
enum class Receiver { ChildListView, TopLevelListView, WorkerListView, ThreadQueue };

struct DesktopCase {
  const char* name;
  bool progman;           // "Progman" titled "Program Manager"
  bool defView;           // "SHELLDLL_DefView" under it
  bool childListView;     // "SysListView32" under that
  bool topLevelListView;  // a "SysListView32" with no parent
  Receiver receiver;
  // Two top-level "WorkerW": first one that holds only the wallpaper, then one that
  // holds "SHELLDLL_DefView" with a "SysListView32" under it.
  bool workers = false;
};

void PrintTo(const DesktopCase& c, std::ostream* out) { *out << c.name; }

class ClickerMouseSenderDesktop : public ::testing::TestWithParam<DesktopCase> {
 protected:
  void SetUp() override { ThreadMouseMessages().clear(); }

  void Build(const DesktopCase& c) {
    if (c.progman) progman_ = std::make_unique<RecorderWindow>("Progman", "Program Manager");
    if (c.defView) {
      defView_ = std::make_unique<RecorderWindow>("SHELLDLL_DefView", "", progman_->Window());
    }
    if (c.childListView) {
      childListView_ = std::make_unique<RecorderWindow>("SysListView32", "", defView_->Window());
    }
    if (c.topLevelListView) topLevelListView_ = std::make_unique<RecorderWindow>("SysListView32");
    if (c.workers) {
      viewWorker_ = std::make_unique<RecorderWindow>("WorkerW");
      workerDefView_ = std::make_unique<RecorderWindow>("SHELLDLL_DefView", "", viewWorker_->Window());
      workerListView_ = std::make_unique<RecorderWindow>("SysListView32", "", workerDefView_->Window());
      wallpaperWorker_ = std::make_unique<RecorderWindow>("WorkerW");
      SetWindowPos(wallpaperWorker_->Window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }

  const std::vector<Received>& Delivered(Receiver receiver) const {
    static const std::vector<Received> none;
    switch (receiver) {
      case Receiver::ChildListView: return childListView_ ? childListView_->Messages() : none;
      case Receiver::TopLevelListView: return topLevelListView_ ? topLevelListView_->Messages() : none;
      case Receiver::WorkerListView: return workerListView_ ? workerListView_->Messages() : none;
      case Receiver::ThreadQueue: return ThreadMouseMessages();
    }
    return none;
  }

  std::unique_ptr<RecorderWindow> progman_, defView_, childListView_, topLevelListView_;
  std::unique_ptr<RecorderWindow> viewWorker_, workerDefView_, workerListView_, wallpaperWorker_;
};

TEST_P(ClickerMouseSenderDesktop, NullHandleReachesTheIconViewOrTheThreadQueue) {
  const DesktopCase& c = GetParam();
  Build(c);
  if (c.workers) {
    ASSERT_EQ(FindWindowExA(nullptr, nullptr, "WorkerW", nullptr), wallpaperWorker_->Window())
        << "the wallpaper's WorkerW is not the first one found";
  }
  clicker::PostBackgroundClick(nullptr, 105, 398);
  Drain();

  EXPECT_EQ(Rows(Delivered(c.receiver)), ClickRows(testing_support::kClickLParam));
  for (Receiver other : {Receiver::ChildListView, Receiver::TopLevelListView, Receiver::WorkerListView,
                         Receiver::ThreadQueue}) {
    if (other != c.receiver) {
      EXPECT_TRUE(Rows(Delivered(other)).empty()) << "receiver " << static_cast<int>(other);
    }
  }
  if (progman_) {
    EXPECT_TRUE(progman_->Messages().empty());
  }
  if (defView_) {
    EXPECT_TRUE(defView_->Messages().empty());
  }
  for (const auto* window : {&viewWorker_, &workerDefView_, &wallpaperWorker_}) {
    if (*window) {
      EXPECT_TRUE((*window)->Messages().empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shells, ClickerMouseSenderDesktop,
    ::testing::Values(
        DesktopCase{"IconViewUnderProgman", true, true, true, false, Receiver::ChildListView},
        // A stray top-level list view must not win over the one under Progman.
        DesktopCase{"IconViewBesideStrayListView", true, true, true, true, Receiver::ChildListView},
        // No Progman: the misses chain into a search of the top-level windows.
        DesktopCase{"TopLevelListViewOnly", false, false, false, true, Receiver::TopLevelListView},
        DesktopCase{"ProgmanWithoutDefView", true, false, false, true, Receiver::TopLevelListView},
        // Windows 10 and 11 after a wallpaper slideshow: Progman empty, the view under a
        // WorkerW behind the wallpaper's; a stray top-level list view must not win.
        DesktopCase{"IconViewUnderWorkerW", true, false, false, true, Receiver::WorkerListView, true},
        DesktopCase{"IconViewUnderWorkerWWithoutProgman", false, false, false, false, Receiver::WorkerListView, true},
        // Both shapes at once: Progman's is asked first.
        DesktopCase{"IconViewsUnderProgmanAndWorkerW", true, true, true, false, Receiver::ChildListView, true},
        // Nothing found: posted to handle 0, so they come back to this thread's queue.
        DesktopCase{"NoShellWindows", false, false, false, false, Receiver::ThreadQueue}),
    [](const ::testing::TestParamInfo<DesktopCase>& info) { return std::string(info.param.name); });

}  // namespace
