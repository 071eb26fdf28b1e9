// Runs tests/helpers/recording_target.exe and reads what its window receives.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tests/helpers/recording.h"

namespace testing_support {

// A Unix path from CMake becomes a Z: path, as Wine maps the Unix root there.
std::string WindowsPath(const std::string& path);

class RecordingTarget {
 public:
  // Starts the program with a window titled `title` at `where` (screen coordinates)
  // and waits until its window and record exist; Started() tells whether that worked.
  RecordingTarget(const std::string& title, const RECT& where);
  ~RecordingTarget();
  RecordingTarget(const RecordingTarget&) = delete;
  RecordingTarget& operator=(const RecordingTarget&) = delete;

  bool Started() const { return window_ != nullptr && record_ != nullptr; }
  HWND Window() const { return window_; }

  // Everything recorded so far, oldest first (at most the ring's capacity).
  std::vector<recording::Entry> Entries() const;

  // Closes the window and waits for the process; true when it exited with code 0.
  bool Close();
  // What the program printed to stdout; complete once Close() has returned.
  std::string Output() const;

 private:
  PROCESS_INFORMATION process_{};
  std::string outputPath_;
  HWND window_ = nullptr;
  HANDLE mapping_ = nullptr;
  const recording::Record* record_ = nullptr;
};

}  // namespace testing_support
