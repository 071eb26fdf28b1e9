#include <windows.h>
#include <shellapi.h>

#include "common/random.h"
#include "runtime/commands.h"

namespace rt {

int32_t RandomBetween(int32_t low, int32_t high) {
  static common::Random generator;
  return generator.Between(low, high);
}

// The shell's UI gets an Internet Explorer window as its owner when there is one.
void OpenAddress(const std::string& address) {
  HWND owner = FindWindowExA(nullptr, nullptr, nullptr, "Microsoft Internet Explorer");
  ShellExecuteA(owner, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace rt
