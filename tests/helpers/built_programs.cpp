// Where the build put the programs the tests start. Only this file is compiled with their
// paths, which differ between checkouts, so the rest of the harness compiles the same in
// every checkout and the compiler cache shares it.
#include "tests/helpers/dpi.h"
#include "tests/helpers/harness.h"
#include "tests/helpers/screen.h"

namespace harness {

std::string BuiltProgram() { return WindowsPath(TREMBLIX_EXE); }
std::string BuiltRecordingTarget() { return WindowsPath(RECORDING_TARGET_EXE); }
std::string BuiltElevatedRecordingTarget() { return WindowsPath(ELEVATED_RECORDING_TARGET_EXE); }
std::string BuiltHungTarget() { return WindowsPath(HUNG_TARGET_EXE); }
std::string BuiltDpiProbe() { return WindowsPath(DPI_PROBE_EXE); }
std::string BuiltPixelReader() { return WindowsPath(PIXEL_READER_EXE); }

}  // namespace harness
