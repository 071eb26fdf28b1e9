// The programs that play the other side, run as their own processes: the recording
// target (recording_target.exe), whose window records the mouse messages it receives
// in named shared memory, and the hung target (hung_target.exe), which records them
// only once woken. Their records are read back from here.
#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/helpers/harness.h"
#include "tests/helpers/recording.h"

namespace harness {

// The record of a recording window in another process, through its shared memory.
class RecordView {
 public:
  explicit RecordView(const std::string& title);
  ~RecordView();
  RecordView(const RecordView&) = delete;
  RecordView& operator=(const RecordView&) = delete;

  bool Open() const { return record_ != nullptr; }
  // Everything recorded so far, oldest first (at most the ring's capacity).
  std::vector<recording::Entry> Entries() const;

 private:
  HANDLE mapping_ = nullptr;
  const recording::Record* record_ = nullptr;
};

class RecordingTarget {
 public:
  // How the target meets a scaled display: in physical pixels like the tests, or as a
  // program that is not DPI-aware (its window placed in its own pixels, and stretched
  // where the system stretches such windows).
  enum class Dpi { kAware, kUnaware };
  // Starts the program with a window titled `title` at `where` (screen coordinates)
  // and waits until its window and record exist; Started() tells whether that worked.
  RecordingTarget(const std::string& title, const RECT& where,
                  const std::string& program = BuiltRecordingTarget(), Dpi dpi = Dpi::kAware);
  ~RecordingTarget();
  RecordingTarget(const RecordingTarget&) = delete;
  RecordingTarget& operator=(const RecordingTarget&) = delete;

  bool Started() const { return window_ != nullptr && record_ && record_->Open(); }
  HWND Window() const { return window_; }
  std::vector<recording::Entry> Entries() const;

  // Closes the window and waits for the process; true when it exited with code 0.
  bool Close();
  // What the program printed to stdout; complete once Close() has returned.
  std::string Output() const;

 private:
  std::string outputPath_;
  std::unique_ptr<Process> process_;
  HWND window_ = nullptr;
  std::unique_ptr<RecordView> record_;
};

// hung_target.exe: a window of another process whose thread does not pump until woken.
class HungTarget {
 public:
  HungTarget(const std::string& title, const RECT& place, const std::string& program = BuiltHungTarget());
  ~HungTarget();
  HungTarget(const HungTarget&) = delete;
  HungTarget& operator=(const HungTarget&) = delete;

  bool Started() const { return window_ != nullptr && record_ && record_->Open() && wake_ != nullptr; }
  HWND Window() const { return window_; }
  void Wake();  // it drains its queue, then pumps as usual
  void Kill();  // ends the process; its window goes with it
  // The mouse messages dispatched since it woke, oldest first, with their post times.
  std::vector<recording::Entry> Entries() const;

 private:
  std::unique_ptr<Process> process_;
  HWND window_ = nullptr;
  HANDLE wake_ = nullptr;
  std::unique_ptr<RecordView> record_;
};

// A marker: a mouse message no program under test posts. Posted after the last message
// expected, it arrives after everything posted before it, so a test waits for the
// marker instead of for a settling time.
void PostMarker(HWND window);  // null: this thread's own queue
bool IsMarker(const recording::Entry& entry);
size_t Markers(const std::vector<recording::Entry>& entries);
// Left-button presses at the click point after the first marker and before the second.
int ClicksBetweenMarkers(const std::vector<recording::Entry>& entries);

// The post times of the left-button presses at the click point: one per background click.
std::vector<DWORD> ClickTimes(const std::vector<recording::Entry>& entries);

// The background clicks among `entries` when each arrived whole, a move, a press and a
// release at the click point in that order, and nothing else came there; nothing if not.
// Markers are passed over.
std::optional<size_t> WholeClicks(const std::vector<recording::Entry>& entries);

}  // namespace harness
