// JPEG through libjpeg-turbo. Its errors end in a longjmp, so each stage that can fail is a
// small function of its own with no object that needs a destructor.
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

#include "core/ImageDecoders.h"

namespace lumivane {
namespace {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf failed;
  char fault[JMSG_LENGTH_MAX] = "";
  char damage[JMSG_LENGTH_MAX] = "";
};

[[noreturn]] void StopDecoding(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  info->err->format_message(info, errors->fault);
  std::longjmp(errors->failed, 1);
}

// Level -1 is a warning: corrupt data the decoder went past. The first one is kept; trace
// messages (levels above 0) are not failures.
void NoteMessage(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  if (level < 0 && errors->damage[0] == '\0') info->err->format_message(info, errors->damage);
}

bool ReadHeader(jpeg_decompress_struct& info, JpegErrors& errors, const unsigned char* data, size_t size) {
  if (setjmp(errors.failed)) return false;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_calc_output_dimensions(&info);
  return true;
}

bool ReadRowsBottomFirst(jpeg_decompress_struct& info, JpegErrors& errors, DecodedImage& out) {
  if (setjmp(errors.failed)) return false;
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.row(out.height - 1 - static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

std::string DecodeJpeg(const unsigned char* data, size_t size, DecodedImage& out) {
  JpegErrors errors;
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = StopDecoding;
  errors.manager.emit_message = NoteMessage;
  jpeg_create_decompress(&info);
  std::string problem;
  if (!ReadHeader(info, errors, data, size)) {
    problem = errors.fault;
  } else {
    problem = out.allocate(info.output_width, info.output_height);
    if (problem.empty() && !ReadRowsBottomFirst(info, errors, out)) problem = errors.fault;
  }
  jpeg_destroy_decompress(&info);
  if (problem.empty()) out.damage = errors.damage;
  return problem;
}

}  // namespace lumivane
