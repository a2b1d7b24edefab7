// The steps from a gathered drawing (a CairoSink) to the bytes of its
// picture, taken alike by a single drawing's picture and by each page or
// picture of a design: the background, the drawing placed on its page, the
// PNG written from the pixels, the PDF's metadata.  The bytes are handed
// on piece by piece as Cairo makes them, never whole in memory.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include "schematic/atomic_file.h"
#include "zanplot/cairo_sink.h"
#include "zanplot/layout.h"

// How a picture is made, whatever drawing it shows.
struct PictureLook {
  PlotFormat format = PlotFormat::kSvg;
  PlotColourMode colours = PlotColourMode::kWhite;
  PlotRgb back;       // the background (PlotBackground)
  std::string title;  // a PDF's title: the drawing's name as given
};

// Cairo's writes handed on to a picture's destination as they come.
struct PicturePieceWriter {
  const CairoSink::PutPiece* put;
  bool ok = true;  // false once a write failed; nothing more is handed on
};

// Ends the run when Cairo reports a fault: out of memory as every output
// program reports it, anything else with Cairo's words ("Failed to WHAT:
// ...").
void CheckCairo(cairo_status_t status, const char* what);

// Paints the background over the whole of `cr`'s target, then the gathered
// drawing placed as `page` places it; `cr`'s matrix is as it was after.
// `raster`: `cr` paints pixels, and black on white then has no shades at
// the edges.  The sink is empty afterwards.
void PaintPicture(cairo_t* cr, CairoSink& sink, const PlotPage& page, const PictureLook& look, bool raster);

// The picture of one page in look.format, handed to `put` piece by piece
// as it is made; false when `put` failed (errno tells why).
bool WritePicture(CairoSink& sink, const PlotPage& page, const PictureLook& look, const CairoSink::PutPiece& put);

// A PDF document of one or more pages, each the size of its own picture,
// handed to `put` piece by piece as its pages are painted.
class PdfPictureDocument {
 public:
  PdfPictureDocument(const CairoSink::PutPiece& put, const PictureLook& look);
  ~PdfPictureDocument();
  PdfPictureDocument(const PdfPictureDocument&) = delete;
  PdfPictureDocument& operator=(const PdfPictureDocument&) = delete;

  // Paints the sink as the next page; `mark`, when given, then marks the
  // page (destinations, links) through the context, whose matrix maps page
  // points.  False when `put` failed.
  bool AddPage(CairoSink& sink, const PlotPage& page, const std::function<void(cairo_t*)>& mark = {});
  // Ends the document; false when `put` failed.
  bool Finish();

 private:
  PicturePieceWriter writer_;
  PictureLook look_;
  cairo_surface_t* surface_ = nullptr;  // made with the first page, at its size
  cairo_t* cr_ = nullptr;
};

// Standard output as a picture's destination: false when a write failed.
bool PutStandardOutput(std::string_view piece);

// Hands the picture that `produce` makes to `file` (written whole or not at
// all), or to standard output when `file` is null; a write that fails is
// fatal, naming `name` ("Failed to write NAME: ...") or, on standard
// output, the picture.
void DeliverPicture(AtomicFile* file, const std::string& name,
                    const std::function<bool(const CairoSink::PutPiece& put)>& produce);
