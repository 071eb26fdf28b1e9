#include "runtime/process.h"

#include <float.h>
#include <ole2.h>
#include <windows.h>

#include "runtime/gbk_text.h"
#include "runtime/system_functions.h"

namespace rt {
namespace {

// The longest path Windows has, so no path is ever cut.
constexpr DWORD kLongestPathUnits = 32768;

ProgramText programFileName;
bool oleInitialised = false;

// The path as the system holds it: in the system's code page a folder named in
// another language would come back as '?', and its double-byte rules are not GBK's.
// The folder goes back to the system as it came; the file name is a program text.
void EnterProgramFolder() {
  std::wstring path(kLongestPathUnits, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), kLongestPathUnits);
  path.resize(length < kLongestPathUnits ? length : 0);
  const std::size_t separator = path.rfind(L'\\');
  if (separator == std::wstring::npos) {
    programFileName = GbkFromWide(path);
    return;
  }
  programFileName = GbkFromWide(std::wstring_view(path).substr(separator + 1));
  path.resize(separator);
  SetCurrentDirectoryW(path.c_str());
}

}  // namespace

int RunProgram(int (*start)()) {
  oleInitialised = SUCCEEDED(OleInitialize(nullptr));
  EnterProgramFolder();
  // The system-function table starts with no entry resolved, and the form
  // description is compiled in, so there are no templates that could fail to load.
  try {
    start();
  } catch (...) {
    FatalException();
  }
  ReleaseProcessResources();
  return 0;
}

void ReleaseProcessResources() {
  sys::ReleaseLibraries();
  if (oleInitialised) {
    OleUninitialize();
    oleInitialised = false;
  }
}

void ResetFloatingPoint() {
  _fpreset();
  _controlfp(_MCW_EM, _MCW_EM);
  _controlfp(_RC_NEAR, _MCW_RC);
}

const ProgramText& ProgramFileName() { return programFileName; }

}  // namespace rt
