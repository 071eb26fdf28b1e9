#include "runtime/jpeg_picture.h"

#include <climits>
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h uses FILE without including it

#include <jerror.h>
#include <jpeglib.h>

namespace rt {
namespace {

// A side beyond this is refused before anything is allocated for it.
constexpr JDIMENSION kMaxSide = 16384;
constexpr int kBytesPerPixel = 4;

// libjpeg's fatal errors must not return; they jump back to Decode instead of exiting.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// Everything a jump must leave intact lives here, outside the frame that calls setjmp.
struct Decoder {
  jpeg_decompress_struct info;
  ErrorManager error;
  Picture picture;
};

[[noreturn]] void JumpBack(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings stay quiet, except running out of data: libjpeg would pad a truncated file
// with grey and call it a picture.
void OnMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) JumpBack(info);
}

// libjpeg calls this at the start of each picture.
void ResetErrors(j_common_ptr info) {
  info->err->num_warnings = 0;
  info->err->msg_code = 0;
}

// Only libjpeg's default handlers, replaced above, call these; set all the same so
// that no method is null.
void NoOutput(j_common_ptr) {}
void NoText(j_common_ptr, char* buffer) { buffer[0] = '\0'; }

// The error manager filled in here rather than by jpeg_std_error: its message table and
// its output to stderr, which a window program has not, bring the C library's printf
// with them (34 KB of the i686 exe).
jpeg_error_mgr* QuietErrors(jpeg_error_mgr& err) {
  err = {};
  err.error_exit = JumpBack;
  err.emit_message = OnMessage;
  err.output_message = NoOutput;
  err.format_message = NoText;
  err.reset_error_mgr = ResetErrors;
  return &err;
}

HBITMAP CreateTopDownDib(int width, int height, void** bits) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = -height;  // negative: first row at the top
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, bits, nullptr, 0);
}

bool Decode(Decoder& d, Bytes jpeg) {
  if (setjmp(d.error.jump)) return false;
  jpeg_create_decompress(&d.info);
  jpeg_mem_src(&d.info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return false;
  if (d.info.image_width > kMaxSide || d.info.image_height > kMaxSide) return false;

  // Grey and colour pictures both come out as BGRX, the layout of a 32-bit DIB;
  // colour spaces libjpeg cannot convert (CMYK) end in an error.
  d.info.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&d.info);
  if (d.info.output_components != kBytesPerPixel) return false;

  const int width = static_cast<int>(d.info.output_width);
  const int height = static_cast<int>(d.info.output_height);
  void* bits = nullptr;
  d.picture.bitmap = CreateTopDownDib(width, height, &bits);
  if (!d.picture.bitmap) return false;
  d.picture.width = width;
  d.picture.height = height;

  const size_t stride = static_cast<size_t>(width) * kBytesPerPixel;  // already 4-aligned
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW row = static_cast<JSAMPLE*>(bits) + stride * d.info.output_scanline;
    if (jpeg_read_scanlines(&d.info, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(&d.info);
  return true;
}

}  // namespace

Picture DecodeJpeg(Bytes jpeg) {
  if (jpeg.empty() || jpeg.size() > ULONG_MAX) return {};
  Decoder d{};
  d.info.err = QuietErrors(d.error.base);
  const bool ok = Decode(d, jpeg);
  jpeg_destroy_decompress(&d.info);
  if (ok) return std::move(d.picture);
  return {};  // a half-decoded bitmap goes with the decoder
}

}  // namespace rt
