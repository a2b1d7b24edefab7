// The drawing model: one singly linked list of drawing objects ("structs")
// per drawing, in file order.  Shared by the editor and the output programs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "schematic/file_stamp.h"
#include "schematic/layers.h"

// Sheet size in drawing units; the editor's drawing record keeps it divided by 4.
constexpr int kSheetWidth = 4000;
constexpr int kSheetHeight = 2560;

// Object kinds as stored in DrawGenericStruct::kind.  kBoxRef entries exist
// only in the editor's selection lists and point at a real object.
enum DrawKind : int16_t {
  kKindPolyline = 0,
  kKindConnection = 1,
  kKindText = 2,
  kKindLibItem = 3,
  kKindBoxRef = 4,
  kKindNoConnect = 5,  // a no-connect mark on a pin end (a line older readers skip)
  kKindSheet = 7,      // a sheet: an instance of another drawing (lines older readers skip)
};

// What a net name text (NetNam layer) is besides a name of its net: a
// port of its drawing, joined to the pin of that name on every sheet that
// uses the drawing, or a global name, joined across the whole design.
enum NetNameScope : uint8_t {
  kNameLocal = 0,
  kNamePort = 1,
  kNameGlobal = 2,
};

// The standard layers; 13 and above (up to 43) are user layers.
enum StandardLayer : uint8_t {
  kLayerWire = 0,
  kLayerBus,
  kLayerGate,
  kLayerIEEE,
  kLayerPinFun,
  kLayerPinNum,
  kLayerPinNam,
  kLayerRefDes,
  kLayerAttr,
  kLayerDevice,
  kLayerNotes,
  kLayerNetNam,
  kLayerPin,
};

// A point in drawing units (signed 16-bit, y grows downwards).
struct DrawPoint {
  int16_t x = 0;
  int16_t y = 0;
  bool operator==(const DrawPoint&) const = default;
};

// The head every object starts with.  Deleting an object through this head
// frees everything it owns (strings, points).
struct DrawGenericStruct {
  explicit DrawGenericStruct(DrawKind k) : kind(k) {}
  virtual ~DrawGenericStruct() = default;
  DrawGenericStruct& operator=(const DrawGenericStruct&) = delete;
  // Contents only: the list link is where an object is, not what it is.
  bool operator==(const DrawGenericStruct& other) const { return kind == other.kind; }

  int16_t kind;                       // a DrawKind
  DrawGenericStruct* next = nullptr;  // next object of the same list, or null

 protected:
  // Only a whole object is copied (CopyStruct), never a head alone.
  DrawGenericStruct(const DrawGenericStruct&) = default;
};

// Kind 0: a wire, bus or graphic line.
struct DrawPolylineStruct : DrawGenericStruct {
  DrawPolylineStruct() : DrawGenericStruct(kKindPolyline) {}
  uint8_t layer = kLayerWire;
  int16_t net_mark = 0;  // net list scratch: 0 not yet visited, 1 visited
  int16_t width = 1;     // 1 a plain line; 3 a bus (any width but 1 is saved as a bus)
  std::vector<DrawPoint> points;  // the point count is points.size()
  int Count() const { return static_cast<int>(points.size()); }
  bool operator==(const DrawPolylineStruct&) const = default;
};

// Kind 1: a junction dot.
struct DrawConnectionStruct : DrawGenericStruct {
  DrawConnectionStruct() : DrawGenericStruct(kKindConnection) {}
  uint8_t layer = kLayerWire;
  int16_t x = 0, y = 0;  // centre of the dot
  bool operator==(const DrawConnectionStruct&) const = default;
};

// Where a text's characters stand from its (x, y).  Above: the anchor stays
// where the net list looks for it, on the wire, and the characters sit
// just above it (left of it for a vertical text) instead of through it.
enum TextPlacement : uint8_t {
  kTextCentred = 0,
  kTextAbove = 1,
};

// Kind 2: a free text, drawn centred both ways on (x, y), or placed as
// `placement` says.
struct DrawTextStruct : DrawGenericStruct {
  DrawTextStruct() : DrawGenericStruct(kKindText) {}
  uint8_t layer = kLayerNotes;
  int16_t x = 0, y = 0;
  int16_t size = 1;         // character size multiplier, 1 normal
  int16_t orientation = 0;  // 0 horizontal, 1 vertical
  std::string text;
  uint8_t name_scope = kNameLocal;  // a NetNameScope; kept for texts of any layer
  uint8_t placement = kTextCentred; // a TextPlacement; kept for texts of any layer
  bool operator==(const DrawTextStruct&) const = default;
};

// Kind 5: a no-connect mark, a small cross on a pin end saying that the pin
// is left open on purpose.  It joins nothing.
struct DrawNoConnectStruct : DrawGenericStruct {
  DrawNoConnectStruct() : DrawGenericStruct(kKindNoConnect) {}
  int16_t x = 0, y = 0;  // the marked pin end
  bool operator==(const DrawNoConnectStruct&) const = default;
};

// A named field of a placed part (its Value, Footprint, Datasheet, or any
// name the user gives), drawn on the Attr layer when shown.
struct LibItemFieldStruct {
  std::string name;          // one or more characters; blanks allowed
  std::string value;         // may be empty
  int16_t x = 0, y = 0;      // absolute centre of the text when shown
  int16_t orientation = 0;   // 0 horizontal, 1 vertical
  bool shown = false;        // drawn as "value" at (x, y)
  bool operator==(const LibItemFieldStruct&) const = default;
};

// Kind 3: a placed part.  An empty name stands for an absent one (written
// as "_NONAME_"); an orientation of -1 hides the name.
struct DrawLibItemStruct : DrawGenericStruct {
  DrawLibItemStruct() : DrawGenericStruct(kKindLibItem) {}
  int16_t part_name_orient = 0;  // 0 horizontal, 1 vertical, -1 not shown
  int16_t chip_name_orient = 0;  // 0 horizontal, 1 vertical, -1 not shown
  std::string part_name;         // reference designator (U12); empty when absent
  std::string chip_name;         // part definition name (7400); empty when absent
  int16_t part_name_x = 0, part_name_y = 0;  // absolute centre of the part name
  int16_t chip_name_x = 0, chip_name_y = 0;  // absolute centre of the chip name
  int16_t unit = 1;                          // unit of a multi-unit chip, from 1
  int16_t transform[2][2] = {{1, 0}, {0, 1}};  // t11 t12 / t21 t22, each -1, 0 or 1
  int16_t x = 0, y = 0;                        // where the library origin lands
  int16_t bbox_x1 = 0, bbox_x2 = 0, bbox_y1 = 0, bbox_y2 = 0;  // left, right, top, bottom
  // Its fields in the order the user added them (copied, freed and
  // compared with the item).
  std::vector<LibItemFieldStruct> fields;
  // The library its part was placed from (a "B" line after its record);
  // empty: not bound, the part is found by its chip name alone.
  std::string library;
  // Read without a binding while a second loaded library also had its
  // chip name: that library (the check and the net lists warn); else empty.
  std::string library_rival;
  // Its identity among the parts of its drawing (an "I" line), by which the
  // sheets that use the drawing keep a reference of their own for it; 0 none.
  uint32_t id = 0;
  bool operator==(const DrawLibItemStruct&) const = default;
};

// A pin of a sheet, on its box's edge: where the parent's wire meets the
// child's port of the same name.  Kept when the port is gone, so that the
// pin can be flagged instead of silently lost.
struct DrawSheetPinStruct {
  std::string name;
  int16_t x = 0, y = 0;
  // Not kept in the file: set by whoever last read the child, true when it
  // has no port of this name (the pin is then drawn flagged).
  bool port_gone = false;
  bool operator==(const DrawSheetPinStruct&) const = default;
};

// The reference one instance gives to a part of a drawing below it: the
// part with identity `id` in the instance at `path` below the sheet ("" the
// sheet's own child; "amp/out" an instance two levels down).
struct DrawSheetRefStruct {
  std::string path;
  uint32_t id = 0;
  std::string reference;  // a whole part name, unit suffix included
  bool operator==(const DrawSheetRefStruct&) const = default;
};

// Kind 7: a sheet, an instance of another drawing (the child) shown as a
// box with the instance's name and the child's file name.
struct DrawSheetStruct : DrawGenericStruct {
  DrawSheetStruct() : DrawGenericStruct(kKindSheet) {}
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the box's corners
  std::string instance;                   // unique among the drawing's sheets
  std::string file;                       // the child, relative to this drawing's folder
  std::vector<DrawSheetPinStruct> pins;
  std::vector<DrawSheetRefStruct> references;
  bool operator==(const DrawSheetStruct&) const = default;
};

// Kind 4: an entry of the editor's selection lists (a box); it does not own
// the object it points at.
struct DrawBoxRefStruct : DrawGenericStruct {
  explicit DrawBoxRefStruct(DrawGenericStruct* o) : DrawGenericStruct(kKindBoxRef), object(o) {}
  DrawGenericStruct* object;
};

// Frees one object with everything it owns.
void FreeStruct(DrawGenericStruct* object);

// A deep copy of one object: a polyline with its points, a text with its
// string, a lib item with its names; a selection entry points at the same
// object as its source.  The copy is in no list (its next is null).
DrawGenericStruct* CopyStruct(const DrawGenericStruct& object);

// Whether two drawing objects have the same kind and contents, every
// member compared (the list link left out); selection entries never are.
bool SameStruct(const DrawGenericStruct& a, const DrawGenericStruct& b);

// Frees every object of a list; `head` is left dangling, callers reset it.
void FreeStructList(DrawGenericStruct* head);

// Reverses a list in place and returns the new head.
DrawGenericStruct* ReverseStructList(DrawGenericStruct* head);

// Number of objects in a list.
int CountStructs(const DrawGenericStruct* head);

// Limits of the drawing record's texts (characters, without the NUL).
constexpr size_t kFileNameMax = 94;
constexpr size_t kLayerLabelMax = 23;
constexpr size_t kStatusTextMax = 23;

// One open drawing in the editor: owns its object list and its layer table.
// All open drawings form one list, newest first.
struct DrawingWindowStruct {
  DrawingWindowStruct();
  ~DrawingWindowStruct();
  DrawingWindowStruct(const DrawingWindowStruct&) = delete;
  DrawingWindowStruct& operator=(const DrawingWindowStruct&) = delete;

  int16_t window = -1;                      // the toolkit window showing it; -1 until it exists
  int16_t sheet_width = kSheetWidth / 4;    // 1000
  int16_t sheet_height = kSheetHeight / 4;  // 640
  int16_t modified = 0;                     // 1 when the drawing differs from its file
  int16_t full_size = 0;                    // 1 while blown up to the whole drawing area
  std::string file_name;                    // at most kFileNameMax characters
  std::string layer_label;                  // the active layer's name, at most kLayerLabelMax
  std::string status_text;                  // the status line, at most kStatusTextMax
  int16_t saved_frame[6] = {0, 0, 0, 0, 0, 0};  // frame kept while full_size is 1
  DrawGenericStruct* objects = nullptr;     // head of the object list, in file order
  LayerTableStruct layers;                  // the drawing's own layer table
  // Names of its "LIBS:" line that were not loaded when it was read; they
  // stay on the line it is saved with while any of its parts is missing.
  std::vector<std::string> missing_libraries;
  FileStampStruct disk_stamp;               // its file as last read or saved
  std::vector<std::string> probes;          // nets ("MID") and currents ("i(v1)") the waveform window shows
  DrawingWindowStruct* next = nullptr;      // the next (older) open drawing
};

// Asks the user whether the old data may go (`ask` gets "Clear old data?");
// on yes frees every object of the drawing and returns true.
bool ClearDrawing(DrawingWindowStruct& drawing, const std::function<bool(const std::string&)>& ask);
