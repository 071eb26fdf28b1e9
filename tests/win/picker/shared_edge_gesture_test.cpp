// The built program dragged between a parent and its child that share two edges: the
// child's frame lies on the band of the parent's, so the band's repaint after an erase must
// be done before the other frame is drawn. Read from outside, at every look the display
// shows one whole frame or none, each new frame comes on the tick after the old one went
// off, and the release leaves nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "form/main_window.h"
#include "screen.h"
#include "tests/helpers/harness.h"
#include "tests/helpers/user_input.h"

namespace picker_test {
namespace {

constexpr double kPollPeriodMs = 150;
constexpr COLORREF kSlate = RGB(0x50, 0x60, 0x90);
constexpr COLORREF kMoss = RGB(0x60, 0x90, 0x40);

using harness::NowMs;

// The display around the parent, each look sorted into what it shows.
class Looks {
 public:
  Looks(const RECT& area, const RECT& parent, const RECT& child) : plain_(Capture(area)) {
    parent_ = Framed(parent);
    child_ = Framed(child);
  }

  // One look: 'P' the parent's whole frame, 'C' the child's, '-' none, '?' anything else.
  char Look() {
    Pump();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    const Pixels now = Capture(plain_.area);
    const char seen = now == plain_ ? '-' : now == parent_ ? 'P' : now == child_ ? 'C' : '?';
    if (seen == '?' && odd_.empty()) {
      odd_ = "vs none: " + std::string(Unchanged(plain_, now).message()) +
             "; vs the parent's frame: " + ShowsFrames(parent_, now, {}).message() +
             "; vs the child's: " + ShowsFrames(child_, now, {}).message();
    }
    if (seen == '?') ++oddLooks_;
    if (seen != last_) {
      changes_.push_back({NowMs(), seen});
      last_ = seen;
    }
    ++looks_;
    return seen;
  }
  // Looks until `seen` has shown for `forMs` without a break; the time it came on.
  double LookUntilShownFor(char seen, double forMs, double timeoutMs = kDisplayDeadlineMs) {
    double since = 0;
    const double end = NowMs() + timeoutMs;
    while (NowMs() < end) {
      if (Look() != seen) {
        since = 0;
        continue;
      }
      if (since == 0) since = changes_.back().at;
      if (NowMs() - since >= forMs) return since;
    }
    return 0;
  }
  // Looks until the display turns to `seen` from something else; the time.
  double LookUntilTurnsTo(char seen, double timeoutMs = kDisplayDeadlineMs) {
    Look();
    const double end = NowMs() + timeoutMs;
    bool other = last_ != seen;
    while (NowMs() < end) {
      const char now = Look();
      if (now != seen) other = true;
      if (now == seen && other) return changes_.back().at;
    }
    return 0;
  }
  // When the display last turned away from `seen` before `before`.
  double LastEndOf(char seen, double before) const {
    double end = 0;
    for (std::size_t i = 1; i < changes_.size(); ++i)
      if (changes_[i - 1].seen == seen && changes_[i].at < before) end = changes_[i].at;
    return end;
  }

  int OddLooks() const { return oddLooks_; }
  int Count() const { return looks_; }
  const std::string& FirstOdd() const { return odd_; }
  std::string History() const {
    std::ostringstream out;
    const double start = changes_.empty() ? 0 : changes_.front().at;
    for (const Change& c : changes_) out << c.seen << "@" << static_cast<int>(c.at - start) << " ";
    return out.str();
  }

 private:
  struct Change {
    double at;
    char seen;
  };
  Pixels Framed(const RECT& rect) const {
    Pixels framed = plain_;
    for (int y = framed.area.top; y < framed.area.bottom; ++y)
      for (int x = framed.area.left; x < framed.area.right; ++x)
        if (InFrame(rect, x, y)) framed.data[static_cast<std::size_t>((y - framed.area.top) * (framed.area.right - framed.area.left) + (x - framed.area.left))] ^= 0x00FFFFFF;
    return framed;
  }

  Pixels plain_, parent_, child_;
  std::vector<Change> changes_;
  char last_ = 0;
  int looks_ = 0, oddLooks_ = 0;
  std::string odd_;
};

class SharedEdgeGestureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.Started()) << "tremblix.exe did not come up";
    ASSERT_TRUE(WaitForArrowPicture(app_.Control(form::kCrosshair)));
    RECT overlap;
    const RECT main = WindowRect(app_.MainWindow());
    ASSERT_FALSE(IntersectRect(&overlap, &main, &area_)) << "the program's window is in the way";
  }
  void TearDown() override { user_input::LeftButton(false); }

  harness::Tremblix app_;
  SolidWindow parent_{Place(60, 480, 320, 220), kSlate, "Shared edge parent"};
  SolidWindow child_{parent_, Place(0, 0, 180, 120), kMoss, "Shared edge child"};
  const RECT area_ = Inflated(parent_.rect(), 3);
};

TEST_F(SharedEdgeGestureTest, EachLookShowsOneWholeFrameOrNoneInStepAndTheReleaseLeavesNothing) {
  const POINT onParent = {parent_.rect().right - 20, parent_.rect().bottom - 20};
  const POINT onChild = child_.centre();
  ASSERT_EQ(WindowFromPoint(onParent), parent_.hwnd());
  ASSERT_EQ(WindowFromPoint(onChild), child_.hwnd());
  Looks looks(area_, parent_.rect(), child_.rect());

  app_.DragTo(onParent);
  ASSERT_TRUE(app_.WaitForPick(parent_.hwnd())) << app_.Situation();
  ASSERT_NE(looks.LookUntilShownFor('P', kPollPeriodMs / 3), 0) << "the parent was never outlined";

  // Moved while the old frame is on (erased at the next tick, the new one drawn at the
  // tick after) and while it is off (the new one drawn at the next tick). Either way the
  // new frame comes a tick after the old one went off; a repaint of the old band that
  // lands on the new frame wipes it, and the frame then shows a tick late, out of step.
  struct Move {
    const char* what;
    char from, to;
    bool whileOn;
  };
  const Move moves[] = {
      {"to the child with the parent's frame on", 'P', 'C', true},
      {"to the parent with the child's frame off", 'C', 'P', false},
      {"to the child with the parent's frame off", 'P', 'C', false},
      {"to the parent with the child's frame on", 'C', 'P', true},
      {"to the child with the parent's frame on", 'P', 'C', true},
      {"to the parent with the child's frame off", 'C', 'P', false},
  };
  std::vector<double> gaps;
  for (const Move& move : moves) {
    if (move.whileOn) {
      ASSERT_NE(looks.LookUntilTurnsTo(move.from), 0) << move.what << ": " << looks.History();
    } else {
      ASSERT_NE(looks.LookUntilShownFor(move.from, kPollPeriodMs / 3), 0) << move.what;
      ASSERT_NE(looks.LookUntilTurnsTo('-'), 0) << move.what << ": " << looks.History();
    }
    const POINT to = move.to == 'C' ? onChild : onParent;
    SetCursorPos(to.x, to.y);
    const double on = looks.LookUntilShownFor(move.to, kPollPeriodMs / 3);
    ASSERT_NE(on, 0) << move.what << ": the new frame never stayed on; " << looks.History()
                     << (looks.OddLooks() > 0 ? "; the first odd look " + looks.FirstOdd() : "");
    gaps.push_back(on - looks.LastEndOf(move.from, on));
  }
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  // Midway between the next tick and the one after.
  EXPECT_LT(gaps[gaps.size() / 2], kPollPeriodMs * 1.5)
      << "the new frame came on two ticks after the old one went off: " << looks.History();

  // Released with the parent's frame on: erased, and its band repainted; nothing polls any more.
  ASSERT_NE(looks.LookUntilTurnsTo('P'), 0);
  app_.ReleaseButton();
  ASSERT_TRUE(WaitUntil([&] { return app_.Gui().hwndCapture == nullptr; }, kDisplayDeadlineMs));
  ASSERT_TRUE(harness::WaitForColourTicks(app_, [&] { looks.Look(); }));
  EXPECT_EQ(looks.Look(), '-') << "the release left a trace";
  EXPECT_EQ(looks.OddLooks(), 0) << "of " << looks.Count() << " looks; the first " << looks.FirstOdd()
                                 << "; what each look showed, from when: " << looks.History();
}

}  // namespace
}  // namespace picker_test
