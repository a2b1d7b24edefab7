#include "zanplot/design_pages.h"

#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "schematic/design.h"
#include "schematic/output_program.h"
#include "schematic/part_binding.h"
#include "schematic/part_render.h"
#include "schematic/render.h"
#include "zanplot/picture_output.h"

namespace {

// The part names an instance gives its drawing's parts, put in place for
// as long as the instance is drawn and the drawing's own given back after:
// the drawing is shared by every instance of it.
class InstanceNames {
 public:
  InstanceNames(DrawGenericStruct* objects, const std::unordered_map<uint32_t, std::string>& references) {
    if (references.empty()) return;
    for (DrawGenericStruct* o = objects; o; o = o->next) {
      if (o->kind != kKindLibItem) continue;
      auto* item = static_cast<DrawLibItemStruct*>(o);
      std::string name = DesignPartName(references, *item);
      if (name == item->part_name) continue;
      std::swap(item->part_name, name);
      kept_.emplace_back(item, std::move(name));
    }
  }
  ~InstanceNames() {
    for (auto& [item, name] : kept_) std::swap(item->part_name, name);
  }
  InstanceNames(const InstanceNames&) = delete;
  InstanceNames& operator=(const InstanceNames&) = delete;

 private:
  std::vector<std::pair<DrawLibItemStruct*, std::string>> kept_;
};

// Flags each pin of a sheet whose child has no port of its name, as the
// editor does when it reads the child.
void MarkGonePorts(DesignStruct& design) {
  std::unordered_map<const DrawSheetStruct*, int> child_of;
  for (const DesignInstanceStruct& instance : design.instances)
    if (instance.sheet != nullptr) child_of.emplace(instance.sheet, instance.drawing);
  for (const auto& drawing : design.drawings) {
    for (DrawGenericStruct* o = drawing->objects; o; o = o->next) {
      if (o->kind != kKindSheet) continue;
      auto* sheet = static_cast<DrawSheetStruct*>(o);
      auto found = child_of.find(sheet);
      if (found == child_of.end()) continue;
      std::vector<std::string> ports;
      for (const DrawTextStruct* port : DrawingPorts(design.drawings[found->second]->objects))
        ports.push_back(port->text);
      for (DrawSheetPinStruct& pin : sheet->pins)
        pin.port_gone = std::find(ports.begin(), ports.end(), pin.name) == ports.end();
    }
  }
}

// Ends the run, before anything is written, when a part of any drawing of
// the design is in no library: the message every picture gives for it.
void RequireParts(const DesignStruct& design, const LibraryList& libraries) {
  for (const auto& drawing : design.drawings)
    for (const DrawGenericStruct* o = drawing->objects; o; o = o->next) {
      if (o->kind != kKindLibItem) continue;
      const auto& item = *static_cast<const DrawLibItemStruct*>(o);
      if (FindItemPart(libraries, item) == nullptr) OutputFatal(MissingPartMessage(item.chip_name));
    }
}

// Where a link to a sheet's instance lies, device units: the box and the
// instance name above it.
PlotExtent SheetLinkArea(const DrawSheetStruct& sheet) {
  const int x1 = DrawingSink::ToDeviceX(std::min(sheet.x1, sheet.x2));
  const int x2 = DrawingSink::ToDeviceX(std::max(sheet.x1, sheet.x2));
  const int y1 = DrawingSink::ToDeviceY(std::min(sheet.y1, sheet.y2));
  const int y2 = DrawingSink::ToDeviceY(std::max(sheet.y1, sheet.y2));
  const double half_name = CairoSink::kFontCell * static_cast<double>(PlotTextCells(sheet.instance.c_str())) / 2;
  const double centre = (x1 + x2) / 2.0;
  PlotExtent area;
  area.empty = false;
  area.x1 = std::min<double>(x1, centre - half_name);
  area.x2 = std::max<double>(x2, centre + half_name);
  // The name's cell, the gap below it and room for the glyphs that reach
  // beyond the cell.
  area.y1 = y1 - 2 * CairoSink::kFontCell;
  area.y2 = y2;
  return area;
}

// A word in a tag's attributes: quoted, its quotes and backslashes escaped.
std::string TagString(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

// Everything one page needs: the instance gathered and laid out.
struct DesignPage {
  DesignPage(const LayerTableStruct& layers, PlotColourMode mode, PlotFont& font) : sink(layers, mode, font) {}
  CairoSink sink;
  PlotPage page;
};

class DesignPlotter {
 public:
  DesignPlotter(const DesignPlotSettings& settings, DesignStruct& design, const LayerTableStruct& top_layers,
                const LibraryList& libraries, PlotFont& font)
      : settings_(settings),
        look_{settings.format, settings.colours, PlotBackground(settings.colours, settings.editor_back),
              settings.title},
        design_(design),
        top_layers_(top_layers),
        libraries_(libraries),
        font_(font) {}

  const LayerTableStruct& LayersOf(int drawing) const {
    return drawing == 0 ? top_layers_ : design_.drawings[drawing]->layers;
  }

  // The instance gathered with its references and its heading, laid out.
  void Gather(int index, DesignPage& out) {
    const DesignInstanceStruct& instance = design_.instances[index];
    DesignDrawingStruct& drawing = *design_.drawings[instance.drawing];
    const RenderContext context{out.sink, LayersOf(instance.drawing), libraries_,
                                [](const std::string& message) { OutputFatal(message); }};
    {
      const InstanceNames names(drawing.objects, InstanceReferences(design_, index));
      DrawStructList(context, drawing.objects);
    }
    // The heading above the top left corner of what is drawn, in drawing
    // units (four a device unit), six device units clear of it.
    const PlotExtent drawn = out.sink.Extent();
    const int left = drawn.empty ? 0 : static_cast<int>(std::floor(drawn.x1)) * 4;
    const int bottom = drawn.empty ? 0 : static_cast<int>(std::floor(drawn.y1)) * 4 - 24;
    const bool light = look_.back.red + look_.back.green + look_.back.blue > 1.5;
    out.sink.SetOverride(light ? PlotRgb{0, 0, 0} : PlotRgb{1, 1, 1});
    DrawStyledText(out.sink, left, bottom, instance.path + "  " + drawing.name, kTextHorizontal, kPlotHeadingSize,
                   kJustLeft, kJustBottom);
    out.sink.ClearOverride();
    out.page = PlotLayout(out.sink.Extent(), settings_.format, settings_.paper, settings_.scale);
    if (out.page.reduced)
      std::fprintf(stderr, "ZANDEL: Note: the picture of %s is drawn smaller than asked to fit in %d by %d.\n",
                   instance.path.c_str(), out.page.width, out.page.height);
  }

  // The page's destination, and a link to each sheet's instance page.
  void TagPage(cairo_t* cr, int index, const DesignPage& page) const {
    const DesignInstanceStruct& instance = design_.instances[index];
    const std::string dest = "name=" + TagString(InstanceDestination(instance.path)) + " x=0 y=0";
    cairo_tag_begin(cr, CAIRO_TAG_DEST, dest.c_str());
    cairo_tag_end(cr, CAIRO_TAG_DEST);
    for (int child : instance.children) {
      const DesignInstanceStruct& below = design_.instances[child];
      const PlotExtent area = SheetLinkArea(*below.sheet);
      const double s = page.page.scale;
      char rect[160];
      std::snprintf(rect, sizeof rect, " rect=[%.3f %.3f %.3f %.3f]", area.x1 * s + page.page.offset_x,
                    area.y1 * s + page.page.offset_y, (area.x2 - area.x1) * s, (area.y2 - area.y1) * s);
      const std::string link = "dest=" + TagString(InstanceDestination(below.path)) + rect;
      cairo_tag_begin(cr, CAIRO_TAG_LINK, link.c_str());
      cairo_tag_end(cr, CAIRO_TAG_LINK);
    }
    CheckCairo(cairo_status(cr), "link the pages");
  }

  // The PDF of every instance, a page each, handed to `put` piece by piece
  // as the pages are painted; false when `put` failed.
  bool Pdf(const CairoSink::PutPiece& put) {
    PdfPictureDocument pdf(put, look_);
    for (size_t i = 0; i < design_.instances.size(); ++i) {
      DesignPage page(LayersOf(design_.instances[i].drawing), settings_.colours, font_);
      Gather(static_cast<int>(i), page);
      const auto mark = [&](cairo_t* cr) { TagPage(cr, static_cast<int>(i), page); };
      if (!pdf.AddPage(page.sink, page.page, mark)) return false;
    }
    return pdf.Finish();
  }

  // One instance's SVG or PNG picture, handed to `put` piece by piece.
  bool Picture(int index, const CairoSink::PutPiece& put) {
    DesignPage page(LayersOf(design_.instances[index].drawing), settings_.colours, font_);
    Gather(index, page);
    return WritePicture(page.sink, page.page, look_, put);
  }

 private:
  const DesignPlotSettings& settings_;
  const PictureLook look_;
  DesignStruct& design_;
  const LayerTableStruct& top_layers_;
  const LibraryList& libraries_;
  PlotFont& font_;
};

}  // namespace

bool DrawingHasSheets(const DrawGenericStruct* objects) {
  for (; objects; objects = objects->next)
    if (objects->kind == kKindSheet) return true;
  return false;
}

std::string InstancePictureFile(const std::string& output, const std::string& path) {
  if (path == "/" || path.empty()) return output;
  std::string suffix = path;
  std::replace(suffix.begin(), suffix.end(), '/', '-');  // "/ch1/amp" -> "-ch1-amp"
  const size_t slash = output.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = output.rfind('.');
  // A dot that starts the name ("dir/.svg") is no extension's.
  if (dot == std::string::npos || dot <= name) dot = output.size();
  return output.substr(0, dot) + suffix + output.substr(dot);
}

std::string InstanceDestination(const std::string& path) { return path; }

int PlotDesign(const DesignPlotSettings& settings, const std::string& opened, DrawGenericStruct* top_objects,
               const LayerTableStruct& top_layers, LibraryList& libraries, const DrawingReadResult& top_read,
               PlotFont& font, AtomicFile& top_output) {
  DesignStruct design =
      LoadDesign(opened, top_objects, top_read.design_lines,
                 [&libraries](std::FILE* file, const std::string& path, DrawGenericStruct** objects,
                              LayerTableStruct* layers) {
                   LibraryDrawingDirectory beside(path);
                   const LibraryHooks hooks = OutputLibraryHooks();
                   DrawingReadResult result = ReadDrawing(file, objects, layers, [&](std::string_view names) {
                     LoadLibraryList(libraries, names, hooks);
                   });
                   BindLibItems(*objects, libraries);
                   return result;
                 });
  for (const DesignProblemStruct& problem : design.problems)
    std::fprintf(stderr, "ZANDEL: %s%s\n", problem.error ? "" : "Warning: ", problem.message.c_str());
  if (design.refused) OutputFatal("Design \"" + opened + "\" is refused; nothing was written");
  RequireParts(design, libraries);
  MarkGonePorts(design);

  DesignPlotter plotter(settings, design, top_layers, libraries, font);
  if (settings.format == PlotFormat::kPdf) {
    DeliverPicture(settings.output.empty() ? nullptr : &top_output, settings.output,
                   [&plotter](const CairoSink::PutPiece& put) { return plotter.Pdf(put); });
  } else {
    // Every file is named, and refused when it is one of the design's
    // drawings or another instance's picture, before any is written.
    std::vector<std::string> files;
    std::map<std::string, size_t> taken;
    for (size_t i = 0; i < design.instances.size(); ++i) {
      const std::string file = InstancePictureFile(settings.output, design.instances[i].path);
      const auto [at, fresh] = taken.emplace(file, i);
      if (!fresh)
        OutputFatal("The pictures of " + design.instances[at->second].path + " and " + design.instances[i].path +
                    " would both be " + file + "; nothing was written");
      for (const auto& drawing : design.drawings)
        OutputRefuseDrawingAsProduct(drawing->path, file, nullptr, "the picture");
      files.push_back(file);
    }
    DeliverPicture(&top_output, settings.output,
                   [&plotter](const CairoSink::PutPiece& put) { return plotter.Picture(0, put); });
    for (size_t i = 1; i < files.size(); ++i) {
      AtomicFile output;
      AtomicFileOptions options;
      options.wait_for_reader = true;
      if (!output.Open(files[i], options)) OutputFatal("Failed to open file " + files[i]);
      // A fatal path leaves the pictures already written and discards the
      // one being made.
      OutputSetExitHook([&output] {
        output.Discard();
        return true;
      }, "");
      DeliverPicture(&output, files[i],
                     [&plotter, i](const CairoSink::PutPiece& put) { return plotter.Picture(static_cast<int>(i), put); });
      OutputSetExitHook([] { return true; }, "");
    }
  }
  if (!design.HasErrors()) return 0;
  std::fprintf(stderr, "ZANDEL: Design \"%s\" has errors; the sheets that could not be entered have no page\n",
               opened.c_str());
  return kPlotDesignIncompleteExit;
}
