#include "tests/win/recording_target_process.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace testing_support {
namespace {

constexpr DWORD kStartDeadlineMs = 30000;  // a cold Wine process start can be slow
constexpr DWORD kExitDeadlineMs = 10000;
constexpr DWORD kPollPeriodMs = 10;

HANDLE CreateOutputFile(std::string& path) {
  char folder[MAX_PATH];
  char name[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  GetTempFileNameA(folder, "rec", 0, name);
  path = name;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string WindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

RecordingTarget::RecordingTarget(const std::string& title, const RECT& where) {
  char command[1024];
  std::snprintf(command, sizeof command, "\"%s\" \"%s\" %ld %ld %ld %ld",
                WindowsPath(RECORDING_TARGET_EXE).c_str(), title.c_str(), where.left, where.top,
                where.right - where.left, where.bottom - where.top);

  HANDLE output = CreateOutputFile(outputPath_);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = output;
  const BOOL created = CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                      nullptr, nullptr, &startup, &process_);
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
  if (!created) return;

  const std::string mappingName = recording::MappingName(title);
  for (DWORD waited = 0; waited < kStartDeadlineMs; waited += kPollPeriodMs) {
    window_ = FindWindowA(recording::kWindowClass, title.c_str());
    if (window_ != nullptr) break;
    if (WaitForSingleObject(process_.hProcess, kPollPeriodMs) == WAIT_OBJECT_0) return;
  }
  if (window_ == nullptr) return;
  mapping_ = OpenFileMappingA(FILE_MAP_READ, FALSE, mappingName.c_str());
  if (mapping_ == nullptr) return;
  record_ = static_cast<const recording::Record*>(
      MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, sizeof(recording::Record)));
}

RecordingTarget::~RecordingTarget() {
  if (process_.hProcess != nullptr) {
    Close();
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  if (record_ != nullptr) UnmapViewOfFile(record_);
  if (mapping_ != nullptr) CloseHandle(mapping_);
  if (!outputPath_.empty()) DeleteFileA(outputPath_.c_str());
}

std::vector<recording::Entry> RecordingTarget::Entries() const {
  std::vector<recording::Entry> entries;
  if (record_ == nullptr) return entries;
  // A plain read: the view is read-only, so no interlocked operation may touch it.
  const auto count = static_cast<uint32_t>(record_->count);
  MemoryBarrier();
  const uint32_t first = count > recording::kCapacity ? count - recording::kCapacity : 0;
  for (uint32_t n = first; n < count; ++n) {
    entries.push_back(record_->entries[n % recording::kCapacity]);
  }
  return entries;
}

bool RecordingTarget::Close() {
  if (process_.hProcess == nullptr) return false;
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    if (window_ != nullptr) PostMessageA(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, kExitDeadlineMs) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, kExitDeadlineMs);
      return false;
    }
  }
  DWORD code = 1;
  GetExitCodeProcess(process_.hProcess, &code);
  return code == 0;
}

std::string RecordingTarget::Output() const {
  std::ifstream file(outputPath_, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace testing_support
