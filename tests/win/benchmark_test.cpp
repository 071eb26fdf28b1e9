// The benchmark's own arithmetic: a wrong rate or burst count would misreport the
// program, and a wrong process match would report another program's CPU time.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "benchmark/bench.h"

namespace {

constexpr int kPeriodMs = 10;

// A target's record: a move, press and release per click, posted at `times`.
std::vector<recording::Entry> Clicks(const std::vector<uint32_t>& times) {
  std::vector<recording::Entry> entries;
  for (const uint32_t t : times) {
    entries.push_back({WM_MOUSEMOVE, MK_RBUTTON, 0x018E0069, t});
    entries.push_back({WM_LBUTTONDOWN, MK_LBUTTON, 0x018E0069, t});
    entries.push_back({WM_LBUTTONUP, 0, 0x018E0069, t});
  }
  return entries;
}

std::vector<uint32_t> Steady(uint32_t start, int count, uint32_t period) {
  std::vector<uint32_t> times;
  for (int i = 0; i < count; ++i) times.push_back(start + static_cast<uint32_t>(i) * period);
  return times;
}

struct RhythmCase {
  const char* name;
  std::vector<uint32_t> times;
  int count;
  double intervalMs;
  double closestMs;
  int bursts;
  int catchUps;
};

TEST(BenchmarkRhythm, RatesBurstsAndCatchUpsFromPostTimes) {
  const RhythmCase cases[] = {
      {"steady", Steady(1000, 501, 10), 501, 10, 10, 0, 0},
      // 7 ms late, then back on schedule: the rate holds, the close pair is a catch-up.
      {"late then on time", {0, 10, 20, 37, 40, 50}, 6, 10, 3, 1, 1},
      // An extra tick between two on time: a burst that makes up for nothing.
      {"extra tick", {0, 10, 12, 20, 30}, 5, 30 / 4.0, 2, 1, 0},
      // GetTickCount wraps after 49.7 days; gaps across it are still 10 ms.
      {"across the wrap", {0xFFFFFFEC, 0xFFFFFFF6, 0, 10}, 4, 10, 10, 0, 0},
      {"one press", {5}, 1, 0, 0, 0, 0},
  };
  for (const RhythmCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bench::Presses p = bench::PressesSince(Clicks(c.times), 0, kPeriodMs);
    EXPECT_EQ(p.count, c.count);
    EXPECT_NEAR(p.intervalMs, c.intervalMs, 1e-9);
    EXPECT_EQ(p.closestMs, c.closestMs);
    EXPECT_EQ(p.bursts, c.bursts);
    EXPECT_EQ(p.catchUps, c.catchUps);
  }
}

TEST(BenchmarkRhythm, CountsOnlyPressesFromTheGivenEntry) {
  // Three clicks before the window opens: a burst among them must not count.
  std::vector<recording::Entry> entries = Clicks({0, 1, 2});
  const size_t from = entries.size();
  const std::vector<recording::Entry> window = Clicks(Steady(100, 11, 10));
  entries.insert(entries.end(), window.begin(), window.end());
  const bench::Presses p = bench::PressesSince(entries, from, kPeriodMs);
  EXPECT_EQ(p.count, 11);
  EXPECT_EQ(p.bursts, 0);
  EXPECT_NEAR(p.intervalMs, 10, 1e-9);
}

// Windows added up: presses, bursts and catch-ups summed, the closest pair of any window
// kept, and a window with no pair of presses leaves the closest alone.
TEST(BenchmarkRhythm, WindowsAddUp) {
  bench::Presses total;
  bench::Add(total, bench::PressesSince(Clicks({0, 10, 20, 37, 40, 50}), 0, kPeriodMs));
  bench::Add(total, bench::PressesSince(Clicks({5}), 0, kPeriodMs));
  bench::Add(total, bench::PressesSince(Clicks({0, 10, 12, 20, 30}), 0, kPeriodMs));
  bench::Add(total, bench::PressesSince(Clicks(Steady(0, 11, 10)), 0, kPeriodMs));
  EXPECT_EQ(total.count, 6 + 1 + 5 + 11);
  EXPECT_EQ(total.bursts, 2);
  EXPECT_EQ(total.catchUps, 1);
  EXPECT_EQ(total.closestMs, 2);
}

TEST(BenchmarkProcess, MatchesTheCommandLineOfTheProgramOnly) {
  const std::string program = "Z:\\work\\build\\win64\\app\\tremblix.exe";
  const struct {
    std::string cmdline;
    bool runs;
  } cases[] = {
      {program + std::string(1, '\0'), true},
      {"\"" + program + "\"" + std::string(1, '\0'), true},
      {"z:\\WORK\\build\\win64\\APP\\tremblix.exe", true},
      {program + " 123 10", true},
      {program + ".bak", false},
      {"Z:\\work\\build-other\\win64\\app\\tremblix.exe", false},
      {"Z:\\work\\build\\win64\\app\\tremblix", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmdline);
    EXPECT_EQ(bench::RunsProgram(c.cmdline, program), c.runs);
  }
}

TEST(BenchmarkMedian, OddEvenAndEmpty) {
  EXPECT_EQ(bench::Median({5, 1, 3}), 3);
  EXPECT_EQ(bench::Median({4, 1, 3, 2}), 2.5);
  EXPECT_EQ(bench::Median({}), 0);
}

// Start-up is judged launch by launch: the program's launch against the floor's launch
// of the same round, never against one of another round.
TEST(BenchmarkStartUp, RatiosOfLaunchesTakenInPairs) {
  const struct {
    const char* name;
    std::vector<double> program;
    std::vector<double> floor;
    double median;
    double least;
    double most;
    int pairs;
  } cases[] = {
      {"odd count", {110, 300, 200}, {100, 200, 200}, 1.1, 1.0, 1.5, 3},
      {"even count", {120, 100, 150, 90}, {100, 100, 100, 100}, 1.1, 0.9, 1.5, 4},
      // Sorting each list on its own would pair 100 with 100 and 300 with 300.
      {"paired by round, not by rank", {100, 300}, {300, 100}, (1.0 / 3 + 3) / 2, 1.0 / 3, 3, 2},
      {"a program launch not measured", {-1, 200, 220}, {100, 200, 200}, 1.05, 1.0, 1.1, 2},
      {"a floor launch not measured", {100, 200, 220}, {100, 0, 200}, 1.05, 1.0, 1.1, 2},
      {"a round the floor did not reach", {100, 200, 220}, {100, 200}, 1.0, 1.0, 1.0, 2},
      {"nothing measured", {-1, -1}, {100, 100}, 0, 0, 0, 0},
      {"no rounds", {}, {}, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bench::PairedRatios r = bench::RatiosOfPairs(c.program, c.floor);
    EXPECT_NEAR(r.median, c.median, 1e-9);
    EXPECT_NEAR(r.least, c.least, 1e-9);
    EXPECT_NEAR(r.most, c.most, 1e-9);
    EXPECT_EQ(r.pairs, c.pairs);
  }
}

TEST(BenchmarkRatioLines, ReadAsTheTableDoes) {
  const struct {
    const char* measure;
    bench::PairedRatios ratios;
    const char* line;
  } cases[] = {
      {"start-up", {1.0449, 0.971, 1.126, 9, 1.0612},
       "start-up median ratio vs required floor: 1.045 (min 0.97, max 1.13, 9 pairs; 90 % upper bound 1.061)"},
      {"clicking CPU", {1.016, 0.894, 1.105, 12, 1.03},
       "clicking CPU median ratio vs required floor: 1.016 (min 0.89, max 1.10, 12 pairs; 90 % upper bound 1.030)"},
      {"private memory", {1.1, 1.1, 1.1, 1, 1.1},
       "private memory median ratio vs required floor: 1.100 (min 1.10, max 1.10, 1 pairs; 90 % upper bound 1.100)"},
      {"start-up", {},
       "start-up median ratio vs required floor: 0.000 (min 0.00, max 0.00, 0 pairs; 90 % upper bound 0.000)"},
  };
  for (const auto& c : cases) EXPECT_EQ(bench::RatioLine(c.measure, c.ratios), c.line);
  EXPECT_EQ(bench::SelfCheckLine("clicking CPU", {1.0041, 0.953, 1.064, 12, 1.0207}),
            "self-check clicking CPU: 1.004 (min 0.95, max 1.06, 12 pairs; 90 % upper bound 1.021)");
}

// The bound is the 90th percentile of the medians of resamples of the pairs. For an odd
// number n of pairs, a resample's median is at most the k-th least pair exactly when at
// least (n + 1) / 2 of its n draws are among the k least: a binomial tail with p = k / n,
// which puts each bound below far from the 90 % line, so the resampling's own noise
// cannot move it.
TEST(BenchmarkBootstrap, UpperBoundOfTheMedianOverThePairs) {
  const struct {
    const char* name;
    std::vector<double> ratios;
    double upper;
  } cases[] = {
      {"one pair", {1.07}, 1.07},
      {"all pairs alike", {1.03, 1.03, 1.03, 1.03, 1.03, 1.03, 1.03, 1.03, 1.03}, 1.03},
      // P(median <= 1.1) = 20/27 = 0.74: the bound is the greatest pair.
      {"three pairs", {1.5, 1.0, 1.1}, 1.5},
      // Nine evenly spread: P(median <= 7th least) = P(B(9, 7/9) >= 5) = 0.97, and
      // P(median <= 6th least) = P(B(9, 2/3) >= 5) = 0.86.
      {"nine spread evenly", {1.04, 0.96, 1.03, 0.97, 1.02, 0.98, 1.01, 0.99, 1.00}, 1.02},
      // One wild pair of nine takes five of nine draws to be the median: the bound ignores it.
      {"one outlier", {1.00, 1.00, 1.00, 1.00, 2.00, 1.00, 1.00, 1.00, 1.00}, 1.00},
      // Four pairs of nine well above the median of 1.02: P(median <= 1.02) =
      // P(B(9, 5/9) >= 5) = 0.64, so the bound is theirs, and the figure is missed where
      // the median alone would meet it.
      {"met by the median, not by the bound", {1.02, 1.02, 1.02, 1.02, 1.02, 1.09, 1.09, 1.09, 1.09}, 1.09},
      {"no pairs", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(bench::UpperBoundOfMedian(c.ratios), c.upper);
  }
  // The pairs in another order give the same bound: resampling draws pairs, not places.
  EXPECT_DOUBLE_EQ(bench::UpperBoundOfMedian({1.00, 1.01, 1.02, 1.03, 1.04, 0.96, 0.97, 0.98, 0.99}),
                   bench::UpperBoundOfMedian({1.04, 0.96, 1.03, 0.97, 1.02, 0.98, 1.01, 0.99, 1.00}));
}

TEST(BenchmarkBootstrap, RatiosOfPairsCarryTheirBound) {
  const bench::PairedRatios r = bench::RatiosOfPairs({100, 220, 300, -1}, {200, 200, 200, 200});
  EXPECT_EQ(r.pairs, 3);
  EXPECT_NEAR(r.median, 1.1, 1e-9);
  EXPECT_NEAR(r.upper, 1.5, 1e-9);  // as "three pairs" above: 0.5, 1.1 and 1.5
  EXPECT_EQ(bench::RatiosOfPairs({}, {}).upper, 0);
}

// The floor against its own copy, judged as the program is: a copy that reads more than
// 0.02 from 1.00, or whose bound would miss the program's goal, is not a measurement a
// figure can be judged by.
TEST(BenchmarkSelfCheck, HoldsWithinTwoHundredthsOfOne) {
  const struct {
    const char* name;
    bench::PairedRatios self;
    bool holds;
  } cases[] = {
      {"exactly 1", {1.0, 0.9, 1.1, 12, 1.02}, true},
      {"1.02, at the margin", {1.02, 0.9, 1.1, 12, 1.04}, true},
      {"0.98, at the margin below", {0.98, 0.9, 1.1, 12, 1.0}, true},
      {"1.0201 strays", {1.0201, 0.9, 1.1, 12, 1.04}, false},
      {"0.979 strays below", {0.979, 0.9, 1.1, 12, 1.0}, false},
      // A median near 1 whose pairs spread so wide that the copy itself would miss the goal.
      {"median fine, bound above the goal", {1.0, 0.8, 1.3, 12, 1.09}, false},
      {"median at the margin, bound just above", {1.02, 0.9, 1.2, 12, 1.0501}, false},
      {"median fine, bound at the goal", {1.01, 0.9, 1.2, 12, 1.05}, true},
      {"bound high, median strays too", {1.03, 0.9, 1.3, 12, 1.09}, false},
      {"nothing measured", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bench::SelfCheckHolds(c.self), c.holds);
  }
}

// A PE file's headers as the loader reads them: the DOS header's pointer, the signature,
// the file header, the optional header's magic, image base and size, and the section table.
struct Section {
  uint32_t virtualSize;
  uint32_t virtualAddress;
  uint32_t rawSize;
  uint32_t characteristics;
};
constexpr uint32_t kCode = 0x60000020;      // code, execute, read
constexpr uint32_t kReadOnly = 0x40000040;  // initialised data, read
constexpr uint32_t kWritable = 0xC0000040;  // initialised data, read, write
constexpr uint32_t kBss = 0xC0000080;       // uninitialised data, read, write

void Put(std::string& file, size_t at, uint64_t value, int bytes) {
  if (file.size() < at + bytes) file.resize(at + bytes, '\0');
  for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
}

std::string PeFile(bool plus, uint64_t base, uint32_t imageSize, const std::vector<Section>& sections) {
  constexpr size_t kPe = 0x80;
  const size_t optionalSize = plus ? 240 : 224;
  std::string file = "MZ";
  Put(file, 0x3C, kPe, 4);
  Put(file, kPe, 0x4550, 4);
  Put(file, kPe + 6, sections.size(), 2);
  Put(file, kPe + 20, optionalSize, 2);
  const size_t optional = kPe + 24;
  Put(file, optional, plus ? 0x20B : 0x10B, 2);
  if (plus)
    Put(file, optional + 24, base, 8);
  else
    Put(file, optional + 28, base, 4);
  Put(file, optional + 32, 0x1000, 4);  // section alignment
  Put(file, optional + 56, imageSize, 4);
  size_t header = optional + optionalSize;
  for (const Section& s : sections) {
    Put(file, header + 8, s.virtualSize, 4);
    Put(file, header + 12, s.virtualAddress, 4);
    Put(file, header + 16, s.rawSize, 4);
    Put(file, header + 36, s.characteristics, 4);
    header += 40;
  }
  return file;
}

// Windows charges the writable sections' pages as private and maps the rest from the
// file: only writable sections count, each rounded out to whole pages.
TEST(BenchmarkPrivateMemory, WritablePagesOfTheImageFromItsSectionTable) {
  const std::vector<Section> mingwLike = {
      {0x2345, 0x1000, 0x2400, kCode},
      {0x0010, 0x4000, 0x0200, kWritable},  // .data: 16 bytes take a page
      {0x0800, 0x5000, 0x0800, kReadOnly},
      {0x2001, 0x6000, 0x0000, kBss},  // .bss: one byte past two pages takes three
      {0x1000, 0x9000, 0x1000, kWritable},  // .idata: exactly one page
  };
  const struct {
    const char* name;
    std::string file;
    bool valid;
    uint64_t base;
    uint64_t size;
    double writableKb;
  } cases[] = {
      {"PE32", PeFile(false, 0x400000, 0xA000, mingwLike), true, 0x400000, 0xA000, 4 + 12 + 4},
      {"PE32+ with a 64-bit base", PeFile(true, 0x140000000, 0xA000, mingwLike), true, 0x140000000, 0xA000,
       4 + 12 + 4},
      {"no writable section", PeFile(false, 0x400000, 0x3000, {{0x100, 0x1000, 0x200, kCode}}), true, 0x400000,
       0x3000, 0},
      // Sections are page-aligned in a loaded image; one that is not spans both pages.
      {"section across a page boundary", PeFile(false, 0x400000, 0x5000, {{0x1000, 0x1800, 0x1000, kWritable}}),
       true, 0x400000, 0x5000, 8},
      {"no virtual size: its raw data", PeFile(false, 0x400000, 0x3000, {{0, 0x1000, 0x1200, kWritable}}), true,
       0x400000, 0x3000, 8},
      {"not an MZ file", "XY" + PeFile(false, 0x400000, 0xA000, mingwLike).substr(2), false, 0, 0, 0},
      {"truncated section table", PeFile(false, 0x400000, 0xA000, mingwLike).substr(0, 0x80 + 24 + 224 + 100),
       false, 0, 0, 0},
      {"empty", "", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bench::ImageLayout image = bench::ImageLayoutOf(c.file);
    EXPECT_EQ(image.valid, c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(image.base, c.base);
    EXPECT_EQ(image.size, c.size);
    EXPECT_EQ(image.writableKb, c.writableKb);
  }
  std::string noSignature = PeFile(false, 0x400000, 0xA000, mingwLike);
  noSignature[0x80] = 'X';
  EXPECT_FALSE(bench::ImageLayoutOf(noSignature).valid);
  std::string unknownMagic = PeFile(false, 0x400000, 0xA000, mingwLike);
  Put(unknownMagic, 0x80 + 24, 0x107, 2);
  EXPECT_FALSE(bench::ImageLayoutOf(unknownMagic).valid);
}

// What smaps shows of an exe that Wine read into anonymous memory, between mappings that
// count as they always did: the image's own anonymous pages give way to its writable pages.
constexpr char kSmaps[] =
    "00010000-00020000 rw-p 00000000 00:00 0 \n"
    "Size:                 64 kB\n"
    "Anonymous:             8 kB\n"
    "AnonHugePages:      2048 kB\n"
    "003f0000-00400000 rw-p 00000000 00:00 0 \n"
    "Anonymous:            32 kB\n"
    "00400000-00401000 r--p 00000000 00:00 0 \n"
    "Anonymous:             4 kB\n"
    "00401000-00420000 r-xp 00000000 00:00 0 \n"
    "Anonymous:           124 kB\n"
    "00420000-00423000 rw-p 00000000 00:00 0 \n"
    "Anonymous:            12 kB\n"
    "00430000-00440000 rw-p 00000000 00:00 0 \n"
    "Anonymous:            16 kB\n"
    "7f0000000000-7f0000001000 r--p 00000000 08:01 1234                       /usr/lib/wine/ntdll.so\n"
    "Anonymous:             0 kB\n"
    "7f0000001000-7f0000003000 rw-p 00001000 08:01 1234                       /usr/lib/wine/ntdll.so\n"
    "Anonymous:             8 kB\n"
    "VmFlags: rd wr mr mw me ac sd\n";

TEST(BenchmarkPrivateMemory, AnonymousPagesOutsideTheImageAndItsWritablePages) {
  auto image = [](uint64_t base, uint64_t size, double writableKb) {
    bench::ImageLayout layout;
    layout.valid = true;
    layout.base = base;
    layout.size = size;
    layout.writableKb = writableKb;
    return layout;
  };
  const struct {
    const char* name;
    bench::ImageLayout image;
    double kb;
  } cases[] = {
      // Outside: 8 + 32 (ends at the base) + 16 (starts at its end) + 0 + 8; then 20 writable.
      {"image at 0x400000", image(0x400000, 0x30000, 20), 8 + 32 + 16 + 8 + 20},
      {"a smaller image leaves a mapping outside", image(0x400000, 0x20000, 20), 8 + 32 + 12 + 16 + 8 + 20},
      {"no writable section", image(0x400000, 0x30000, 0), 8 + 32 + 16 + 8},
      {"nothing mapped at the base", image(0x500000, 0x30000, 20), -1},
      {"a base inside a mapping, not at its start", image(0x400800, 0x30000, 20), -1},
      {"no layout", bench::ImageLayout{}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bench::PrivateAsWindowsKb(kSmaps, c.image), c.kb);
  }
}

// Each figure is judged by its rounds' pair ratios against the required floor, never by
// the ratio of two medians, and an unmeasured round drops out of its pair only.
TEST(BenchmarkFigure, MediansAndPairRatiosAgainstTheFloor) {
  const bench::Figure f = bench::FigureOf({{105, 120, -1, 100}, {100, 100, 100, 110}});
  EXPECT_EQ(f.contender, 105);  // the median of the measured 100, 105, 120
  EXPECT_EQ(f.floor, 100);
  // Pairs 1.05, 1.20 and 100/110; round 3 is left out.
  EXPECT_EQ(f.ratios.pairs, 3);
  EXPECT_NEAR(f.ratios.median, 1.05, 1e-9);
  EXPECT_NEAR(f.ratios.least, 100.0 / 110, 1e-9);
  EXPECT_NEAR(f.ratios.most, 1.2, 1e-9);
  // A floor a round short pairs the rounds both have.
  const bench::Figure shortFloor = bench::FigureOf({{105, 120, 100, 100}, {70, 80, 90}});
  EXPECT_EQ(shortFloor.ratios.pairs, 3);
  EXPECT_EQ(shortFloor.floor, 80);
  EXPECT_EQ(bench::FigureOf({{105}, {}}).ratios.pairs, 0);
  // Pairs 2/3, 3 and 2/3: the median pair ratio is 2/3, where the ratio of the medians
  // (200 against 150) would be 4/3.
  const bench::Figure g = bench::FigureOf({{100, 300, 200}, {150, 100, 300}});
  EXPECT_NEAR(g.ratios.median, 2.0 / 3, 1e-9);
}

// Met by the bound: a median under the goal whose bound is over it is missed.
TEST(BenchmarkFigure, WithinGoalOnlyWhenMeasuredAndTheBoundAtMostTheGoal) {
  const struct {
    const char* name;
    bench::PairedRatios ratios;
    bool within;
  } cases[] = {
      {"bound below", {1.02, 0.9, 1.3, 12, 1.04}, true},
      {"bound exactly at the goal", {1.03, 1.0, 1.1, 12, 1.05}, true},
      {"median below, bound above", {1.02, 1.0, 1.1, 12, 1.0501}, false},
      {"median above", {1.06, 1.0, 1.1, 12, 1.08}, false},
      {"nothing measured", {0, 0, 0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bench::WithinGoal(c.ratios, 1.05), c.within);
  }
}

// The self-check is taken with the judged figure's own pairing: the copy's measure and the
// program's are each paired with the floor of the same round.
TEST(BenchmarkSelfCheck, PairsTheCopyWithTheFloorAsTheProgramIs) {
  bench::Rounds rounds;
  rounds.Add(105, 100, 99);
  rounds.Add(-1, 100, 102);  // the program's launch not measured: the copy's pair stays
  rounds.Add(220, 200, 200);
  const bench::Judged figures = rounds.Figures();
  EXPECT_EQ(figures.program.ratios.pairs, 2);
  EXPECT_NEAR(figures.program.ratios.median, (1.05 + 1.1) / 2, 1e-9);
  EXPECT_EQ(figures.self.ratios.pairs, 3);
  EXPECT_NEAR(figures.self.ratios.median, 1.0, 1e-9);
  EXPECT_NEAR(figures.self.ratios.least, 0.99, 1e-9);
  EXPECT_NEAR(figures.self.ratios.most, 1.02, 1e-9);
}

// Which program starts first in a round is part of what a pair measures: over every six
// rounds the program and the copy each start before the floor three times, and each of the
// three starts in every place twice.
TEST(BenchmarkSelfCheck, RoundOrdersTreatTheProgramAndTheCopyAlike) {
  for (const int first : {0, 6, 12}) {
    SCOPED_TRACE(first);
    int beforeFloor[bench::kContestants] = {};
    int inPlace[bench::kContestants][bench::kContestants] = {};
    for (int round = first; round < first + 6; ++round) {
      const int* order = bench::OrderOfRound(round);
      int placeOf[bench::kContestants] = {-1, -1, -1};
      for (int k = 0; k < bench::kContestants; ++k) {
        ASSERT_GE(order[k], 0);
        ASSERT_LT(order[k], bench::kContestants);
        ASSERT_EQ(placeOf[order[k]], -1);  // each program once a round
        placeOf[order[k]] = k;
        ++inPlace[order[k]][k];
      }
      for (const int p : {bench::kProgram, bench::kCopy}) beforeFloor[p] += placeOf[p] < placeOf[bench::kFloor];
    }
    EXPECT_EQ(beforeFloor[bench::kProgram], 3);
    EXPECT_EQ(beforeFloor[bench::kCopy], 3);
    for (int p = 0; p < bench::kContestants; ++p)
      for (int k = 0; k < bench::kContestants; ++k) EXPECT_EQ(inPlace[p][k], 2) << p << " in place " << k;
  }
}

// Even rounds: in every round each program restarts first, second and third alike over
// the clicking windows, and over every six rounds in each place alike before each
// period's rhythm window.
TEST(BenchmarkRounds, WindowsTurnTheRestartsEvenly) {
  using bench::kContestants;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    int place[kContestants][kContestants] = {};
    for (int turn = 0; turn < bench::kClickingWindows; ++turn) {
      int now[kContestants];
      bench::RestartOrder(bench::OrderOfRound(round), turn, now);
      for (int k = 0; k < kContestants; ++k) ++place[now[k]][k];
    }
    for (int p = 0; p < kContestants; ++p)
      for (int k = 0; k < kContestants; ++k) EXPECT_EQ(place[p][k], bench::kClickingWindows / kContestants);
  }
  for (size_t period = 0; period < std::size(bench::kRhythmPeriodsMs); ++period) {
    SCOPED_TRACE(bench::kRhythmPeriodsMs[period]);
    int place[kContestants][kContestants] = {};
    for (int round = 6; round < 12; ++round) {
      int now[kContestants];
      bench::RestartOrder(bench::OrderOfRound(round), bench::kClickingWindows + static_cast<int>(period), now);
      for (int k = 0; k < kContestants; ++k) ++place[now[k]][k];
    }
    for (int p = 0; p < kContestants; ++p)
      for (int k = 0; k < kContestants; ++k) EXPECT_EQ(place[p][k], 2) << p << " restarting in place " << k;
  }
}

// The cores a run may use, as /proc lists them: the side-by-side rounds give each program
// one of them.
TEST(BenchmarkRounds, CoresFromTheAllowedList) {
  const struct {
    const char* list;
    std::vector<int> cores;
  } cases[] = {
      {"10-13", {10, 11, 12, 13}},
      {"0,2-3,8", {0, 2, 3, 8}},
      {"5", {5}},
      {"0-1,4-5\n", {0, 1, 4, 5}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(bench::CoresOfList(c.list), c.cores) << c.list;
}

// The rhythm is judged against the required floor in the same windows: the time between
// presses by the bound of the windows' pairs, as every figure, and bursts counted only
// beyond the floor's own and a small margin, since Wine's timer catches up in both.
TEST(BenchmarkRhythm, HoldsAgainstTheFloorsOwnRhythm) {
  auto presses = [](int count, int bursts) {
    bench::Presses p;
    p.count = count;
    p.bursts = bursts;
    return p;
  };
  const bench::PairedRatios even{1.0, 1.0, 1.0, 12, 1.0};
  const struct {
    const char* name;
    bench::PairedRatios intervals;
    bench::Presses program;
    bench::Presses floor;
    bool holds;
  } cases[] = {
      {"same rate, no bursts", even, presses(501, 0), presses(501, 0), true},
      {"bursts the floor has too", even, presses(500, 9), presses(501, 9), true},
      {"fewer bursts than the floor", even, presses(501, 2), presses(501, 7), true},
      {"one burst more than the floor", even, presses(501, 8), presses(501, 7), true},
      // 500 presses: one spare burst and one per full hundred.
      {"six more at 500 presses", even, presses(501, 6), presses(501, 0), true},
      {"seven more at 500 presses", even, presses(501, 7), presses(501, 0), false},
      {"two more at 99 presses", even, presses(99, 2), presses(99, 0), false},
      {"two more at 100 presses", even, presses(100, 2), presses(100, 0), true},
      // A rate of 0.98 of the floor's is a time between presses of 1 / 0.98 of its.
      {"bound at 0.98 of the floor's rate", {1.01, 1.0, 1.03, 12, 1 / 0.98}, presses(491, 0), presses(501, 0), true},
      {"bound below 0.98 of its rate", {1.01, 1.0, 1.03, 12, 1.021}, presses(490, 0), presses(501, 0), false},
      {"the median fine, the bound slow", {1.0, 0.99, 1.1, 12, 1.03}, presses(501, 0), presses(501, 0), false},
      {"no window paired", {}, presses(501, 0), presses(0, 0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bench::RhythmHolds(c.intervals, c.program, c.floor), c.holds);
  }
}

// Post times as a busy machine gives them: every tick on schedule, but the ticks in
// `late` (by index) came `lateMs` late, the next one on time, so each late tick is
// followed by a burst that catches up.
std::vector<uint32_t> WithLateTicks(int count, uint32_t period, const std::vector<int>& late, uint32_t lateMs) {
  std::vector<uint32_t> times = Steady(1000, count, period);
  for (const int i : late) times[i] += lateMs;
  return times;
}

// Through the whole arithmetic, from the times a target recorded to the verdict, at the
// four periods measured.
TEST(BenchmarkRhythm, NoiseDoesNotFlipTheVerdictButBunchedClicksDo) {
  for (const uint32_t period : {10u, 20u, 50u, 100u}) {
    SCOPED_TRACE(period);
    const int count = static_cast<int>(5000 / period) + 1;  // one 5 s window
    // A noisy run: one tick late in the floor's clicks, two in the program's.
    const bench::Presses floor = bench::PressesSince(Clicks(WithLateTicks(count, period, {count / 3}, period - 2)),
                                                     0, static_cast<int>(period));
    const bench::Presses noisy = bench::PressesSince(
        Clicks(WithLateTicks(count, period, {count / 4, count / 2}, period - 2)), 0, static_cast<int>(period));
    ASSERT_EQ(floor.bursts, 1);
    ASSERT_EQ(noisy.bursts, 2);
    auto pairOf = [&](const bench::Presses& program) {
      return bench::RatiosOfPairs({program.intervalMs}, {floor.intervalMs});
    };
    EXPECT_TRUE(bench::RhythmHolds(pairOf(noisy), noisy, floor));
    // A program that holds back every fourth click and sends it with the next: every
    // click is delivered and the rate is the floor's, but a quarter of them come bunched.
    std::vector<int> everyFourth;
    for (int i = 1; i + 1 < count; i += 4) everyFourth.push_back(i);
    const bench::Presses bunched = bench::PressesSince(Clicks(WithLateTicks(count, period, everyFourth, period - 1)),
                                                       0, static_cast<int>(period));
    EXPECT_EQ(bunched.count, count);
    EXPECT_NEAR(bunched.intervalMs, floor.intervalMs, 1e-9);
    EXPECT_FALSE(bench::RhythmHolds(pairOf(bunched), bunched, floor));
  }
}

}  // namespace
