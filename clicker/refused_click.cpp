#include "clicker/refused_click.h"

#include "form/main_window.h"

namespace clicker {

void TellRefusal(rt::Form& form, uint32_t error) {
  const char* text = RefusalText(error);
  // Once: a label that shows it already is left alone, tick after tick.
  if (text != nullptr && rt::Caption(form, form::kTitleLabel).compare(text) != 0)
    rt::SetCaption(form, form::kTitleLabel, text);
}

}  // namespace clicker
