// Fuzz target of the net list.  Any drawing the reader takes must give the
// same net list as the plain pairwise flood, whatever its coordinates,
// transforms, dots and snap step (the first line of the input, when it is a
// number, is the snap step).  The drawing check reads the same nets, and
// numbering its parts must give no name that another part has.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/library_text.h"
#include "schematic/annotate.h"
#include "schematic/drawing_check.h"
#include "schematic/drawing_file.h"
#include "schematic/library.h"
#include "schematic/netlist.h"
#include "schematic/netlist_formats.h"
#include "tests/schematic/netlist_reference.h"

namespace {

// Parts with pins every way: vertical, horizontal, an automatic box, units.
const char kLibrary[] =
    "ZANDEL-LIB Version 1\n"
    "DEF RES R 2 0 1 0\nPINS\n~\n~\nENDPINS\nDRAW\nS 2 -2 -5 2 5\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n"
    "DEF AMP U 3 0 1 0\nPINS\n~IN\nOUT\nGND\nENDPINS\nDRAW\nL 12 -4 0 -8 0\nL 12 4 0 8 0\nL 12 0 -4 0 -8\n"
    "ENDDRAW\nENDDEF\n"
    "DEF BOX B 4 0 1 0\nPINS\nP1\nP2\nP3\nP4\nENDPINS\nENDDEF\n"
    "DEF GATE U 4 0 1 2 2\nPINS\nA\nY\nB\nZ\nENDPINS\nMULTI\n1 2\n3 4\nENDMULTI\nDRAW\n"
    "L 12 -2 0 -6 0\nL 12 2 0 6 0\nENDDRAW\nENDDEF\n";

const LibraryList& Libraries() {
  static LibraryList libraries;
  if (!libraries.head) LinkLibraryText(libraries, kLibrary, sizeof kLibrary - 1, "fuzz");
  return libraries;
}

// The pairwise flood grows with the square of the drawing; larger inputs
// are only run through the builder.
constexpr int kReferenceMaxObjects = 400;

// The formats for other programs hold together whatever the drawing's
// texts and fields: no SPICE line continues another, KiCad's quotes and
// parentheses pair up, every CSV row ends its line.
void CheckFormats(const DrawGenericStruct* objects, int snap) {
  const std::string spice = BuildNetListAs(NetListFormat::kSpice, objects, Libraries(), snap, "f").text;
  for (size_t at = 0; (at = spice.find('\n', at)) != std::string::npos; ++at)
    if (at + 1 < spice.size() && spice[at + 1] == '+') std::abort();
  if (spice.size() < 5 || spice.compare(spice.size() - 5, 5, ".end\n") != 0) std::abort();
  const std::string kicad = BuildNetListAs(NetListFormat::kKicad, objects, Libraries(), snap, "f").text;
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < kicad.size(); ++i) {
    const char c = kicad[i];
    if (quoted) {
      if (c == '\\') ++i;
      else if (c == '"') quoted = false;
      else if (c == '\n') std::abort();
    } else if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth < 0) {
      std::abort();
    }
  }
  if (quoted || depth != 0) std::abort();
  const std::string bom = BuildNetListAs(NetListFormat::kBom, objects, Libraries(), snap, "f").text;
  if (bom.size() < 2 || bom.compare(bom.size() - 2, 2, "\r\n") != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  int snap = 16;
  size_t eol = input.find('\n');
  if (eol != std::string::npos && eol > 0 && eol < 7 && input.find_first_not_of("-0123456789") == eol) {
    snap = std::atoi(input.c_str());
    input.erase(0, eol + 1);
  }
  std::FILE* in = input.empty() ? std::fopen("/dev/null", "r") : ::fmemopen(input.data(), input.size(), "r");
  if (in == nullptr) std::abort();
  DrawGenericStruct* objects = nullptr;
  LayerTableStruct layers = CreateLayerTable();
  ReadDrawing(in, &objects, &layers, [](std::string_view) {});
  std::fclose(in);
  const std::string built = BuildNetList(objects, Libraries(), snap);
  if (CountStructs(objects) <= kReferenceMaxObjects &&
      built != ReferenceFlood(objects, Libraries(), snap).Run())
    std::abort();
  CheckDrawing(objects, Libraries(), snap);

  std::vector<std::string> before;
  for (const DrawGenericStruct* o = objects; o; o = o->next)
    if (o->kind == kKindLibItem) before.push_back(static_cast<const DrawLibItemStruct*>(o)->part_name);
  if (AnnotateParts(objects, Libraries(), size % 2 ? AnnotateScope::kAll : AnnotateScope::kNeeded).done) {
    std::map<std::pair<std::string, int>, int> uses;
    for (const DrawGenericStruct* o = objects; o; o = o->next)
      if (o->kind == kKindLibItem) {
        const auto& item = static_cast<const DrawLibItemStruct&>(*o);
        ++uses[{item.part_name, item.unit}];
      }
    size_t i = 0;
    for (const DrawGenericStruct* o = objects; o; o = o->next) {
      if (o->kind != kKindLibItem) continue;
      const auto& item = static_cast<const DrawLibItemStruct&>(*o);
      if (item.part_name != before[i++] && uses[{item.part_name, item.unit}] != 1) std::abort();
    }
  }
  CheckFormats(objects, snap);
  FreeStructList(objects);
  return 0;
}
