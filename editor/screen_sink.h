// Drawing objects on the screen: the shared rendering rules through a sink
// that draws in view units of the current window, in layer colours, in copy
// or exclusive-or mode, erasing in the background colour, with the marked
// object in the highlight colour.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/screen_colours.h"
#include "schematic/drawing.h"
#include "schematic/drawing_sink.h"
#include "schematic/layers.h"
#include "schematic/library.h"
#include "schematic/render_bounds.h"

// Write modes of screen drawing, as the graphics layer numbers them.
enum ScreenWriteMode : int { kScreenCopy = 0, kScreenXor = 1 };

// Radius in pixels of the mark at a pin's outer end.
constexpr int kPinEndMarkRadius = 3;
// Pixels between a wire and a net name placed above it.
constexpr int kTextAboveGapPixels = 2;
// The graphics layer's colour of the automatic box's body and pins.
constexpr int kAutoBoxScreenColour = 9;
// Screen text is drawn this much larger than its size (the toolkit's terms).
constexpr int kScreenTextSizeExtra = 2;

// How one drawing call looks on the screen.
struct ScreenStyle {
  int mode = kScreenCopy;   // a ScreenWriteMode
  int colour = 0;           // the colour argument (device colour)
  int back_colour = 0;      // the windows' background: a colour argument equal to it erases
  int highlight_colour = 0; // drawn in place of layer colours for the marked object
};

class ScreenCullWindow;

class ScreenSink : public DrawingSink {
 public:
  ScreenSink(const LayerTableStruct& layers, const ScreenStyle& style);
  ~ScreenSink() override;

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Polygon(int n, const DrawPoint* points, bool fill) override;
  void Box(int x1, int y1, int x2, int y2) override;
  void Circle(int x, int y, int radius) override;
  void Arc(int x, int y, int start, int end, int radius) override;
  void SetTextStyle(int direction, int size, int hjustify, int vjustify) override;
  void Text(const char* text) override;
  int TextWidth(const char* text) override;
  int TextHeight(const char* text) override;
  void DeviceLine(int x1, int y1, int x2, int y2) override;
  void DrawOverbar(int x, int y, int dx, int dy, const char* text) override;

  bool LayerModeVisible(int mode) const override;
  bool Erasing() const override { return erasing_; }
  void UseLayer(int layer, bool shown) override;
  bool SetLineThickness(int width) override;
  void MarkPinEnd(int x, int y) override;
  int PinTextGap(int drawing_units) override;
  int TextAboveGap() override;
  int TextUnits(int device_units) override;
  int TextWidthUnits(const char* text) override;
  int TextHeightUnits(const char* text) override;

  // The object being drawn is the marked one: layer colours give way to
  // the highlight colour.
  void SetHighlighted(bool on) { highlighted_ = on; }
  // The shapes and pins of the part drawn next are skipped where they
  // cannot reach `window`'s viewport, each reaching from its points as far
  // as `reach` (the reach of the part's definition) says; null: every one
  // is drawn.
  void SetPartReach(const ScreenCullWindow* window, const RenderBounds* reach);
  bool PartShapeMayShow(int x1, int y1, int x2, int y2, int radius, size_t text_chars) override;

 private:
  void UseColour(int colour);

  const LayerTableStruct& layers_;
  ScreenStyle style_;
  bool erasing_ = false;
  bool highlighted_ = false;
  int x_ = 0, y_ = 0;          // current point, drawing units
  int text_size_ = 1;          // size of the current text style
  int saved_colour_ = 0;
  const ScreenCullWindow* part_window_ = nullptr;  // skipping a part's shapes outside it when set
  RenderBounds part_reach_;  // the part's reach apart from its box: lines, pins, radii
};

// The object drawn in the highlight colour (null: none).
void SetMarkedStruct(const DrawGenericStruct* object);
const DrawGenericStruct* MarkedStruct();

// The colour arguments of the editor (ScreenBackColour, ScreenForeColour)
// and the style of a drawing call in them.
ScreenStyle ScreenStyleFor(int mode, int colour);

// Draws one object of a drawing in the current window's view; a lib item
// whose part is missing shows "Failed to find part ..." and is not drawn.
void DrawStructOnScreen(const LayerTableStruct& layers, const LibraryList& libraries,
                        const DrawGenericStruct& object, int mode, int colour);
// Whether a list drawing skips the objects that cannot reach the viewport.
enum class ScreenCulling {
  kSkipOutside,      // the reach of each object is worked out afresh
  kSkipOutsideKept,  // a drawing window's list: the reach is kept between redraws, in step with edits
  kDrawAll,          // every object goes through the drawing, for checking the skipping
};

// Every object of a list (selection entries as the objects they refer to).
// Objects that cannot put a pixel into the viewport are skipped before any
// drawing work.  With kSkipOutside their reach is computed afresh each time,
// so the list may change freely between calls.  With kSkipOutsideKept the
// reach of every object is kept with the list's head and used again, kept
// in step with the list by the undo module's reports at each command's
// end, until ScreenReachChanged, a change of libraries or a command's end
// that does not report on the list (while a command runs it is computed
// afresh).  False when a command run from a bound key at a message in the
// middle announced an edit: the drawing stopped there, since the list may
// have changed or be gone.
bool DrawListOnScreen(const LayerTableStruct& layers, const LibraryList& libraries, const DrawGenericStruct* head,
                      int mode, int colour, ScreenCulling culling = ScreenCulling::kSkipOutside);

// Erasing objects from the current window's view and drawing again, in
// list order, the objects whose reach meets what was erased, so that no
// holes stay in them.  The areas are taken at the zoom of the erase.
//
// When every erase was of one struct drawn by Erase, the pixels it wrote
// are known, and only they can be wrong afterwards: the objects that meet
// them are then drawn from the list's end back, each pixel taking what the
// first of them writes there (the topmost), and the drawing stops as soon
// as every erased pixel has its object.  In a crowded spot that is a few
// objects of thousands.
class ScreenErasure {
 public:
  ScreenErasure(const LayerTableStruct& layers, const LibraryList& libraries);
  ~ScreenErasure();
  ScreenErasure(const ScreenErasure&) = delete;
  ScreenErasure& operator=(const ScreenErasure&) = delete;
  // Draws a struct, or each struct of a box, in the background colour and
  // remembers its reach.
  void Erase(const DrawGenericStruct* item);
  // Remembers the reach of a struct without drawing (it is already gone
  // from the screen, or is about to be drawn over).  The next Repaint then
  // draws every object that meets what was erased.
  void Note(const DrawGenericStruct& object);
  // Leaves the object out of the next Repaint (it is still in the list
  // but is to stay off the screen for now).
  void Skip(const DrawGenericStruct* object) { skip_.push_back(object); }
  // Draws the objects of the list that meet an erased area; the areas and
  // the objects to skip are then forgotten.  False as DrawListOnScreen says.
  bool Repaint(const DrawGenericStruct* head);
  // The same for a list that is as the last command's end left it (as the
  // undo module reported it), less the objects erased by Erase, which were
  // unlinked: a delete at the start of a command.  The reach kept for the
  // list then picks out the objects near what was erased.
  bool RepaintAfterUnlink(const DrawGenericStruct* head);
  bool Empty() const { return areas_.empty() && !all_; }
  // The objects that the latest Repaint drew again.
  size_t Redrawn() const { return redrawn_; }

 private:
  // What one erase covered, in drawing units: a box, or a segment of a
  // polyline with the reach of its line around it.
  struct Area {
    int64_t x1, y1, x2, y2;  // the box, or the segment's two ends
    int64_t mx = 0, my = 0;  // reach around a segment
    bool segment = false;
  };
  // The view that erased pixels were found at: a Repaint at another one
  // cannot use them.
  struct ViewStamp {
    int zoom = 0, screen_x = 0, screen_y = 0, left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ViewStamp&) const = default;
  };
  static ViewStamp CurrentView();
  bool RepaintList(const DrawGenericStruct* head, bool after_unlink);
  // The areas an object covers on the screen, at this zoom.
  void AddAreas(const DrawGenericStruct& object);
  // Finds the pixels that drawing `object` writes within the screen box of
  // the areas from `first_area` on, before it is erased.
  void FindErasedPixels(const DrawGenericStruct& object, size_t first_area);
  void ForgetErasedPixels() {
    pixels_known_ = false;
    erased_pixels_.clear();
  }
  // The screen box (absolute pixels) of the areas from `first`, with the
  // slack of the view mapping's rounding.
  static bool AreasScreenBox(const std::vector<Area>& areas, size_t first, int* left, int* top, int* right,
                             int* bottom);
  const LayerTableStruct& layers_;
  const LibraryList& libraries_;
  std::vector<Area> areas_;
  std::vector<const DrawGenericStruct*> skip_;
  bool all_ = false;  // an erased object had no bounds: everything is drawn
  size_t redrawn_ = 0;
  // The pixels (absolute, x then y) that the erases since the last Repaint
  // wrote, while pixels_known_; found at the view `view_`.
  std::vector<int> erased_pixels_;
  bool pixels_known_ = true;
  ViewStamp view_;
  std::vector<const DrawGenericStruct*> erased_objects_;  // by Erase, since the last Repaint
};

// Objects or libraries changed outside any command (a drawing or a library
// loaded at start-up): the reach kept by earlier redraws is forgotten.
void ScreenReachChanged();

// The undo module's reports at a command's end, which keep the reach kept
// for a drawing's list in step with it from one command to the next (what
// a command's end does not report on is forgotten).  The list that began
// with `old_head` is now `now`, where from_old[j] is the index in the list
// before of the object now at j if it is unchanged, else -1.
void ScreenListChanged(const DrawGenericStruct* old_head, const std::vector<DrawGenericStruct*>& now,
                       const std::vector<long>& from_old, const LibraryList& libraries);
// The list that begins with `head` did not change.
void ScreenListUnchanged(const DrawGenericStruct* head, const LibraryList& libraries);

// Held by every command that may change objects, libraries or the options
// that shape parts: while one runs, redraws work out the reach afresh (the
// objects may be half made), and at its end what was kept for a list that
// the undo module did not report on is forgotten.
class ScreenEditScope {
 public:
  ScreenEditScope();
  ~ScreenEditScope();
  ScreenEditScope(const ScreenEditScope&) = delete;
  ScreenEditScope& operator=(const ScreenEditScope&) = delete;
};
