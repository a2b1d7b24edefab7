// The picture program's DrawingSink: the shared rendering rules drawn with
// Cairo, in the layer colours of the drawing, lines and texts as vectors.
// The sink draws in device units (a quarter of a drawing unit) where a
// device point is the middle of its one-unit square, as a screen pixel is:
// a one-unit line covers one row or column of squares, and a box from
// device x1 to x2 covers the squares x1 to x2.  Texts take the cells of the
// screen's font, 8 units a character and 8 high times the size, and the
// same justification, so that layout measured through the sink is the
// editor's.
//
// The sink gathers the drawing before it paints: every outline of a colour
// goes into one path stroked once, every area of a colour into one path
// filled once, and every text of a colour, size and direction into one run
// of glyphs shown at once.  Cairo's writers spend their time per operation
// (a style, a bounding box, a fallback check each), so a drawing of many
// objects costs a few operations instead of one or more per object.  The
// outlines are painted first, the areas (junction dots, filled shapes) over
// them, the texts and the bars over inverted pins' names on top.
#pragma once

#include <cairo.h>
#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "schematic/drawing_sink.h"
#include "schematic/layers.h"
#include "zanplot/layout.h"

// How layers are coloured.
enum class PlotColourMode {
  kLayers,  // the layer colours on the editor's background
  kWhite,   // the layer colours on white, light ones darkened
  kMono,    // black on white
};

struct PlotRgb {
  double red = 0, green = 0, blue = 0;
};

// The colour of a graphics-layer colour number (0..15; others wrap as the
// screen wraps them).
PlotRgb PlotColourNumber(int colour);
// The background: the editor's (`editor_back`, a logical colour of its
// configuration, ActvBackColor) or white.
PlotRgb PlotBackground(PlotColourMode mode, int editor_back);
// The colour number a layer colour is drawn in on white: light colours
// give way to their dark counterparts.
int PlotColourOnWhite(int colour);

// The texts' font: the monospace face stretched so that a character is 8
// device units wide and its capitals 7 high, its glyphs looked up once per
// character.
class PlotFont {
 public:
  PlotFont();
  ~PlotFont();
  PlotFont(const PlotFont&) = delete;
  PlotFont& operator=(const PlotFont&) = delete;

  // Finds and measures the font; false when none is usable (then status()
  // tells Cairo's fault, if any).
  bool Load();
  cairo_status_t status() const { return status_; }
  cairo_font_face_t* face() const { return face_; }
  // Unhinted outlines and advances that scale with the size.
  const cairo_font_options_t* options() const { return options_; }
  // The font matrix of a text of `size` cells, turned for vertical text.
  cairo_matrix_t Matrix(int size, bool vertical) const;
  // The glyph of a character (0, the missing glyph, where the font has none).
  unsigned long Glyph(unsigned code);

 private:
  cairo_font_face_t* face_ = nullptr;
  cairo_font_options_t* options_ = nullptr;
  cairo_scaled_font_t* lookup_ = nullptr;  // the face at the measuring size
  cairo_status_t status_ = CAIRO_STATUS_SUCCESS;
  double em_x_ = 0, em_y_ = 0;  // font size per device unit of cell width and of capital height
  std::array<long, 128> ascii_{};  // glyph + 1 of each ASCII character; 0: not looked up yet
  std::unordered_map<unsigned, unsigned long> other_;
};

// The text as Cairo takes it (UTF-8), one character cell per character: a
// valid UTF-8 sequence is one character, a byte that starts none is the
// Latin-1 character of that value, and a control character (C0 or C1) is a
// space.
std::string PlotTextUtf8(const char* text);
// The character cells of a text as PlotTextUtf8 shows it.
size_t PlotTextCells(const char* text);

// A list kept in blocks of a fixed size (256 KB): a list of millions
// grows without a copy of the whole and without room reserved beyond its
// last block, and each block is memory mapped of its own, the pages of it
// not yet used untouched, that goes back to the system when the list is
// given up (and costs the allocator of small objects nothing).
template <typename T>
class BlockList {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  static constexpr size_t kBlock = (size_t{256} << 10) / sizeof(T);

  void push_back(const T& value) {
    if (size_ == blocks_.size() * kBlock) {
      void* block = ::mmap(nullptr, kBlock * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (block == MAP_FAILED) throw std::bad_alloc();
      blocks_.emplace_back(static_cast<T*>(block));
    }
    new (blocks_[size_ / kBlock].get() + size_ % kBlock) T(value);
    ++size_;
  }
  const T& operator[](size_t i) const { return blocks_[i / kBlock].get()[i % kBlock]; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Gives up the blocks wholly before element `i` (those elements are
  // not to be read again).
  void ReleaseBefore(size_t i) {
    for (size_t b = 0; b < i / kBlock && b < blocks_.size(); ++b) blocks_[b].reset();
  }
  void clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
  }

  class const_iterator {
   public:
    const_iterator(const BlockList* list, size_t at) : list_(list), at_(at) {}
    const T& operator*() const { return (*list_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

   private:
    const BlockList* list_;
    size_t at_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

 private:
  struct Free {
    void operator()(T* block) const { ::munmap(block, kBlock * sizeof(T)); }
  };
  std::vector<std::unique_ptr<T, Free>> blocks_;
  size_t size_ = 0;
};

class CairoSink : public DrawingSink {
 public:
  // Gathers the drawing in the layer table's colours; texts in `font`
  // (loaded), which must outlive the sink.
  CairoSink(const LayerTableStruct& layers, PlotColourMode mode, PlotFont& font);
  ~CairoSink() override;

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Polygon(int n, const DrawPoint* points, bool fill) override;
  void Box(int x1, int y1, int x2, int y2) override;
  void Circle(int x, int y, int radius) override;
  void Arc(int x, int y, int start, int end, int radius) override;
  void SetTextStyle(int direction, int size, int hjustify, int vjustify) override;
  void Text(const char* text) override;
  // Eight units per character (PlotTextCells) times the size.
  int TextWidth(const char* text) override;
  // Eight units times the size.
  int TextHeight(const char* text) override;
  void DeviceLine(int x1, int y1, int x2, int y2) override;
  void DrawOverbar(int x, int y, int dx, int dy, const char* text) override;
  void UseLayer(int layer, bool shown) override;
  // The gaps the editor leaves at its zoom factor 1, where a device unit
  // is a pixel: 1 or 2 pixels, and the text height plus 2 for the table's
  // 10 or 11 drawing units; the picture looks as the editor shows it.
  int PinTextGap(int drawing_units) override;

  // Draws what follows in `rgb` whatever the layers' colours (a picture of
  // changes colours each object by what happened to it), until
  // ClearOverride; the layers' modes still decide what is shown.
  void SetOverride(const PlotRgb& rgb);
  void ClearOverride();

  // What the gathered drawing covers, device units: the lines with their
  // width and ends, the areas, the texts' inked glyphs.
  PlotExtent Extent() const;
  // Paints the gathered drawing on `cr`, whose matrix maps device units
  // onto the page.  `crisp`: no antialiasing (pictures of only the ink and
  // the background colour).  `raster`: `cr` paints pixels (paths are
  // grouped as suits the rasteriser, not the writers of vectors).  Each
  // part of the gathered drawing is given up once painted: the sink is
  // empty afterwards.
  void Paint(cairo_t* cr, bool crisp, bool raster);
  // The most glyphs placed and shown at once (their places are never all
  // in memory), kGlyphBatch unless set; the picture is the same whatever
  // the number.
  static constexpr size_t kGlyphBatch = 8192;
  void SetGlyphBatch(size_t glyphs) { glyph_batch_ = glyphs < 1 ? 1 : glyphs; }
  // The gathered drawing as an SVG document of its own (svg_writer.cpp):
  // lines and areas as paths grouped by colour, no path longer than a
  // bounded number of characters; each text a <text> element of its
  // characters, stretched over its cells, that a viewer finds and selects.
  // Handed to `put` in pieces, never whole in memory; false as soon as
  // `put` returns false.
  using PutPiece = std::function<bool(std::string_view)>;
  bool Svg(const PlotPage& page, const PlotRgb& back, const PutPiece& put) const;

  static constexpr int kFontCell = 8;

  // A step of a path, in device units: points are the middles of their
  // squares, box corners are square corners.  Twelve bytes, as a large
  // drawing has millions: a coordinate is held at +-32767 device units,
  // four times the reach of any drawing coordinate.
  struct PathStep {
    enum Kind : int8_t { kMove, kLine, kClose, kArc, kBox };
    // kMove, kLine: the point; kArc: the centre, radius, start and end in
    // degrees; kBox: the top left corner, width and height.  A radius or
    // size is held at 32767 units (four times the reach of any
    // coordinate); an arc's angles are kept as the same turn, the start in
    // 0..359 and the end at most two turns on.
    PathStep(Kind step = kMove, int x = 0, int y = 0, int a = 0, int b = 0, int c = 0);
    int16_t x = 0, y = 0;
    int16_t a = 0, b = 0, c = 0;
    Kind kind = kMove;
  };

  using StepList = BlockList<PathStep>;

  // Texts of one size and direction: their glyphs, characters and the
  // one-to-one map between the two.
  struct TextRun {
    int size = 1;
    bool vertical = false;
    // The glyphs of the texts' characters, one after another; each text's
    // glyphs stand a cell apart from its first, so only that one's place is kept.
    BlockList<uint16_t> glyphs;  // a font's glyph numbers are 16 bits
    std::string utf8;
    // Each text's glyphs and characters in the run (those drawn), one
    // after another: a piece's first glyph and byte follow the previous
    // piece's.  A text shows at most the cells within the coordinates'
    // reach, so its glyphs and bytes fit in 16 bits.
    struct Piece {
      int32_t x = 0, y = 0;  // the first glyph's origin, whole device units
      uint16_t glyphs = 0, bytes = 0;
    };
    BlockList<Piece> pieces;
    // Pieces taken together from `first` to `end`, whose glyphs start at
    // `glyph` and characters at `byte`.
    struct Batch {
      size_t first = 0, end = 0;
      size_t glyph = 0, glyphs = 0;
      size_t byte = 0, bytes = 0;
    };
    // The batch after `batch` (start with a default one) of at most
    // `most` glyphs (or one piece); its `first` equals `end`: none left.
    Batch Next(const Batch& batch, size_t most) const;
    // The glyphs of a batch placed, for Cairo.
    void Place(const Batch& batch, int64_t cell, std::vector<cairo_glyph_t>* placed) const;
  };
 private:
  struct Ink {
    PlotRgb rgb;
    StepList outlines;  // stroked
    StepList areas;     // filled
    StepList overbars;  // stroked with the texts
    std::vector<TextRun> texts;
  };

  Ink& Current();
  TextRun& Run(int size, bool vertical);

  const LayerTableStruct& layers_;
  PlotColourMode mode_;
  PlotFont& font_;
  std::vector<Ink> inks_;          // in the order first drawn in
  // Colour number -> index in inks_ + 1; 0: none yet.  Numbers from 16 on
  // are the override colours, in the order first set.
  std::vector<int> ink_of_ = std::vector<int>(16);
  std::vector<PlotRgb> overrides_;  // colour of number 16 + i
  int override_ = -1;               // index in overrides_ of the colour in force; -1: the layers'
  int colour_ = 0;                  // colour number of the layer in use
  int x_ = 0, y_ = 0;              // current point, device units
  bool at_current_ = false;        // the outline path's current point is (x_, y_)
  int direction_ = kTextHorizontal;
  int size_ = 1;
  int hjust_ = kJustHCenter;
  int vjust_ = kJustVCenter;
  size_t glyph_batch_ = kGlyphBatch;
};
