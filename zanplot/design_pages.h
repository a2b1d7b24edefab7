// The pictures of a design of many drawings: a drawing with sheets is the
// top of a design, and each instance (the top, then every sheet's child
// depth first) gets a page of its own, headed with its instance path and
// drawn with the references that instance gives its parts.  A PDF is one
// file of those pages, in which each sheet's box and instance name lead to
// the page of its instance; SVG and PNG are one file per instance, named
// from the output file's stem and the instance path (out.svg, out-ch1.svg,
// out-ch1-amp.svg).
#pragma once

#include <string>

#include "schematic/atomic_file.h"
#include "schematic/drawing.h"
#include "schematic/drawing_file.h"
#include "schematic/layers.h"
#include "schematic/library.h"
#include "zanplot/cairo_sink.h"
#include "zanplot/layout.h"

// Exit status when the design has errors: the pictures were written, but
// the sheets that could not be entered have no page and a damaged child is
// drawn as far as it could be read.
constexpr int kPlotDesignIncompleteExit = 2;

// Size of the instance path heading each page, in character cells.
constexpr int kPlotHeadingSize = 2;

struct DesignPlotSettings {
  PlotFormat format = PlotFormat::kSvg;
  PlotColourMode colours = PlotColourMode::kWhite;
  PlotPaper paper = PlotPaper::kNone;
  double scale = kPlotDefaultScale;
  int editor_back = 0;     // the editor's background colour number
  std::string output;      // -o; empty: standard output (a PDF only)
  std::string title;       // the PDF's title
};

// True when the drawing has a sheet: it is the top of a design.
bool DrawingHasSheets(const DrawGenericStruct* objects);

// The picture file of the instance at `path` ("/", "/ch1", "/ch1/amp")
// when the top's is `output`: the top's is `output` itself; any other's is
// `output` with "-" and the path's names joined by "-" put before its
// extension (the part of its last name from its last dot, if any).
std::string InstancePictureFile(const std::string& output, const std::string& path);

// The name a PDF destination of an instance page has: its path.
std::string InstanceDestination(const std::string& path);

// Loads the design whose top drawing was read from `opened` (`top_objects`
// and `top_layers`, read with `top_read`; `libraries` holds what the top
// loaded, and the children's libraries are added to it) and writes its
// pictures: the PDF (or the top's picture) through `top_output` when
// settings.output is set, else to standard output.  Each problem of the
// design goes to standard error.  Returns the exit status: 0, or
// kPlotDesignIncompleteExit when the design has errors; the fatal path
// ends the run for a design refused whole, a missing part, or a picture
// that cannot be written.
int PlotDesign(const DesignPlotSettings& settings, const std::string& opened, DrawGenericStruct* top_objects,
               const LayerTableStruct& top_layers, LibraryList& libraries, const DrawingReadResult& top_read,
               PlotFont& font, AtomicFile& top_output);
