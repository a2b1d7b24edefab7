// Screen snapshots as PNG files (libpng), and reading PNG files back.
#include "platform/png_image.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace {

// Closes the file when a File goes out of scope, so each early return in PngWrite closes it
// without an explicit fclose.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

}  // namespace

RgbImage FramebufferToRgb(const Framebuffer& fb) {
  RgbImage image;
  image.width = fb.width;
  image.height = fb.height;
  image.rgb.resize(static_cast<size_t>(fb.width) * fb.height * 3);
  uint8_t* out = image.rgb.data();
  // Each framebuffer byte is a palette index, and it becomes three bytes through DacTo8Bit; a 2 by
  // 1 framebuffer gives 6 bytes.
  for (uint8_t p : fb.pixels) {
    const PaletteEntry& e = fb.palette[p];
    *out++ = DacTo8Bit(e.red);
    *out++ = DacTo8Bit(e.green);
    *out++ = DacTo8Bit(e.blue);
  }
  return image;
}

bool PngWrite(const Framebuffer& fb, const std::string& path, std::string* error) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    *error = "cannot create " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    *error = "out of memory writing " + path;
    return false;
  }
  const RgbImage image = FramebufferToRgb(fb);
  // libpng reports a write error by jumping back here; the write struct is freed, and File's
  // deleter closes the file on return.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *error = "cannot write " + path;
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, fb.width, fb.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < fb.height; ++y)
    png_write_row(png, const_cast<png_bytep>(&image.rgb[static_cast<size_t>(y) * fb.width * 3]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing writes what is still buffered; a full disk may only show here.
  if (std::fclose(file.release()) != 0) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool PngRead(const std::string& path, RgbImage* image, std::string* error) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    *error = path + ": " + img.message;
    return false;
  }
  // Set after the header is read, so libpng converts any PNG to 3 bytes per pixel, and
  // PNG_IMAGE_SIZE below sizes the buffer for that format.
  img.format = PNG_FORMAT_RGB;
  image->width = static_cast<int>(img.width);
  image->height = static_cast<int>(img.height);
  image->rgb.assign(PNG_IMAGE_SIZE(img), 0);
  if (!png_image_finish_read(&img, nullptr, image->rgb.data(), 0, nullptr)) {
    *error = path + ": " + img.message;
    png_image_free(&img);
    return false;
  }
  return true;
}
