// CPU time and memory of a started program. Wine 8 reports neither CPU times nor
// private bytes for another process (GetProcessTimes gives 0, PrivateUsage 0), so
// under Wine they are read from the Linux process behind it, through the Z: drive:
// its command line there is the Windows path of its program.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "benchmark/bench.h"  // <windows.h> before <psapi.h>

#include <psapi.h>

namespace bench {
namespace {

constexpr char kProc[] = "Z:\\proc\\";

std::string ReadWhole(const std::string& path) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  // Files under /proc report a size of 0: read until nothing comes.
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  return text;
}

// "Name:   1234 kB" in a /proc status-like text, in KB; -1 when absent.
double FieldKb(const std::string& text, const char* name) {
  double total = -1;
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    if (at != 0 && text[at - 1] != '\n') continue;
    total = (total < 0 ? 0 : total) + std::strtod(text.c_str() + at + std::strlen(name), nullptr);
  }
  return total;
}

bool UnderWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

double FileTimeMs(const FILETIME& t) {
  return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4;
}

}  // namespace

bool RunsProgram(std::string cmdline, const std::string& program) {
  if (!cmdline.empty() && cmdline[0] == '"') cmdline.erase(0, 1);
  if (cmdline.size() < program.size()) return false;
  for (size_t i = 0; i < program.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(cmdline[i])) != std::tolower(static_cast<unsigned char>(program[i])))
      return false;
  const char next = cmdline.size() == program.size() ? '\0' : cmdline[program.size()];
  return next == '\0' || next == ' ' || next == '"';
}

ProcessUsage::ProcessUsage(const std::string& program, HANDLE process) : process_(process) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((std::string(kProc) + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!std::isdigit(static_cast<unsigned char>(found.cFileName[0]))) continue;
    const std::string folder = std::string(kProc) + found.cFileName + "\\";
    if (RunsProgram(ReadWhole(folder + "cmdline"), program)) {
      procFolder_ = folder;
      break;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

Usage ProcessUsage::Read() const {
  Usage usage;
  if (!procFolder_.empty()) {
    // Time on a CPU, in nanoseconds, of every thread.
    WIN32_FIND_DATAA task;
    const HANDLE search = FindFirstFileA((procFolder_ + "task\\*").c_str(), &task);
    if (search != INVALID_HANDLE_VALUE) {
      double ns = 0;
      do {
        if (std::isdigit(static_cast<unsigned char>(task.cFileName[0])))
          ns += std::strtod(ReadWhole(procFolder_ + "task\\" + task.cFileName + "\\schedstat").c_str(), nullptr);
      } while (FindNextFileA(search, &task));
      FindClose(search);
      usage.cpuMs = ns / 1e6;
    }
    usage.peakWorkingSetKb = FieldKb(ReadWhole(procFolder_ + "status"), "VmHWM:");
    const std::string rollup = ReadWhole(procFolder_ + "smaps_rollup");
    // Anonymous pages (heaps, stacks, written copies of image pages) are what Windows
    // counts as private bytes. /proc's "Private_" also counts file pages that no other
    // process happens to map at the moment, which moves with whatever else runs.
    usage.privateKb = FieldKb(rollup, "Anonymous:");
    return usage;
  }
  // What Wine reports for another process would read as a program that costs nothing.
  if (UnderWine()) return usage;
  FILETIME created, exited, kernel, user;
  if (GetProcessTimes(process_, &created, &exited, &kernel, &user))
    usage.cpuMs = FileTimeMs(kernel) + FileTimeMs(user);
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(process_, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)) {
    usage.peakWorkingSetKb = counters.PeakWorkingSetSize / 1024.0;
    usage.privateKb = counters.PrivateUsage / 1024.0;
  }
  return usage;
}

}  // namespace bench
