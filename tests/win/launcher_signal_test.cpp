// Which file names signal a launcher, and the signal itself as a launcher sees it:
// the built program, copied under a ".tmp" name, zeroes three bytes of its shared memory.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/launcher_signal.h"
#include "tests/win/program_under_test.h"

namespace {

using shell_test::Program;
using shell_test::ProgramCopy;

struct NameCase {
  const char* fileName;
  bool signals;
};

// Bytes outside printable ASCII as [NN], so every case reads in the test list.
void PrintTo(const NameCase& c, std::ostream* out) {
  *out << "name ";
  for (unsigned char byte : std::string(c.fileName)) {
    if (byte >= 0x20 && byte < 0x7F) {
      *out << byte;
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      *out << '[' << kHex[byte >> 4] << kHex[byte & 15] << ']';
    }
  }
  *out << (c.signals ? " signals" : " does not signal");
}

class FileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameTest, SignalsOnlyForTheTemporarySuffix) {
  EXPECT_EQ(app::RunsFromTemporaryFile(GetParam().fileName), GetParam().signals)
      << "file name \"" << GetParam().fileName << "\"";
}

constexpr NameCase kNameCases[] = {
    {"setup.tmp", true},
    {"SETUP.TMP", true},
    {"Setup.Tmp", true},
    {"a.tMp", true},
    {".tmp", true},  // exactly the suffix
    {".TMP", true},
    {"安装.tmp", true},  // double-byte name, ASCII suffix
    {"setup.tmp.exe", false},
    {"setup.tmpx", false},
    {"setuptmp", false},  // no dot
    {"setup_tmp", false},
    {"setup.tmp ", false},  // trailing space
    {"tmp", false},         // under four bytes
    {".tm", false},
    {"t", false},
    {"", false},
    // Last four bytes inside double-byte characters.
    {"安装程序", false},
    {"a.ｔｍｐ", false},      // full-width letters
    {"a\xA3\xAEtmp", false},  // full-width dot, then ASCII
    {"a\x81Tmp", false},      // a double-byte character whose trail byte is an ASCII capital
};

INSTANTIATE_TEST_SUITE_P(Names, FileNameTest, testing::ValuesIn(kNameCases));

// The launcher's side: a named shared memory filled with a known byte.
class LauncherMemory {
 public:
  LauncherMemory(const char* name, DWORD size, unsigned char fill)
      : LauncherMemory(
            CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name), size,
            fill) {}
  LauncherMemory(const wchar_t* name, DWORD size, unsigned char fill)
      : LauncherMemory(
            CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name), size,
            fill) {}
  ~LauncherMemory() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
    if (mapping_ != nullptr) CloseHandle(mapping_);
  }
  LauncherMemory(const LauncherMemory&) = delete;
  LauncherMemory& operator=(const LauncherMemory&) = delete;

  bool Made() const { return view_ != nullptr; }
  std::vector<unsigned char> Bytes() const { return {view_, view_ + size_}; }

 private:
  LauncherMemory(HANDLE mapping, DWORD size, unsigned char fill) : size_(size), mapping_(mapping) {
    if (mapping_ == nullptr) return;
    view_ = static_cast<unsigned char*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, size));
    if (view_ != nullptr) std::fill(view_, view_ + size, fill);
  }

  DWORD size_;
  HANDLE mapping_ = nullptr;
  unsigned char* view_ = nullptr;
};

// The full-width letters of "Rurur-ID" (Ｒｕｒｕｒ－ＩＤ) in GBK, written out byte by byte.
constexpr char kFullWidthName[] =
    "\xA3\xD2\xA3\xF5\xA3\xF2\xA3\xF5\xA3\xF2\xA3\xAD\xA3\xC9\xA3\xC4";
// The same name as a launcher would give it in Unicode.
constexpr wchar_t kFullWidthNameW[] = L"\xFF32\xFF55\xFF52\xFF55\xFF52\xFF0D\xFF29\xFF24";
// The name launchers publish: the full-width letters of "Super-EC" (Ｓｕｐｅｒ－ＥＣ).
constexpr char kPublishedName[] =
    "\xA3\xD3\xA3\xF5\xA3\xF0\xA3\xE5\xA3\xF2\xA3\xAD\xA3\xC5\xA3\xC3";
constexpr wchar_t kPublishedNameW[] = L"\xFF33\xFF55\xFF50\xFF45\xFF52\xFF0D\xFF25\xFF23";
constexpr char kPlainName[] = "Rurur-ID";
constexpr DWORD kMemorySize = 4096;
constexpr unsigned char kFill = 0x5A;
constexpr size_t kSignalBytes = 3;

std::vector<unsigned char> Untouched() { return std::vector<unsigned char>(kMemorySize, kFill); }

std::vector<unsigned char> Signalled() {
  std::vector<unsigned char> bytes = Untouched();
  std::fill_n(bytes.begin(), kSignalBytes, 0);
  return bytes;
}

// Runs the program from `path` until its window shows, then closes it.
void RunUntilWindowShows(const std::string& path) {
  Program program(path);
  ASSERT_TRUE(program.Started()) << path;
  ASSERT_NE(program.MainWindow(), nullptr) << "no main window from " << path;
  EXPECT_EQ(program.Close(), 0u);
}

struct RunCase {
  const char* fileName;
  bool signals;
};

void PrintTo(const RunCase& c, std::ostream* out) {
  *out << c.fileName << (c.signals ? " signals" : " does not signal");
}

class ProgramFileTest : public testing::TestWithParam<RunCase> {};

TEST_P(ProgramFileTest, ZeroesTheFirstThreeBytesOnlyFromATemporaryFile) {
  LauncherMemory memory(kFullWidthName, kMemorySize, kFill);
  ASSERT_TRUE(memory.Made());
  ProgramCopy copy(GetParam().fileName);
  ASSERT_TRUE(copy.Made()) << GetParam().fileName;

  RunUntilWindowShows(copy.Path());

  EXPECT_EQ(memory.Bytes(), GetParam().signals ? Signalled() : Untouched());
}

INSTANTIATE_TEST_SUITE_P(Copies, ProgramFileTest,
                         testing::Values(RunCase{"launched.tmp", true},
                                         RunCase{"LAUNCHED.TMP", true},
                                         RunCase{"launched.tmp.exe", false}),
                         [](const testing::TestParamInfo<RunCase>& info) {
                           std::string name = info.param.fileName;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

TEST(LauncherSignal, BuiltProgramLeavesTheMemoryAlone) {
  LauncherMemory memory(kFullWidthName, kMemorySize, kFill);
  ASSERT_TRUE(memory.Made());

  RunUntilWindowShows(shell_test::BuiltProgram());

  EXPECT_EQ(memory.Bytes(), Untouched());
}

TEST(LauncherSignal, PlainAsciiNameIsNeverOpened) {
  LauncherMemory fullWidth(kFullWidthName, kMemorySize, kFill);
  LauncherMemory plain(kPlainName, kMemorySize, kFill);
  ASSERT_TRUE(fullWidth.Made());
  ASSERT_TRUE(plain.Made());
  ProgramCopy copy("launched.tmp");
  ASSERT_TRUE(copy.Made());

  RunUntilWindowShows(copy.Path());

  EXPECT_EQ(fullWidth.Bytes(), Signalled());
  EXPECT_EQ(plain.Bytes(), Untouched());
}

TEST(LauncherSignal, LauncherNamingItsMemoryInUnicodeIsSignalledOnAChineseSystem) {
  if (GetACP() != 936)
    GTEST_SKIP() << "the name's GBK bytes mean other letters in code page " << GetACP();
  LauncherMemory memory(kFullWidthNameW, kMemorySize, kFill);
  ASSERT_TRUE(memory.Made());
  ProgramCopy copy("launched.tmp");
  ASSERT_TRUE(copy.Made());

  RunUntilWindowShows(copy.Path());

  EXPECT_EQ(memory.Bytes(), Signalled());
}

TEST(LauncherSignal, LauncherUsingThePublishedNameIsSignalled) {
  LauncherMemory memory(kPublishedName, kMemorySize, kFill);
  ASSERT_TRUE(memory.Made());
  ProgramCopy copy("launched.tmp");
  ASSERT_TRUE(copy.Made());

  RunUntilWindowShows(copy.Path());

  EXPECT_EQ(memory.Bytes(), Signalled());
}

TEST(LauncherSignal, LauncherUsingThePublishedNameInUnicodeIsSignalledOnAChineseSystem) {
  if (GetACP() != 936)
    GTEST_SKIP() << "the name's GBK bytes mean other letters in code page " << GetACP();
  LauncherMemory memory(kPublishedNameW, kMemorySize, kFill);
  ASSERT_TRUE(memory.Made());
  ProgramCopy copy("launched.tmp");
  ASSERT_TRUE(copy.Made());

  RunUntilWindowShows(copy.Path());

  EXPECT_EQ(memory.Bytes(), Signalled());
}

TEST(LauncherSignal, WithNoLauncherStartUpGoesOnQuietly) {
  ProgramCopy copy("launched.tmp");
  ASSERT_TRUE(copy.Made());
  Program program(copy.Path());
  ASSERT_TRUE(program.Started());

  const HWND mainWindow = program.MainWindow();
  ASSERT_NE(mainWindow, nullptr) << "start-up did not reach the main window";
  // No message box or other window of its own beside the main window.
  EXPECT_EQ(shell_test::VisibleWindowsOf(program.Id()), std::vector<HWND>{mainWindow});
  EXPECT_EQ(program.Close(), 0u);
}

}  // namespace
