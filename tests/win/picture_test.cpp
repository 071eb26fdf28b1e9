// The pictures compiled into the module, and what the decoder makes of good and bad JPEGs.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "form/main_window.h"
#include "form/resource.h"
#include "runtime/jpeg_picture.h"

namespace {

struct DecodedPicture {
  rt::Picture picture;
  explicit DecodedPicture(rt::Bytes jpeg) : picture(rt::DecodeJpeg(jpeg)) {}
};

struct Pixel {
  int r, g, b;
};

// Reads one pixel back through GetDIBits, as a drawing would see it, whatever the
// bitmap's own row order.
Pixel PixelAt(const rt::Picture& picture, int x, int y) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
  bmi.bmiHeader.biWidth = picture.width;
  bmi.bmiHeader.biHeight = -picture.height;  // ask for rows top-down
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  std::vector<unsigned char> bits(static_cast<size_t>(picture.width) * picture.height * 4);
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, picture.bitmap, 0, static_cast<UINT>(picture.height),
                             bits.data(), &bmi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != picture.height) {
    ADD_FAILURE() << "GetDIBits read " << rows << " rows";
    return {-1, -1, -1};
  }
  const unsigned char* p = bits.data() + (static_cast<size_t>(y) * picture.width + x) * 4;
  return {p[2], p[1], p[0]};
}

bool IsBlack(Pixel p) { return p.r < 64 && p.g < 64 && p.b < 64; }
bool IsWhite(Pixel p) { return p.r > 224 && p.g > 224 && p.b > 224; }
bool IsCyan(Pixel p) { return p.r < 96 && p.g > 150 && p.b > 150; }

std::vector<unsigned char> Copy(rt::Bytes bytes) { return {bytes.begin(), bytes.end()}; }

// --- the module's pictures ------------------------------------------------------------

struct PictureCase {
  const char* name;
  rt::Bytes (*bytes)();
  size_t size;
  int width;
  int height;
};

const PictureCase kPictures[] = {
    {"arrow", form::ArrowPicture, 11032, 67, 67},
    {"bare_crosshair", form::BareCrosshairPicture, 9060, 67, 67},
    {"banner", form::BannerPicture, 2206, 90, 22},
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class ModulePicture : public testing::TestWithParam<PictureCase> {};

TEST_P(ModulePicture, IsAWholeJpegFileOfItsSize) {
  const rt::Bytes bytes = GetParam().bytes();
  ASSERT_EQ(bytes.size(), GetParam().size);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);  // start of image
  EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
  EXPECT_EQ(bytes[bytes.size() - 1], 0xD9);  // end of image
}

TEST_P(ModulePicture, DecodesToItsSize) {
  DecodedPicture decoded(GetParam().bytes());
  ASSERT_NE(decoded.picture.bitmap, nullptr);
  EXPECT_EQ(decoded.picture.width, GetParam().width);
  EXPECT_EQ(decoded.picture.height, GetParam().height);
  BITMAP bm{};
  ASSERT_EQ(GetObject(decoded.picture.bitmap, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
  EXPECT_EQ(bm.bmWidth, GetParam().width);
  EXPECT_EQ(bm.bmHeight, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ModulePicture, testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

// --- what the pictures show -----------------------------------------------------------

enum class Look { Black, Cyan, White };

struct PixelCase {
  const char* name;
  rt::Bytes (*bytes)();
  int x, y;
  Look look;
};

constexpr int kCentre = 33;  // the lines cross here in the 67 x 67 pictures

const PixelCase kPixels[] = {
    {"arrow_centre", form::ArrowPicture, kCentre, kCentre, Look::Black},
    {"arrow_up_arm", form::ArrowPicture, kCentre, 20, Look::Black},
    {"arrow_left_arm", form::ArrowPicture, 20, kCentre, Look::Black},
    {"arrow_line_beyond_tip", form::ArrowPicture, kCentre, 2, Look::Cyan},
    {"arrow_corner", form::ArrowPicture, 4, 4, Look::White},
    {"crosshair_centre", form::BareCrosshairPicture, kCentre, kCentre, Look::Cyan},
    {"crosshair_up_arm", form::BareCrosshairPicture, kCentre, 20, Look::Cyan},
    {"crosshair_left_edge", form::BareCrosshairPicture, 0, kCentre, Look::Cyan},
    {"crosshair_beside_line", form::BareCrosshairPicture, kCentre + 3, 20, Look::White},
    {"crosshair_corner", form::BareCrosshairPicture, 4, 4, Look::White},
};

void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

class PicturePixel : public testing::TestWithParam<PixelCase> {};

TEST_P(PicturePixel, ShowsItsMotif) {
  const PixelCase& c = GetParam();
  DecodedPicture decoded(c.bytes());
  ASSERT_NE(decoded.picture.bitmap, nullptr);
  const Pixel p = PixelAt(decoded.picture, c.x, c.y);
  switch (c.look) {
    case Look::Black: EXPECT_TRUE(IsBlack(p)) << p.r << "," << p.g << "," << p.b; break;
    case Look::Cyan: EXPECT_TRUE(IsCyan(p)) << p.r << "," << p.g << "," << p.b; break;
    case Look::White: EXPECT_TRUE(IsWhite(p)) << p.r << "," << p.g << "," << p.b; break;
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PicturePixel, testing::ValuesIn(kPixels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BannerPicture, HasDarkTextOnALightGround) {
  DecodedPicture decoded(form::BannerPicture());
  ASSERT_NE(decoded.picture.bitmap, nullptr);
  int dark = 0, light = 0;
  for (int y = 0; y < decoded.picture.height; ++y) {
    for (int x = 24; x < decoded.picture.width - 4; ++x) {  // right of the people glyph
      const Pixel p = PixelAt(decoded.picture, x, y);
      const int sum = p.r + p.g + p.b;
      dark += sum < 3 * 110;
      light += sum > 3 * 200;
    }
  }
  EXPECT_GT(dark, 40);   // the four characters' strokes
  EXPECT_GT(light, 400);  // the button face around them
}

// --- bad data ---------------------------------------------------------------------------

std::vector<unsigned char> RandomBytes() {
  std::vector<unsigned char> bytes(4096);
  uint32_t state = 12345;
  for (auto& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<unsigned char>(state >> 16);
  }
  return bytes;
}

std::vector<unsigned char> TruncatedArrow(size_t keep) {
  auto bytes = Copy(form::ArrowPicture());
  bytes.resize(keep);
  return bytes;
}

// Where the compressed pixels begin: the start-of-scan marker.
size_t ArrowScanStart() {
  const auto bytes = Copy(form::ArrowPicture());
  for (size_t i = 2; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) return i;
  }
  ADD_FAILURE() << "no start of scan";
  return 0;
}

std::vector<unsigned char> PngHeader() {
  return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R',
          0, 0, 0, 67, 0, 0, 0, 67, 8, 2, 0, 0, 0, 0x4B, 0x6B, 0x3A, 0x0A};
}

struct BadCase {
  const char* name;
  std::vector<unsigned char> (*bytes)();
};

const BadCase kBad[] = {
    {"empty", [] { return std::vector<unsigned char>{}; }},
    {"start_marker_only", [] { return std::vector<unsigned char>{0xFF, 0xD8}; }},
    {"truncated_halfway", [] { return TruncatedArrow(form::ArrowPicture().size() / 2); }},
    {"truncated_in_comment", [] { return TruncatedArrow(120); }},
    {"truncated_before_scan", [] { return TruncatedArrow(ArrowScanStart()); }},
    {"truncated_halfway_through_scan",
     [] { return TruncatedArrow((ArrowScanStart() + form::ArrowPicture().size()) / 2); }},
    {"truncated_before_last_rows", [] { return TruncatedArrow(form::ArrowPicture().size() - 300); }},
    {"random_bytes", RandomBytes},
    {"png_header", PngHeader},
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadJpeg : public testing::TestWithParam<BadCase> {};

TEST_P(BadJpeg, GivesNullPicture) {
  const auto bytes = GetParam().bytes();
  const rt::Picture picture = rt::DecodeJpeg(bytes);
  EXPECT_EQ(picture.bitmap, nullptr);
  EXPECT_EQ(picture.width, 0);
  EXPECT_EQ(picture.height, 0);
}

INSTANTIATE_TEST_SUITE_P(Decoder, BadJpeg, testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

// --- warnings ---------------------------------------------------------------------------

// Stray bytes between markers make libjpeg warn and skip them; only running out of data
// is a warning that ends the decode.
std::vector<unsigned char> ArrowWithStrayBytesAt(size_t at) {
  auto bytes = Copy(form::ArrowPicture());
  const unsigned char stray[] = {0x00, 0x17, 0x2A};
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), std::begin(stray), std::end(stray));
  return bytes;
}

struct WarningCase {
  const char* name;
  std::vector<unsigned char> (*bytes)();
};

const WarningCase kWarnings[] = {
    {"stray_bytes_after_start_marker", [] { return ArrowWithStrayBytesAt(2); }},
    {"stray_bytes_before_scan", [] { return ArrowWithStrayBytesAt(ArrowScanStart()); }},
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class WarnedJpeg : public testing::TestWithParam<WarningCase> {};

TEST_P(WarnedJpeg, StillDecodesWhole) {
  DecodedPicture decoded(GetParam().bytes());
  ASSERT_NE(decoded.picture.bitmap, nullptr);
  EXPECT_EQ(decoded.picture.width, 67);
  EXPECT_EQ(decoded.picture.height, 67);
  EXPECT_TRUE(IsBlack(PixelAt(decoded.picture, kCentre, kCentre)));
  EXPECT_TRUE(IsWhite(PixelAt(decoded.picture, 4, 4)));
}

INSTANTIATE_TEST_SUITE_P(Decoder, WarnedJpeg, testing::ValuesIn(kWarnings),
                         [](const auto& info) { return std::string(info.param.name); });

// --- grey pictures ----------------------------------------------------------------------

// A small grey picture encoded with libjpeg itself, since the program's pictures are colour.
// Its grey level grows to the right and downward, so a flipped or mirrored picture shows.
constexpr int kGreyWidth = 48, kGreyHeight = 32;
int GreyLevel(int x, int y) { return 3 * x + 3 * y; }

std::vector<unsigned char> GreyJpeg(int width = kGreyWidth, int height = kGreyHeight) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(width));
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x) row[x] = static_cast<unsigned char>(GreyLevel(x, y));
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<unsigned char> bytes(out, out + size);
  std::free(out);
  return bytes;
}

TEST(Decoder, GreyPictureKeepsItsLevelsAndOrientation) {
  DecodedPicture decoded(GreyJpeg());
  ASSERT_NE(decoded.picture.bitmap, nullptr);
  EXPECT_EQ(decoded.picture.width, kGreyWidth);
  EXPECT_EQ(decoded.picture.height, kGreyHeight);
  const POINT points[] = {{0, 0}, {kGreyWidth - 1, 0}, {0, kGreyHeight - 1},
                          {kGreyWidth - 1, kGreyHeight - 1}, {20, 10}};
  for (POINT pt : points) {
    const Pixel p = PixelAt(decoded.picture, pt.x, pt.y);
    EXPECT_EQ(p.r, p.g) << pt.x << "," << pt.y;
    EXPECT_EQ(p.g, p.b) << pt.x << "," << pt.y;
    EXPECT_NEAR(p.r, GreyLevel(pt.x, pt.y), 6) << pt.x << "," << pt.y;
  }
}

TEST(Decoder, FailedDecodesReleaseTheirBitmaps) {
  // Cut in its last rows, a picture fails after its bitmap exists. Leaked, that many fill
  // the process's GDI handle table (Windows allows 10,000 by default; Wine fails between
  // 20,000 and 70,000) and the good picture after them cannot be made.
  constexpr int kAttempts = 70000;
  auto bytes = GreyJpeg(16, 16);
  bytes.resize(bytes.size() - 12);
  int failures = 0;
  for (int i = 0; i < kAttempts; ++i) failures += rt::DecodeJpeg(bytes).bitmap == nullptr;
  EXPECT_EQ(failures, kAttempts);
  DecodedPicture good(form::ArrowPicture());
  EXPECT_NE(good.picture.bitmap, nullptr);
}

TEST(Decoder, APictureDeletesItsBitmapWhenItGoesAndAMoveHandsItOn) {
  HBITMAP bitmap = nullptr;
  {
    rt::Picture first = rt::DecodeJpeg(form::BannerPicture());
    bitmap = first.bitmap;
    ASSERT_NE(bitmap, nullptr);
    rt::Picture second = std::move(first);
    EXPECT_EQ(first.bitmap, nullptr);
    EXPECT_EQ(second.bitmap, bitmap);
    EXPECT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP)) << "alive while owned";
    second = rt::DecodeJpeg(form::ArrowPicture());
    EXPECT_EQ(GetObjectType(bitmap), 0u) << "replaced, the old bitmap is deleted";
    bitmap = second.bitmap;
  }
  EXPECT_EQ(GetObjectType(bitmap), 0u) << "the picture's bitmap outlived it";
}

// --- pointer and icon -------------------------------------------------------------------

TEST(ArrowPointer, Is32By32WithAlphaAndItsHotSpot) {
  HCURSOR cursor = static_cast<HCURSOR>(LoadImage(GetModuleHandle(nullptr),
                                                  MAKEINTRESOURCE(IDC_ARROW_POINTER),
                                                  IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
  ASSERT_NE(cursor, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 16u);
  EXPECT_EQ(info.yHotspot, 15u);
  BITMAP colour{};
  ASSERT_NE(info.hbmColor, nullptr);
  GetObject(info.hbmColor, sizeof(colour), &colour);
  EXPECT_EQ(colour.bmWidth, 32);
  EXPECT_EQ(colour.bmHeight, 32);
  EXPECT_EQ(colour.bmBitsPixel, 32);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyCursor(cursor);
}

#pragma pack(push, 2)
struct GroupIconEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bits;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(AppIcon, Holds16By32By48In32Bits) {
  HMODULE module = GetModuleHandle(nullptr);
  HRSRC group = FindResource(module, MAKEINTRESOURCE(IDI_APP), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr);
  const auto* dir = static_cast<const WORD*>(LockResource(LoadResource(module, group)));
  ASSERT_NE(dir, nullptr);
  ASSERT_EQ(dir[1], 1);  // icons, not cursors
  ASSERT_EQ(dir[2], 3);
  const auto* entries = reinterpret_cast<const GroupIconEntry*>(dir + 3);
  const int sizes[] = {16, 32, 48};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(entries[i].width, sizes[i]);
    EXPECT_EQ(entries[i].height, sizes[i]);
    EXPECT_EQ(entries[i].bits, 32);
    HICON icon = static_cast<HICON>(
        LoadImage(module, MAKEINTRESOURCE(IDI_APP), IMAGE_ICON, sizes[i], sizes[i], 0));
    EXPECT_NE(icon, nullptr) << sizes[i];
    if (icon) DestroyIcon(icon);
  }
}

}  // namespace
