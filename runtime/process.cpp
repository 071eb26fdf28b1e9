#include "runtime/process.h"

#include <float.h>
#include <ole2.h>
#include <windows.h>

#include "common/text.h"
#include "runtime/system_functions.h"

namespace rt {
namespace {

constexpr DWORD kPathBufferBytes = 260;

std::string programFolder;
std::string programFileName;
bool oleInitialised = false;

void TakeProgramPath() {
  char path[kPathBufferBytes] = {};
  GetModuleFileNameA(nullptr, path, kPathBufferBytes);
  common::ProgramPath split = common::SplitProgramPath(path);
  programFolder = std::move(split.folder);
  programFileName = std::move(split.file);
}

}  // namespace

int RunProgram(int (*start)()) {
  oleInitialised = SUCCEEDED(OleInitialize(nullptr));
  TakeProgramPath();
  SetCurrentDirectoryA(programFolder.c_str());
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

const std::string& ProgramFolder() { return programFolder; }
const std::string& ProgramFileName() { return programFileName; }

}  // namespace rt
