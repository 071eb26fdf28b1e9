// Which file names signal a launcher, and the signal itself as a launcher sees it:
// the built program, copied under a ".tmp" name, zeroes three bytes of its shared memory.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "app/launcher_signal.h"
#include "tests/helpers/harness.h"

namespace {

// A copy of the built program under another file name, in a fresh folder of its
// own; both go when the copy does.
class ProgramCopy {
 public:
  explicit ProgramCopy(const std::string& fileName) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    static int serial = 0;
    char folder[MAX_PATH];
    std::snprintf(folder, sizeof folder, "%slauncher-test-%lu-%d", temp, GetCurrentProcessId(), ++serial);
    if (!CreateDirectoryA(folder, nullptr)) return;
    folder_ = folder;
    path_ = folder_ + "\\" + fileName;
    made_ = CopyFileA(harness::BuiltProgram().c_str(), path_.c_str(), TRUE) != FALSE;
  }
  ~ProgramCopy() {
    if (made_) DeleteFileA(path_.c_str());
    if (!folder_.empty()) RemoveDirectoryA(folder_.c_str());
  }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  bool Made() const { return made_; }
  const std::string& Path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
  bool made_ = false;
};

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
// The listed byte name: the name launchers in the field publish, as its listed GBK bytes.
constexpr char kListedByteName[] =
    "\xA3\xD3\xA3\xF5\xA3\xF0\xA3\xE5\xA3\xF2\xA3\xAD\xA3\xC5\xA3\xC3";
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
  harness::Tremblix program(path);
  ASSERT_TRUE(program.Started()) << "no main window from " << path << "; " << program.Proc().State();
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

  RunUntilWindowShows(harness::BuiltProgram());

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

// A launcher's memory by name and encoding, and whether a run from a ".tmp" copy
// signals it. A Unicode name is the GBK name as a launcher on a Chinese system
// passes it to the wide function.
struct LauncherCase {
  const char* label;
  const char* name;  // GBK bytes
  bool unicode;
  bool signals;
};

void PrintTo(const LauncherCase& c, std::ostream* out) { *out << c.label; }

// The full-width name in GBK is the memory of every ProgramFileTest case above.
constexpr LauncherCase kLauncherCases[] = {
    {"full_width_name_in_unicode", kFullWidthName, true, true},
    {"listed_byte_name", kListedByteName, false, true},
    {"listed_byte_name_in_unicode", kListedByteName, true, true},
    {"plain_ascii_name", kPlainName, false, false},
};

std::wstring WideFromGbk(const char* gbk) {
  wchar_t wide[64] = {};
  MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk, -1, wide, 64);
  return wide;
}

class LauncherNameTest : public testing::TestWithParam<LauncherCase> {};

TEST_P(LauncherNameTest, RunFromATemporaryFileSignalsTheLauncherByItsName) {
  const LauncherCase& c = GetParam();
  if (c.unicode && GetACP() != 936)
    GTEST_SKIP() << "the name's GBK bytes mean other letters in code page " << GetACP();
  const std::wstring wide = WideFromGbk(c.name);
  ASSERT_TRUE(!c.unicode || !wide.empty()) << "not GBK";
  LauncherMemory memory = c.unicode ? LauncherMemory(wide.c_str(), kMemorySize, kFill)
                                    : LauncherMemory(c.name, kMemorySize, kFill);
  ASSERT_TRUE(memory.Made());
  ProgramCopy copy("launched.tmp");
  ASSERT_TRUE(copy.Made());

  RunUntilWindowShows(copy.Path());

  EXPECT_EQ(memory.Bytes(), c.signals ? Signalled() : Untouched());
}

INSTANTIATE_TEST_SUITE_P(Names, LauncherNameTest, testing::ValuesIn(kLauncherCases),
                         [](const testing::TestParamInfo<LauncherCase>& info) { return std::string(info.param.label); });

TEST(LauncherSignal, WithNoLauncherStartUpGoesOnQuietly) {
  ProgramCopy copy("launched.tmp");
  ASSERT_TRUE(copy.Made());
  harness::Tremblix program(copy.Path());

  ASSERT_TRUE(program.Started()) << "start-up did not reach the main window";
  // No message box or other window of its own beside the main window.
  EXPECT_EQ(harness::VisibleWindowsOf(program.Id()), std::vector<HWND>{program.MainWindow()});
  EXPECT_EQ(program.Close(), 0u);
}

}  // namespace
