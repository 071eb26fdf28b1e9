#include "pick_checks.h"

#include <optional>

#include "form/main_window.h"

namespace picker_test {
namespace {

constexpr uint32_t kWindowWhite = 0xFFFFFF;  // the recording target's client area

// The target counts the mouse messages it gets in its client area; that is left out.
Pixels OutsideItsPainting(Pixels pixels, const RECT& rect) {
  const RECT inner = Inflated(rect, -4);
  for (int y = inner.top; y < inner.bottom; ++y)
    for (int x = inner.left; x < inner.right; ++x) pixels.data[(y - pixels.area.top) * (pixels.area.right - pixels.area.left) + (x - pixels.area.left)] = 0;
  return pixels;
}

}  // namespace

void ExpectPickedFramedAndLeftAsItWas(harness::Tremblix& app, const harness::RecordingTarget& target,
                                      const std::string& title) {
  const RECT rect = WindowRect(target.Window());  // physical pixels
  const RECT area = Inflated(rect, 6);
  // Its window painted and on the display: the same picture on both sides of a pause.
  Pixels plain;
  ASSERT_TRUE(WaitUntil([&] {
    const Pixels before = Capture(area);
    PumpFor(200);
    plain = Capture(area);
    return plain == before && plain.At(Centre(rect).x, Centre(rect).y) == kWindowWhite;
  }, kDisplayDeadlineMs)) << "the target never showed its window settled";
  plain = OutsideItsPainting(plain, rect);
  const auto now = [&] { return OutsideItsPainting(Capture(area), rect); };

  app.DragTo(Centre(target.Window()));
  EXPECT_TRUE(app.WaitForPick(target.Window())) << "the handle box did not name the target";
  EXPECT_EQ(harness::Text(app.Control(form::kTitleLabel)), title);
  // The frame blinks: it is judged while it is on.
  ::testing::AssertionResult framed = ::testing::AssertionFailure();
  EXPECT_TRUE(WaitUntil([&] { return bool(framed = ShowsFrames(plain, now(), {rect})); }, kDisplayDeadlineMs))
      << "the frame was never exactly the outer three rows and columns of the target on the display: "
      << framed.message();

  app.ReleaseButton();
  EXPECT_TRUE(WaitUntil([&] { return now() == plain; }, kDisplayDeadlineMs));
  ASSERT_TRUE(harness::WaitForColourTicks(app));
  EXPECT_TRUE(Unchanged(plain, now())) << "the drag left a trace on the target";
  EXPECT_EQ(harness::Text(app.Control(form::kHandleBox)), harness::HandleText(target.Window()));
}

void ExpectClosedMidDragLeavesTargetAsItWas(harness::Tremblix& app, const SolidWindow& target,
                                            void (*close)(HWND main)) {
  const RECT area = Inflated(target.rect(), 6);
  const Pixels plain = Capture(area);
  const POINT corner = {target.rect().left, target.rect().top};
  const uint32_t cornerPlain = plain.At(corner.x, corner.y);
  auto frameOn = [&] { return Capture(Place(corner.x, corner.y, 1, 1)).data[0] == (cornerPlain ^ kInverted); };

  // Pressed on the crosshair, and moved onto the target only once the program took the
  // press with the pointer where it was aimed: a busy program's unread pointer events
  // would otherwise put the pointer back, and no tick would find the target.
  app.DragTo(target.centre());
  ASSERT_TRUE(WaitUntil([&] { return !frameOn(); }, kDisplayDeadlineMs));
  ASSERT_TRUE(WaitUntil(frameOn, kDisplayDeadlineMs)) << "the target was never outlined";
  close(app.MainWindow());

  EXPECT_EQ(app.Proc().WaitForExit(), std::optional<DWORD>(0)) << "the program did not end with 0";
  // Nothing repaints the target: what the display shows now stays.
  Pump();
  EXPECT_TRUE(Unchanged(plain, Capture(area))) << "the frame stayed on the target";
}

}  // namespace picker_test
