// Program texts are GBK whatever the system's language: the runtime converts them
// with code page 936 explicitly and talks to Windows in UTF-16.
#pragma once
#include <string>
#include <string_view>

namespace rt {

std::wstring WideFromGbk(std::string_view text);
std::string GbkFromWide(std::wstring_view text);

}  // namespace rt
