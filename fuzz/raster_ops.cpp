// Drives the rasteriser with arbitrary primitives: every coordinate, size,
// pattern and clip rectangle comes from the input.  Nothing may write
// outside the framebuffer, crash or stall, whatever the numbers.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/raster.h"

namespace {

// Serves the input as a byte stream that never fails: once the bytes run out, every read gives
// zero, so an operation begun near the end still gets all of its arguments.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return pos_ < size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Little-endian: the bytes 01 02 03 04 give 0x04030201, and any bytes past the end count as
  // zero.
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{Byte()} << (8 * i);
    return static_cast<int32_t>(v);
  }
  // Small numbers most of the time, so that shapes often meet the screen.
  int32_t Coord() { return (Byte() & 1) ? Int() : static_cast<int8_t>(Byte()); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Caps each run at 64 primitives whatever the input length, so a long input cannot make one run
// slow.
constexpr int kMaxOperations = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  // The framebuffer is kept small, so coordinates from the input often fall partly or wholly
  // outside it and reach the clipping paths.
  Framebuffer fb(37, 23);
  for (int n = 0; n < kMaxOperations && in.More(); ++n) {
    // Braced initialisation reads its four coordinates left to right, so the clip takes the next
    // four values in input order.
    ClipRect clip{in.Coord(), in.Coord(), in.Coord(), in.Coord()};
    // The op is read for every primitive, even those that take none, so each entry starts with the
    // same clip, op and kind layout.
    const RasterOp op = static_cast<RasterOp>(in.Byte() % 5);
    switch (in.Byte() % 7) {
      case 0: {
        LinePen pen;
        pen.colour = in.Byte();
        // Only the low 16 bits of the four bytes read become the line pattern.
        pen.pattern = static_cast<uint16_t>(in.Int());
        pen.thickness = in.Coord();
        pen.op = op;
        RasterLine(fb, clip, in.Coord(), in.Coord(), in.Coord(), in.Coord(), pen);
        break;
      }
      case 1: {
        FillPen pen;
        pen.colour = in.Byte();
        // Each row of the fill pattern takes one byte.
        for (uint8_t& r : pen.pattern.rows) r = in.Byte();
        RasterBar(fb, clip, in.Coord(), in.Coord(), in.Coord(), in.Coord(), pen);
        break;
      }
      case 2:
        RasterEllipseArc(fb, clip, in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Byte(),
                         in.Coord());
        break;
      case 3: {
        // From 0 to 11 vertices, so polygons with no points or a single point are tried too; xy
        // holds one x,y pair per vertex.
        const int count = in.Byte() % 12;
        std::vector<int> xy(static_cast<size_t>(count) * 2);
        for (int& v : xy) v = in.Coord();
        FillPen pen;
        pen.colour = in.Byte();
        RasterFillPolygon(fb, clip, xy.data(), count, pen);
        break;
      }
      case 4: {
        std::string text(in.Byte() % 16, ' ');
        // Any byte value can be a character, NUL included.
        for (char& c : text) c = static_cast<char>(in.Byte());
        RasterText(fb, clip, in.Coord(), in.Coord(), text, in.Coord(), in.Byte() & 1, in.Byte(),
                   (in.Byte() & 1) ? &clip : nullptr);
        break;
      }
      case 5: {
        // Images small enough to hold; the rectangle may lie anywhere.
        const int left = in.Coord(), top = in.Coord();
        // The width is 0 to 39 pixels, capped at INT32_MAX: a left of 2147483640 plus 30 gives
        // 2147483647, not a wrapped negative.
        const int right = static_cast<int>(std::min<int64_t>(INT32_MAX, int64_t{left} + in.Byte() % 40));
        const int bottom = static_cast<int>(std::min<int64_t>(INT32_MAX, int64_t{top} + in.Byte() % 40));
        std::vector<uint8_t> image(RasterImageBytes(left, top, right, bottom));
        // When RasterImageBytes gives zero bytes for the rectangle, nothing is read or put.
        if (image.empty()) break;
        // The image is read from one rectangle and put back at an input-chosen point with the op,
        // so both copies may lie off screen.
        RasterGetImage(fb, left, top, right, bottom, image.data());
        RasterPutImage(fb, clip, in.Coord(), in.Coord(), image.data(), op);
        break;
      }
      case 6:
        RasterPixel(fb, clip, in.Coord(), in.Coord(), in.Byte(), op);
        break;
    }
  }
  return 0;
}
