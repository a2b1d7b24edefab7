/*
 * Turns a picture gathered in a CairoSink into SVG, PNG or PDF bytes and hands them to a PutPiece,
 * which writes to standard output or to an AtomicFile. WritePicture picks the writer by format.
 * PNG and PDF both go through PaintPicture, which fills the background and maps the sink's drawing
 * by the page's offset and scale. WritePiece records the first failed write in a
 * PicturePieceWriter, and each step checks that flag before Cairo's status: a failed write returns
 * false, while a Cairo fault ends the program through CheckCairo. A PdfPictureDocument makes its
 * surface on the first AddPage and writes the document only in Finish.
 */
#include "zanplot/picture_output.h"

#include <cairo-pdf.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "schematic/output_program.h"

namespace {

// After a write failed the rest is let go without a word to Cairo: the
// picture is abandoned anyway, and Cairo faults when it gives up a PDF
// with links whose stream reported an error.
cairo_status_t WritePiece(void* closure, const unsigned char* data, unsigned int length) {
  auto* writer = static_cast<PicturePieceWriter*>(closure);
  // Once ok is false, put is never called again for this stream, and Cairo is told of success
  // either way.
  writer->ok = writer->ok && (*writer->put)(std::string_view(reinterpret_cast<const char*>(data), length));
  return CAIRO_STATUS_SUCCESS;
}

bool WritePng(CairoSink& sink, const PlotPage& page, const PictureLook& look, const CairoSink::PutPiece& put) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.width, page.height);
  CheckCairo(cairo_surface_status(surface), "make the picture");
  cairo_t* cr = cairo_create(surface);
  // Raster painting for pixels; black on white also loses its edge shading here.
  PaintPicture(cr, sink, page, look, true);
  CheckCairo(cairo_status(cr), "draw the picture");
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  PicturePieceWriter writer{&put};
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, WritePiece, &writer);
  cairo_surface_destroy(surface);
  // The write failure is checked first because Cairo's status stays a success after it, so
  // returning false lets the caller report the write error.
  if (!writer.ok) return false;
  CheckCairo(status, "write the PNG picture");
  return true;
}

}  // namespace

void CheckCairo(cairo_status_t status, const char* what) {
  if (status == CAIRO_STATUS_SUCCESS) return;
  if (status == CAIRO_STATUS_NO_MEMORY) OutputFatal("Not enough memory, exit\n");
  OutputFatal(std::string("Failed to ") + what + ": " + cairo_status_to_string(status));
}

void PaintPicture(cairo_t* cr, CairoSink& sink, const PlotPage& page, const PictureLook& look, bool raster) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, look.back.red, look.back.green, look.back.blue);
  cairo_paint(cr);
  // Translating before scaling keeps the offset in page units rather than drawing units.
  cairo_translate(cr, page.offset_x, page.offset_y);
  cairo_scale(cr, page.scale, page.scale);
  // Black on white stays black and white on pixels: no shades at the edges.
  sink.Paint(cr, raster && look.colours == PlotColourMode::kMono, raster);
  cairo_restore(cr);
}

bool WritePicture(CairoSink& sink, const PlotPage& page, const PictureLook& look, const CairoSink::PutPiece& put) {
  switch (look.format) {
    case PlotFormat::kSvg:
      return sink.Svg(page, look.back, put);
    case PlotFormat::kPng:
      return WritePng(sink, page, look, put);
    case PlotFormat::kPdf:
      break;
  }
  // One page. If AddPage fails, Finish is skipped and the destructor still frees the context and
  // surface.
  PdfPictureDocument pdf(put, look);
  return pdf.AddPage(sink, page) && pdf.Finish();
}

PdfPictureDocument::PdfPictureDocument(const CairoSink::PutPiece& put, const PictureLook& look)
    : writer_{&put}, look_(look) {}

PdfPictureDocument::~PdfPictureDocument() {
  if (cr_ != nullptr) cairo_destroy(cr_);
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

bool PdfPictureDocument::AddPage(CairoSink& sink, const PlotPage& page, const std::function<void(cairo_t*)>& mark) {
  // The first page's size is given at creation; each later page resizes the surface before it is
  // painted.
  if (surface_ == nullptr) {
    surface_ = cairo_pdf_surface_create_for_stream(
WritePiece, &writer_, page.width, page.height);
    if (!writer_.ok) return false;
    CheckCairo(cairo_surface_status(surface_), "make the picture");
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, PlotTextUtf8(look_.title.c_str()).c_str());
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Zanplot");
    cr_ = cairo_create(surface_);
  } else {
    cairo_pdf_surface_set_size(surface_, page.width, page.height);
  }
  PaintPicture(cr_, sink, page, look_, false);
  if (!writer_.ok) return false;
  CheckCairo(cairo_status(cr_), "draw the picture");
  // PaintPicture has restored the context, so the mark draws in page coordinates over the picture,
  // before the page is emitted.
  if (mark) mark(cr_);
  cairo_show_page(cr_);
  if (!writer_.ok) return false;
  CheckCairo(cairo_status(cr_), "draw the picture");
  return true;
}

bool PdfPictureDocument::Finish() {
  if (cr_ != nullptr) cairo_destroy(cr_);
  cr_ = nullptr;
  // With no page added there is no surface and nothing is written, which still counts as success.
  if (surface_ == nullptr) return true;
  cairo_surface_finish(surface_);
  if (!writer_.ok) return false;
  CheckCairo(cairo_surface_status(surface_), "write the picture");
  return true;
}

bool PutStandardOutput(std::string_view piece) {
  // This succeeds only when every byte is accepted; the caller flushes afterwards and takes its
  // message from errno.
  return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
}

void DeliverPicture(AtomicFile* file, const std::string& name,
                    const std::function<bool(const CairoSink::PutPiece& put)>& produce) {
  if (file == nullptr) {
    // Standard output gets the pieces as they are made, so a failure partway leaves partial output
    // there.
    if (!produce(PutStandardOutput) || std::fflush(stdout) != 0)
      OutputFatal(std::string("Failed to write the picture: ") + std::strerror(errno));
    return;
  }
  std::string error;
  if (!file->CommitPieces(produce, &error)) OutputFatal("Failed to write " + name + ": " + error);
}
