#include "runtime/gbk_text.h"

#include <windows.h>

#include <algorithm>

namespace rt {
namespace {
constexpr UINT kGbk = 936;
}

std::wstring WideFromGbk(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(kGbk, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(kGbk, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string GbkFromWide(std::wstring_view text) {
  // Below 0x80 code page 936 is ASCII byte for byte, so a text such as the handle box's,
  // read on every click tick, needs no trip through the code page's tables.
  if (std::all_of(text.begin(), text.end(), [](wchar_t unit) { return unit < 0x80; }))
    return std::string(text.begin(), text.end());
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(kGbk, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string gbk(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(kGbk, 0, text.data(), size, gbk.data(), length, nullptr, nullptr);
  return gbk;
}

}  // namespace rt
