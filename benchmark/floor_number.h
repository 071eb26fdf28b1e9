// The required floor's reading of a number from an edit box, shared with the tick-cost
// measurement: the reading the program must do, written plainly. The box's whole text
// (any length) as GBK bytes, full-width forms folded, the leading decimal number in the C
// locale, truncated to 64 bits and cut to its low 32. A whole number of at most 15 digits,
// as a pick writes a handle, is read in one pass: a double holds it exactly, so its value
// is the full reading's. Plain Win32 and the C library: nothing of the program.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstdlib>

namespace floor_number {

constexpr int kShortText = 64;
constexpr int kExactDigits = 15;
constexpr UINT kGbk = 936;

// GBK bytes of a UTF-16 text into `gbk` (its size from WideCharToMultiByte's count);
// below 0x80 code page 936 is ASCII, so such units are copied.
inline int GbkOf(const wchar_t* text, int length, char* gbk, int room) {
  bool ascii = true;
  for (int i = 0; i < length; ++i) ascii = ascii && text[i] < 0x80;
  if (!ascii) return WideCharToMultiByte(kGbk, 0, text, length, gbk, room, nullptr, nullptr);
  for (int i = 0; i < length && i < room; ++i) gbk[i] = static_cast<char>(text[i]);
  return length < room ? length : room;
}

inline int32_t LowBits(int64_t whole) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole))); }

// The leading number of a GBK text, truncated; `text` is changed in place by the folding.
inline int32_t FromGbk(char* text, int length) {
  const bool negative = length > 0 && text[0] == '-';
  const int first = length > 0 && (negative || text[0] == '+') ? 1 : 0;
  bool whole = length > first && length - first <= kExactDigits;
  int64_t value = 0;
  for (int i = first; whole && i < length; ++i) {
    whole = text[i] >= '0' && text[i] <= '9';
    value = value * 10 + (text[i] - '0');
  }
  if (whole) return LowBits(negative ? -value : value);
  // Full-width forms (0xA3 0xA1 to 0xFE) become their ASCII letters, the full-width
  // space (0xA1 0xA1) a space; other double-byte letters end any number anyway.
  int folded = 0;
  for (int i = 0; i < length; ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80 || i + 1 == length) {
      text[folded++] = static_cast<char>(lead);
      continue;
    }
    const auto trail = static_cast<unsigned char>(text[++i]);
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE)
      text[folded++] = static_cast<char>(trail - 0x80);
    else if (lead == 0xA1 && trail == 0xA1)
      text[folded++] = ' ';
    else
      text[folded++] = '\x80';  // no part of a number
  }
  text[folded] = '\0';
  const double number = std::strtod(text, nullptr);
  constexpr double kTwoPow63 = 9223372036854775808.0;
  if (!(number >= -kTwoPow63 && number < kTwoPow63)) return 0;
  return LowBits(static_cast<int64_t>(number));
}

// The box's text read whole: in one call when it fits kShortText units, else again at
// its full length.
inline int32_t In(HWND box) {
  wchar_t shortText[kShortText];
  const int got = GetWindowTextW(box, shortText, kShortText);
  if (got + 1 < kShortText) {
    char gbk[2 * kShortText + 1];
    return FromGbk(gbk, GbkOf(shortText, got, gbk, 2 * kShortText));
  }
  const int length = GetWindowTextLengthW(box);
  const HANDLE heap = GetProcessHeap();
  auto* text = static_cast<wchar_t*>(HeapAlloc(heap, 0, (length + 1) * sizeof(wchar_t)));
  auto* gbk = static_cast<char*>(HeapAlloc(heap, 0, 2 * length + 1));
  int32_t number = 0;
  if (text && gbk) {
    const int read = GetWindowTextW(box, text, length + 1);
    number = FromGbk(gbk, GbkOf(text, read, gbk, 2 * length));
  }
  HeapFree(heap, 0, gbk);
  HeapFree(heap, 0, text);
  return number;
}

}  // namespace floor_number
