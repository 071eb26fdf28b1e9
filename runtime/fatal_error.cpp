#include <windows.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "common/number.h"
#include "runtime/form_internal.h"
#include "runtime/gbk_text.h"
#include "runtime/process.h"

namespace rt {

std::string FatalErrorText(int32_t code, const std::string& message) {
  std::string text = "运行时出错!\r\n\r\n";
  if (code != 0) text += "错误代码：" + common::IntToText(code) + "\r\n\r\n";
  if (!message.empty()) text += "错误信息：" + message + "\r\n";
  return text;
}

void FatalError(int32_t code, const std::string& message) {
  // Building the box may itself run out of memory: then end without it.
  static bool reporting = false;
  if (!reporting) {
    reporting = true;
    // The box runs a message loop of its own: no handler may run behind it, or the
    // click timer would click on and a fault that recurs would report itself again.
    StopEvents();
    MessageBoxW(nullptr, WideFromGbk(FatalErrorText(code, message)).c_str(),
                WideFromGbk("错误").c_str(), MB_ICONERROR | MB_OK);
    ReleaseProcessResources();
  }
  ExitProcess(static_cast<UINT>(-1));
}

void FatalException() noexcept {
  std::string message = "未处理的异常";
  try {
    throw;
  } catch (const std::exception& e) {
    message += "：";
    message += e.what();
  } catch (...) {
  }
  FatalError(0, message);
}

}  // namespace rt

// Memory that cannot be had is a fatal runtime error, not an exception nobody catches.
namespace {
void* AllocateOrFail(std::size_t bytes) {
  if (void* memory = std::malloc(bytes ? bytes : 1)) return memory;
  rt::FatalError(0, "分配 " + std::to_string(bytes) + " 字节内存失败!");
}
}  // namespace

void* operator new(std::size_t bytes) { return AllocateOrFail(bytes); }
void* operator new[](std::size_t bytes) { return AllocateOrFail(bytes); }
