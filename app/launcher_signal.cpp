// A launcher that starts us from a ".tmp" copy waits for the first three bytes
// of its shared memory to turn to zero.
#include "app/launcher_signal.h"

#include <string>

#include "common/text.h"
#include "runtime/system_functions.h"

namespace app {
namespace {

constexpr char kTemporarySuffix[] = ".tmp";
constexpr std::size_t kSuffixBytes = sizeof kTemporarySuffix - 1;

// Launchers name their shared memory in full-width letters: the full-width form of
// this word, or the listed byte name, the GBK bytes that launchers in the field use.
// The two differ, so both are tried, the word's form first.
constexpr char kSharedMemoryWord[] = "Rurur-ID";
constexpr char kListedByteName[] = "\xA3\xD3\xA3\xF5\xA3\xF0\xA3\xE5\xA3\xF2\xA3\xAD\xA3\xC5\xA3\xC3";
constexpr DWORD kReadWrite = FILE_MAP_READ | FILE_MAP_WRITE;
constexpr unsigned char kStartedSignal[3] = {0, 0, 0};

}  // namespace

bool RunsFromTemporaryFile(std::string_view programFileName) {
  return common::LowerCase(common::RightPart(programFileName, kSuffixBytes)) == kTemporarySuffix;
}

void SignalLauncher(const std::string& programFileName) {
  if (!RunsFromTemporaryFile(programFileName)) return;

  // No launcher waiting, or a view that cannot be mapped: start-up simply goes on.
  HANDLE mapping = sys::OpenFileMappingA(kReadWrite, FALSE, common::FullWidth(kSharedMemoryWord).c_str());
  if (!mapping) mapping = sys::OpenFileMappingA(kReadWrite, FALSE, kListedByteName);
  if (!mapping) return;
  if (void* view = sys::MapViewOfFile(mapping, kReadWrite, 0, 0, 0)) {
    (sys::RtlMoveMemory)(view, kStartedSignal, sizeof kStartedSignal);
  }
  // The view stays mapped for the life of the process; only the handle goes.
  sys::CloseHandle(mapping);
}

}  // namespace app
