// A design: a top drawing with sheets, each an instance of a child drawing
// that may have sheets of its own.  Each distinct child file is read once,
// however many sheets use it, so memory grows with the distinct drawings;
// the instances are a tree of small records that point at them.
//
// The loader never follows a sheet whose file name is absolute, holds
// "..", or leads out of the top drawing's folder (through a link), nor one
// that is no regular file (a folder, a FIFO); a drawing that contains
// itself at any depth is not entered again.  Each such sheet is reported
// with its drawing and line, and kept in its drawing as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "schematic/drawing.h"
#include "schematic/drawing_file.h"
#include "schematic/layers.h"

// Levels of sheets below the top that a design may have.
constexpr int kDesignDepthMax = 8;
// Instances a design may have, the top included; a design with more is
// refused (its net lists would not fit in memory).
constexpr int kDesignInstancesMax = 10000;

// One distinct drawing of the design.
struct DesignDrawingStruct {
  DesignDrawingStruct() : layers(CreateLayerTable()) {}
  ~DesignDrawingStruct() {
    if (owned) FreeStructList(objects);
  }
  DesignDrawingStruct(const DesignDrawingStruct&) = delete;
  DesignDrawingStruct& operator=(const DesignDrawingStruct&) = delete;

  std::string path;       // as opened
  std::string name;       // as messages name it: the top's name, or relative to the top's folder
  std::string canonical;  // the file it is, every link resolved
  DrawGenericStruct* objects = nullptr;
  bool owned = true;  // false for a top drawing lent by the caller
  LayerTableStruct layers;
  std::unordered_map<const DrawGenericStruct*, int> lines;  // sheets and scoped texts: their line
  std::vector<const DrawSheetStruct*> sheets;              // in list order
  int Line(const DrawGenericStruct* object) const;         // 0 when unknown
};

// One instance: the top, or a sheet's use of its child.
struct DesignInstanceStruct {
  int drawing = -1;  // index into DesignStruct::drawings
  int parent = -1;   // index into DesignStruct::instances; -1 for the top
  const DrawSheetStruct* sheet = nullptr;  // its sheet in the parent's drawing
  std::string path;                        // "/" for the top, "/ch1", "/ch1/amp"
  int depth = 0;                           // 0 for the top
  std::vector<int> children;               // in the order of their sheets
};

enum class DesignProblemKind {
  kChildMissing,    // no file of that name
  kChildNotRegular,  // a folder, a FIFO, a device
  kChildUnreadable,  // cannot be opened, or not a drawing file
  kChildDamaged,    // a record error (what was before it is used), or a warning of its read
  kBadSheetPath,    // absolute, with "..", or out of the design's folder
  kRecursion,       // the drawing contains itself
  kTooDeep,         // more than kDesignDepthMax levels
  kTooManyInstances,  // more than kDesignInstancesMax instances
  kRepeatedInstance,  // two sheets of one drawing with one instance name
  kRepeatedPort,    // one port name twice in one drawing
  kRepeatedId,      // one part identity on two parts of one drawing
};

// Something wrong with the design, said of one drawing and line.
struct DesignProblemStruct {
  DesignProblemKind kind;
  bool error = true;     // false: a warning; the design is used as it is
  std::string drawing;   // the drawing's name
  int line = 0;          // its line, 0 when none applies
  std::string message;   // the whole message, drawing and line included
  const DesignDrawingStruct* in = nullptr;    // the drawing
  const DrawGenericStruct* object = nullptr;  // the sheet or text it is about, or null
};

struct DesignStruct {
  std::vector<std::unique_ptr<DesignDrawingStruct>> drawings;  // the top first
  std::vector<DesignInstanceStruct> instances;                 // the top first, then depth first
  std::vector<DesignProblemStruct> problems;                   // in the order found
  bool refused = false;  // too many instances: nothing is made of the design
  // True when the top has sheets (else the design is its one drawing).
  bool HasSheets() const { return instances.size() > 1 || (!drawings.empty() && !drawings[0]->sheets.empty()); }
  bool HasErrors() const;
};

// Reads a child drawing: returns the read's result; libraries named on its
// "LIBS:" line are the reader's business.  `file` is open for reading.
using DesignReadHook = std::function<DrawingReadResult(std::FILE* file, const std::string& path,
                                                       DrawGenericStruct** objects, LayerTableStruct* layers)>;

// Loads the design whose top drawing `top_objects` (read from `top_path`,
// lent: the design does not free it) is.  Of two parts of one drawing with
// one identity, the second loses it (in memory), with a warning.  Children are read with `read`
// (ReadDrawing without libraries when not set).
DesignStruct LoadDesign(const std::string& top_path, DrawGenericStruct* top_objects,
                        const std::vector<std::pair<const DrawGenericStruct*, int>>& top_lines,
                        const DesignReadHook& read = {});

// The references an instance gives to its drawing's parts by identity:
// the r lines of the sheets above it, the one nearest the top winning.
std::unordered_map<uint32_t, std::string> InstanceReferences(const DesignStruct& design, int instance);

// The reference of `item` in `instance`: InstanceReferences' for its
// identity, else its own part name.
std::string DesignPartName(const std::unordered_map<uint32_t, std::string>& references, const DrawLibItemStruct& item);

// The port texts of a drawing (NetNam texts marked as ports), in list order.
std::vector<const DrawTextStruct*> DrawingPorts(const DrawGenericStruct* objects);
