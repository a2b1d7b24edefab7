// Fuzz target of the drawing file reader.  Besides surviving any input, a
// drawing read and written once (with its probe lines) must write back
// identically after being read again: the writer produces only what the
// reader takes back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "schematic/drawing_file.h"
#include "schematic/line_reader.h"

namespace {

std::string ReadAndWrite(const uint8_t* data, size_t size, DrawingReadStatus* status) {
  std::FILE* in = size > 0 ? ::fmemopen(const_cast<uint8_t*>(data), size, "r") : std::fopen("/dev/null", "r");
  if (in == nullptr) std::abort();
  DrawGenericStruct* objects = nullptr;
  LayerTableStruct layers = CreateLayerTable();
  std::string libraries;
  // As the editor reads: the probe lines ("W NAME") kept and written back.
  std::vector<std::string> probes;
  {
    LineReader lines(in);
    std::string_view header;
    if (!lines.Next(&header) || !IsDrawingHeader(header)) {
      *status = lines.too_long() ? DrawingReadStatus::kLineTooLong : DrawingReadStatus::kNotZandel;
    } else {
      *status = ReadDrawingBody(lines, &objects, &layers, [&](std::string_view l) { libraries = std::string(l); },
                                &probes)
                    .status;
    }
  }
  std::fclose(in);

  char* text = nullptr;
  size_t length = 0;
  std::FILE* out = ::open_memstream(&text, &length);
  if (out == nullptr) std::abort();
  if (!WriteDrawing(out, objects, layers, {"lib"}, probes)) std::abort();
  std::fclose(out);
  std::string written(text, length);
  std::free(text);
  FreeStructList(objects);
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view header = input.substr(0, input.find('\n'));
  // The current header is never taken for an older one.
  if (ParseDrawingVersion(header).older && header == kDrawingHeader) std::abort();
  DrawingReadStatus status;
  std::string first = ReadAndWrite(data, size, &status);
  if (status == DrawingReadStatus::kNotZandel) return 0;
  DrawingReadStatus again;
  std::string second =
      ReadAndWrite(reinterpret_cast<const uint8_t*>(first.data()), first.size(), &again);
  if (again != DrawingReadStatus::kOk || second != first) std::abort();
  return 0;
}
