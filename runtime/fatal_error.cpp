#include <windows.h>

#include "common/number.h"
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
  MessageBoxW(nullptr, WideFromGbk(FatalErrorText(code, message)).c_str(),
              WideFromGbk("错误").c_str(), MB_ICONERROR | MB_OK);
  ReleaseProcessResources();
  ExitProcess(static_cast<UINT>(-1));
}

}  // namespace rt
