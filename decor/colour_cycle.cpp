// The contact label takes a new random colour on every tick of the colour timer.
#include <cstdint>

#include "common/random.h"
#include "decor/decor.h"
#include "form/main_window.h"
#include "runtime/commands.h"

namespace decor {
namespace {

constexpr int32_t kDarkest = 0;
constexpr int32_t kBrightest = 255;

}  // namespace

void OnColourTick(rt::Form& form) {
  // Drawn red, green, blue in this order: the colour sequence of every run depends on it.
  const int32_t red = rt::RandomBetween(kDarkest, kBrightest);
  const int32_t green = rt::RandomBetween(kDarkest, kBrightest);
  const int32_t blue = rt::RandomBetween(kDarkest, kBrightest);
  rt::SetTextColor(form, form::kContactLabel, common::Rgb(red, green, blue));
}

}  // namespace decor
