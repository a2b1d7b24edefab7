// Where drawing an object can put pixels, so that a redraw can skip the
// objects outside its window before any drawing work.  The bounds follow
// the rendering rules of render.cpp and part_render.cpp and are
// conservative: they may be larger than what is drawn, never smaller.  They
// are computed from the objects as they stand, once per redraw, so that
// objects added, moved or deleted between redraws need no bookkeeping.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "schematic/drawing.h"
#include "schematic/library.h"

// A text of size 1 centred on its own anchor (the names of a lib item),
// reaching so many halves of a character cell across and down.
struct RenderTextAnchor {
  int64_t x, y;
  int64_t reach_x, reach_y;
};

// The reach of one object.  Parts of it are in drawing units, parts (the
// texts, which keep their size in pixels at every zoom, and marks drawn in
// pixels) in the medium's own terms.
struct RenderBounds {
  bool always = false;  // no bounds can be given: the object is always drawn
  // Every point the object is drawn from or anchored at, drawing units.
  int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int64_t unit_margin = 0;  // drawing units of reach around the box (radii, bubbles, overbars)
  // Reach of the texts anchored in the box, across and down, in halves of
  // a character cell of `text_size` (a centred text of n characters reaches
  // n halves along its direction and one across it).
  int64_t text_reach_x = 0, text_reach_y = 0;
  int text_size = 1;        // the largest text size given to the sink
  // The object has pins, whose texts keep a gap of one text line plus 2
  // pixels and whose outer ends get a mark of a few pixels.
  bool pin_texts = false;
  int line_thickness = 1;   // thickest line of the object, as given to SetLineThickness
  // Texts apart from the box: the object reaches the box or any of these.
  int anchor_count = 0;
  RenderTextAnchor anchors[2];  // the first anchor_count are set
};

// Accumulates the anchor points of an object.
struct BoxBuilder {
  bool any = false;
  int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  void Add(int64_t x, int64_t y) {
    if (!any) {
      x1 = x2 = x, y1 = y2 = y;
      any = true;
      return;
    }
    x1 = std::min(x1, x), x2 = std::max(x2, x);
    y1 = std::min(y1, y), y2 = std::max(y2, y);
  }
  void Into(RenderBounds& b) const { b.x1 = x1, b.y1 = y1, b.x2 = x2, b.y2 = y2; }
};

// The reach of part definitions and the definitions of chip names, found
// once per redraw.  Valid while the libraries do not change: a redraw that
// lets the user act in the middle (a message box) clears it.
class RenderBoundsCache {
 public:
  RenderBoundsCache(const LibraryList& libraries, int auto_box_min_width)
      : libraries_(libraries), auto_box_min_width_(auto_box_min_width) {}
  // The definition of a lib item, or null (as FindItemPart).
  const LibraryEntryStruct* Definition(const DrawLibItemStruct& item) { return Find(item).entry; }
  // The reach of a definition in its own frame, before the transform.
  const RenderBounds& DefinitionBounds(const LibraryEntryStruct& entry);
  // Both at once: the definition a lib item names (null: none) and its reach.
  struct Found {
    const LibraryEntryStruct* entry = nullptr;
    const RenderBounds* bounds = nullptr;  // null when entry is
  };
  Found Find(const DrawLibItemStruct& item);
  void Clear();

 private:
  // The latest names asked for, by a cheap hash of the name: a redraw asks
  // for a few names again and again.
  struct Recent {
    std::string_view name;
    std::string_view library;
    Found found;
    bool used = false;
  };
  static constexpr size_t kRecent = 64;

  const LibraryList& libraries_;
  int auto_box_min_width_;
  // By the items' library names ("" unbound), then by chip name.
  std::unordered_map<std::string_view, std::unordered_map<std::string_view, Found>> definitions_;
  std::unordered_map<const LibraryEntryStruct*, RenderBounds> entry_bounds_;
  Recent recent_[kRecent];
};

// Takes into `b` a text of size 1 that may run either way from its anchor,
// justified at either end: `chars` characters reach that many halves
// twice over, on both axes.
void AddJustifiedText(RenderBounds& b, int64_t chars);
// Takes into `b` the texts of one pin, of size 1: they run along the
// screen's x axis, or along its y axis when the pin is vertical (both ends
// on one x), justified at either end.  Along their run they reach as such
// a text does; across it, their one cell and one of slack.
void AddPinText(RenderBounds& b, int64_t chars, bool vertical);

// The reach of one object as DrawStruct draws it, whatever the layer modes
// (an object on a hidden layer may still be erased).  A lib item whose part
// is missing is always drawn, so that its message is given as before.
RenderBounds StructRenderBounds(const DrawGenericStruct& object, RenderBoundsCache& cache);
