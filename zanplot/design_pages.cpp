#include "zanplot/design_pages.h"

#include <cairo-pdf.h>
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

namespace {

void CheckCairo(cairo_status_t status, const char* what) {
  if (status == CAIRO_STATUS_SUCCESS) return;
  if (status == CAIRO_STATUS_NO_MEMORY) OutputFatal("Not enough memory, exit\n");
  OutputFatal(std::string("Failed to ") + what + ": " + cairo_status_to_string(status));
}

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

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
      : settings_(settings), design_(design), top_layers_(top_layers), libraries_(libraries), font_(font) {}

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
    const PlotRgb back = PlotBackground(settings_.colours, settings_.editor_back);
    const bool light = back.red + back.green + back.blue > 1.5;
    out.sink.SetOverride(light ? PlotRgb{0, 0, 0} : PlotRgb{1, 1, 1});
    DrawStyledText(out.sink, left, bottom, instance.path + "  " + drawing.name, kTextHorizontal, kPlotHeadingSize,
                   kJustLeft, kJustBottom);
    out.sink.ClearOverride();
    out.page = PlotLayout(out.sink.Extent(), settings_.format, settings_.paper, settings_.scale);
    if (out.page.reduced)
      std::fprintf(stderr, "ZANDEL: Note: the picture of %s is drawn smaller than asked to fit in %d by %d.\n",
                   instance.path.c_str(), out.page.width, out.page.height);
  }

  void PaintPage(cairo_t* cr, DesignPage& page, bool raster) const {
    const PlotRgb back = PlotBackground(settings_.colours, settings_.editor_back);
    cairo_save(cr);
    cairo_set_source_rgb(cr, back.red, back.green, back.blue);
    cairo_paint(cr);
    cairo_translate(cr, page.page.offset_x, page.page.offset_y);
    cairo_scale(cr, page.page.scale, page.page.scale);
    page.sink.Paint(cr, raster && settings_.colours == PlotColourMode::kMono, raster);
    cairo_restore(cr);
    CheckCairo(cairo_status(cr), "draw the picture");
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

  std::string Pdf() {
    std::string bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(AppendToString, &bytes, 1, 1);
    CheckCairo(cairo_surface_status(surface), "make the picture");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, PlotTextUtf8(settings_.title.c_str()).c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Zanplot");
    cairo_t* cr = cairo_create(surface);
    for (size_t i = 0; i < design_.instances.size(); ++i) {
      DesignPage page(LayersOf(design_.instances[i].drawing), settings_.colours, font_);
      Gather(static_cast<int>(i), page);
      cairo_pdf_surface_set_size(surface, page.page.width, page.page.height);
      PaintPage(cr, page, false);
      TagPage(cr, static_cast<int>(i), page);
      cairo_show_page(cr);
      CheckCairo(cairo_status(cr), "draw the picture");
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    CheckCairo(cairo_surface_status(surface), "write the picture");
    cairo_surface_destroy(surface);
    return bytes;
  }

  // One instance's SVG or PNG picture.
  std::string Picture(int index) {
    DesignPage page(LayersOf(design_.instances[index].drawing), settings_.colours, font_);
    Gather(index, page);
    const PlotRgb back = PlotBackground(settings_.colours, settings_.editor_back);
    std::string bytes;
    if (settings_.format == PlotFormat::kSvg) {
      page.sink.Svg(page.page, back, [&bytes](std::string_view piece) {
        bytes.append(piece);
        return true;
      });
      return bytes;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.page.width, page.page.height);
    CheckCairo(cairo_surface_status(surface), "make the picture");
    cairo_t* cr = cairo_create(surface);
    PaintPage(cr, page, true);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    CheckCairo(cairo_surface_write_to_png_stream(surface, AppendToString, &bytes), "write the PNG picture");
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return bytes;
  }

 private:
  const DesignPlotSettings& settings_;
  DesignStruct& design_;
  const LayerTableStruct& top_layers_;
  const LibraryList& libraries_;
  PlotFont& font_;
};

void WriteStandardOutput(const std::string& bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
    OutputFatal(std::string("Failed to write the picture: ") + std::strerror(errno));
}

void Commit(AtomicFile& file, const std::string& name, const std::string& bytes) {
  std::string error;
  if (!file.Commit(bytes, &error)) OutputFatal("Failed to write " + name + ": " + error);
}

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
    const std::string bytes = plotter.Pdf();
    if (settings.output.empty()) {
      WriteStandardOutput(bytes);
    } else {
      Commit(top_output, settings.output, bytes);
    }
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
    Commit(top_output, settings.output, plotter.Picture(0));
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
      Commit(output, files[i], plotter.Picture(static_cast<int>(i)));
      OutputSetExitHook([] { return true; }, "");
    }
  }
  if (!design.HasErrors()) return 0;
  std::fprintf(stderr, "ZANDEL: Design \"%s\" has errors; the sheets that could not be entered have no page\n",
               opened.c_str());
  return kPlotDesignIncompleteExit;
}
