// The required clicker's conversion of the handle text, shared with the tick-cost
// measurement: the least a handle text needs, an optional minus sign and decimal digits.
// (msvcrt's wcstol, locale-aware, costs several times as much under Wine.)
#pragma once

inline long FloorHandleNumber(const wchar_t* text) {
  const bool negative = *text == L'-';
  unsigned long value = 0;
  for (const wchar_t* digit = text + negative; *digit >= L'0' && *digit <= L'9'; ++digit)
    value = value * 10 + static_cast<unsigned long>(*digit - L'0');
  return static_cast<long>(negative ? 0 - value : value);
}
