// Fuzz target of designs.  The input is a top drawing; every sheet of it
// that names "c.ZDL" uses a child that is the input once more, and one that
// names "t.ZDL" the top itself, so sheets, pins, ports, references and
// recursion all come from the input.  Whatever it holds, loading the design
// ends, its net lists and check are made, and numbering it never gives two
// parts one reference.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "fuzz/library_text.h"
#include "schematic/design_annotate.h"
#include "schematic/design_check.h"
#include "schematic/design_netlist.h"
#include "schematic/drawing_file.h"
#include "schematic/library.h"

namespace {

const char kLibrary[] =
    "ZANDEL-LIB Version 1\n"
    "DEF RES R 2 0 1 0\nPINS\n~\n~\nENDPINS\nDRAW\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF ~GND ~ 1 0 0 0\nPINS\n~\nENDPINS\nDRAW\nL 12 0 0 0 3\nENDDRAW\nENDDEF\n";

const LibraryList& Libraries() {
  static LibraryList libraries;
  if (!libraries.head) LinkLibraryText(libraries, kLibrary, sizeof kLibrary - 1, "lib");
  return libraries;
}

// The folder the design's files are written to, made once.
const std::string& Folder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/design_fuzz_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    return std::string(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string top = Folder() + "/t.ZDL";
  for (const char* name : {"/t.ZDL", "/c.ZDL"}) {
    std::FILE* f = std::fopen((Folder() + name).c_str(), "wb");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
  }
  std::FILE* in = std::fopen(top.c_str(), "r");
  if (in == nullptr) std::abort();
  DrawGenericStruct* objects = nullptr;
  LayerTableStruct layers = CreateLayerTable();
  const DrawingReadResult read = ReadDrawing(in, &objects, &layers, {});
  std::fclose(in);
  if (read.status == DrawingReadStatus::kNotZandel) return 0;
  {
    const LibraryList& libraries = Libraries();
    DesignStruct design = LoadDesign(top, objects, read.design_lines);
    if (design.instances.size() > static_cast<size_t>(kDesignInstancesMax)) std::abort();
    for (const DesignInstanceStruct& instance : design.instances)
      if (instance.depth > kDesignDepthMax) std::abort();
    if (!design.refused) {
      for (NetListFormat format : {NetListFormat::kSpice, NetListFormat::kKicad, NetListFormat::kBom})
        for (bool flat : {false, true}) BuildDesignNetList(format, design, libraries, 16, "t", flat);
      CheckDesign(design, libraries, 16);
      AssignPartIds(objects);
      for (auto& drawing : design.drawings) AssignPartIds(drawing->objects);
      const AnnotateResult annotated = AnnotateDesign(design, libraries, AnnotateScope::kAll);
      if (annotated.done && design.instances.size() > 1) {
        // Every real part of every instance has a reference of its own.
        std::set<std::string> seen;
        for (size_t i = 0; i < design.instances.size(); ++i) {
          const auto references = InstanceReferences(design, static_cast<int>(i));
          std::set<std::string> here;
          for (const DrawGenericStruct* o = design.drawings[design.instances[i].drawing]->objects; o; o = o->next) {
            if (o->kind != kKindLibItem) continue;
            const std::string name = DesignPartName(references, *static_cast<const DrawLibItemStruct*>(o));
            if (name.empty() || name[0] == '#') continue;
            if (!seen.insert(name).second && !here.count(name)) std::abort();
            here.insert(name);
          }
        }
      }
    }
  }
  FreeStructList(objects);
  return 0;
}
