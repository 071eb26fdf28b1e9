#include <windows.h>
#include <shellapi.h>

#include "common/random.h"
#include "runtime/commands.h"
#include "runtime/process.h"

namespace rt {

int32_t RandomBetween(int32_t low, int32_t high) {
  static common::Random generator;
  return generator.Between(low, high);
}

namespace {

// shell32 is loaded on the first address opened, not with the program: under Wine it
// and the libraries it brings are 0.9 MB of working set that start-up never needs.
decltype(&::ShellExecuteA) ShellExecuteFunction() {
  static const FARPROC address = [] {
    const HMODULE shell32 = LoadLibraryA("shell32.dll");
    return shell32 ? GetProcAddress(shell32, "ShellExecuteA") : nullptr;
  }();
  if (!address) FatalError(0, "无法找到指定DLL库文件中的输出命令“ShellExecuteA”");
  return reinterpret_cast<decltype(&::ShellExecuteA)>(reinterpret_cast<void (*)()>(address));
}

}  // namespace

// The shell's UI gets an Internet Explorer window as its owner when there is one.
void OpenAddress(const std::string& address) {
  HWND owner = FindWindowExA(nullptr, nullptr, nullptr, "Microsoft Internet Explorer");
  ShellExecuteFunction()(owner, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace rt
