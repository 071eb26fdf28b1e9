// CPU time and memory of a started program. Wine 8 reports neither CPU times nor
// private bytes for another process (GetProcessTimes gives 0, PrivateUsage 0), so
// under Wine they are read from the Linux process behind it, through the Z: drive:
// its command line there is the Windows path of its program.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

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

// Little-endian fields of a PE file; 0 beyond its end.
uint64_t Field(const std::string& file, size_t at, int bytes) {
  uint64_t value = 0;
  if (at > file.size() || file.size() - at < static_cast<size_t>(bytes)) return 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(file[at + i]);
  return value;
}

constexpr uint64_t kPage = 4096;
constexpr uint32_t kWritableSection = 0x80000000;  // IMAGE_SCN_MEM_WRITE
constexpr size_t kSectionHeaderBytes = 40;

// "140000000-140001000 r--p ...": a mapping's first line, its start and end.
bool MappingLine(const char* line, uint64_t* start, uint64_t* end) {
  char* after = nullptr;
  *start = std::strtoull(line, &after, 16);
  if (after == line || *after != '-') return false;
  const char* second = after + 1;
  *end = std::strtoull(second, &after, 16);
  return after != second && *after == ' ';
}

}  // namespace

ImageLayout ImageLayoutOf(const std::string& file) {
  ImageLayout image;
  if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z') return image;
  const size_t pe = Field(file, 0x3C, 4);
  if (Field(file, pe, 4) != 0x4550) return image;  // "PE\0\0"
  const size_t sections = Field(file, pe + 6, 2);
  const size_t optional = pe + 24;
  const uint64_t magic = Field(file, optional, 2);
  if (magic == 0x10B)
    image.base = Field(file, optional + 28, 4);
  else if (magic == 0x20B)
    image.base = Field(file, optional + 24, 8);
  else
    return image;
  image.size = Field(file, optional + 56, 4);
  const size_t table = optional + Field(file, pe + 20, 2);
  if (table + sections * kSectionHeaderBytes > file.size()) return image;
  uint64_t writableBytes = 0;
  for (size_t i = 0; i < sections; ++i) {
    const size_t header = table + i * kSectionHeaderBytes;
    if (!(Field(file, header + 36, 4) & kWritableSection)) continue;
    const uint64_t virtualSize = Field(file, header + 8, 4);
    const uint64_t start = Field(file, header + 12, 4);
    // A section without a virtual size spans its raw data.
    const uint64_t end = start + (virtualSize ? virtualSize : Field(file, header + 16, 4));
    writableBytes += (end + kPage - 1) / kPage * kPage - start / kPage * kPage;
  }
  image.writableKb = static_cast<double>(writableBytes) / 1024;
  image.valid = image.size > 0;
  return image;
}

double PrivateAsWindowsKb(const std::string& smaps, const ImageLayout& image) {
  if (!image.valid) return -1;
  double outside = 0;
  bool inImage = false;
  bool baseMapped = false;
  for (size_t at = 0; at < smaps.size();) {
    size_t end = smaps.find('\n', at);
    if (end == std::string::npos) end = smaps.size();
    const std::string line = smaps.substr(at, end - at);
    at = end + 1;
    uint64_t start = 0, stop = 0;
    if (MappingLine(line.c_str(), &start, &stop)) {
      inImage = start >= image.base && start < image.base + image.size;
      baseMapped = baseMapped || start == image.base;
    } else if (!inImage && line.rfind("Anonymous:", 0) == 0) {
      outside += std::strtod(line.c_str() + std::strlen("Anonymous:"), nullptr);
    }
  }
  return baseMapped ? outside + image.writableKb : -1;
}

std::vector<int> CoresOfList(const std::string& list) {
  std::vector<int> cores;
  const char* at = list.c_str();
  while (std::isdigit(static_cast<unsigned char>(*at))) {
    char* end = nullptr;
    const long first = std::strtol(at, &end, 10);
    long last = first;
    if (*end == '-') last = std::strtol(end + 1, &end, 10);
    for (long core = first; core <= last; ++core) cores.push_back(static_cast<int>(core));
    at = *end == ',' ? end + 1 : end;
  }
  return cores;
}

bool RunsProgram(std::string cmdline, const std::string& program) {
  if (!cmdline.empty() && cmdline[0] == '"') cmdline.erase(0, 1);
  if (cmdline.size() < program.size()) return false;
  for (size_t i = 0; i < program.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(cmdline[i])) != std::tolower(static_cast<unsigned char>(program[i])))
      return false;
  const char next = cmdline.size() == program.size() ? '\0' : cmdline[program.size()];
  return next == '\0' || next == ' ' || next == '"';
}

ProcessUsage::ProcessUsage(const std::string& program, HANDLE process)
    : process_(process), image_(ImageLayoutOf(ReadWhole(program))) {
  // Newest first: a program just started has one of the highest process ids, so it is
  // found without reading the command line of every other process on a busy machine,
  // and an older run of the same file still ending is not taken for it.
  std::vector<unsigned long> ids;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((std::string(kProc) + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (std::isdigit(static_cast<unsigned char>(found.cFileName[0])))
      ids.push_back(std::strtoul(found.cFileName, nullptr, 10));
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(ids.begin(), ids.end(), std::greater<>());
  for (const unsigned long id : ids) {
    const std::string folder = std::string(kProc) + std::to_string(id) + "\\";
    if (RunsProgram(ReadWhole(folder + "cmdline"), program)) {
      procFolder_ = folder;
      return;
    }
  }
}

double ProcessUsage::CpuMs() const {
  if (procFolder_.empty()) return Read().cpuMs;
  // Time on a CPU, in nanoseconds, of every thread.
  WIN32_FIND_DATAA task;
  const HANDLE search = FindFirstFileA((procFolder_ + "task\\*").c_str(), &task);
  if (search == INVALID_HANDLE_VALUE) return -1;
  double ns = 0;
  do {
    if (std::isdigit(static_cast<unsigned char>(task.cFileName[0])))
      ns += std::strtod(ReadWhole(procFolder_ + "task\\" + task.cFileName + "\\schedstat").c_str(), nullptr);
  } while (FindNextFileA(search, &task));
  FindClose(search);
  return ns / 1e6;
}

Usage ProcessUsage::Read() const {
  Usage usage;
  if (!procFolder_.empty()) {
    usage.cpuMs = CpuMs();
    usage.peakWorkingSetKb = FieldKb(ReadWhole(procFolder_ + "status"), "VmHWM:");
    const std::string rollup = ReadWhole(procFolder_ + "smaps_rollup");
    // Anonymous pages (heaps, stacks, written copies of image pages) are what Windows
    // counts as private bytes. /proc's "Private_" also counts file pages that no other
    // process happens to map at the moment, which moves with whatever else runs.
    usage.privateKb = FieldKb(rollup, "Anonymous:");
    usage.privateAsWindowsKb = PrivateAsWindowsKb(ReadWhole(procFolder_ + "smaps"), image_);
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
    usage.privateAsWindowsKb = usage.privateKb;  // Windows' own count
  }
  return usage;
}

}  // namespace bench
