/*
 * Checks a whole design by running the single-drawing check on each drawing that has nets and
 * dropping findings that only a drawing seen alone would raise. It then adds the design's own
 * findings: ports named like global nets, the loader's problems, sheet pins against child ports,
 * and part references repeated between instances. Net data comes from one FindDesignNets call
 * shared by all these steps, and instance references come from InstanceReferences. Findings are
 * gathered per drawing index, sorted by position, and flattened top first, each tagged with its
 * drawing's path.
 */
#include "schematic/design_check.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_set>

#include "schematic/design_netlist.h"

namespace {

// Severity is looked up in the settings by the code's number.
CheckFindingStruct Finding(CheckCode code, int x, int y, std::string message,
                           std::vector<const DrawGenericStruct*> objects, const CheckSettingsStruct& settings) {
  CheckFindingStruct f;
  f.code = code;
  f.x = x;
  f.y = y;
  f.message = std::move(message);
  f.objects = std::move(objects);
  f.severity = settings.severity[static_cast<int>(code)];
  return f;
}

// Loop, depth and size problems share SHEETLOOP; every file-related kind (missing, not regular,
// unreadable, damaged, bad path) falls to SHEETFILE through the default.
CheckCode CodeOfProblem(DesignProblemKind kind) {
  switch (kind) {
    case DesignProblemKind::kRecursion:
    case DesignProblemKind::kTooDeep:
    case DesignProblemKind::kTooManyInstances: return CheckCode::kSheetLoop;
    case DesignProblemKind::kRepeatedInstance: return CheckCode::kSheetName;
    case DesignProblemKind::kRepeatedPort: return CheckCode::kPortTwice;
    case DesignProblemKind::kRepeatedId: return CheckCode::kNameTwice;
    default: return CheckCode::kSheetFile;
  }
}

// Where a finding about `object` stands: a sheet's corner, a text's anchor.
void PlaceOf(const DrawGenericStruct* object, int* x, int* y) {
  *x = *y = 0;
  // A null object, or one that is neither a sheet nor a text, is placed at 0,0.
  if (object == nullptr) return;
  if (object->kind == kKindSheet) {
    const auto* sheet = static_cast<const DrawSheetStruct*>(object);
    *x = sheet->x1, *y = sheet->y1;
  } else if (object->kind == kKindText) {
    const auto* text = static_cast<const DrawTextStruct*>(object);
    *x = text->x, *y = text->y;
  }
}

// A problem's message without the drawing and line in front of it: the
// finding's file and place say those.
std::string ProblemWords(const DesignProblemStruct& problem) {
  // Keeps what follows the first ": " in the message, or the whole message when it has none.
  const size_t colon = problem.message.find(": ");
  return colon == std::string::npos ? problem.message : problem.message.substr(colon + 2);
}

}  // namespace

std::vector<DesignFindingStruct> CheckDesign(const DesignStruct& design, const LibraryList& libraries, int snap,
                                             const CheckSettingsStruct* given) {
  // The default settings are used when the caller gives none.
  const CheckSettingsStruct& settings = given ? *given : DefaultCheckSettings();
  std::vector<DesignFindingStruct> out;
  // One entry per drawing; a drawing that no instance reaches has a null entry and is left out of
  // the drawing checks.
  const auto nets = FindDesignNets(design, libraries, snap);
  const size_t drawings = design.drawings.size();

  // Global names of the whole design.
  std::set<std::string> globals;
  for (size_t d = 0; d < drawings; ++d)
    if (nets[d])
      for (const CircuitNamingStruct& naming : nets[d]->circuit.namings)
        if (IsGlobalNaming(naming)) globals.insert(naming.name);

  // Parts of children that every instance of their drawing renames: the
  // drawing's own names do not count.
  std::vector<std::map<uint32_t, int>> renamed(drawings);
  // uses counts the instances of each drawing. renamed counts, per identity, how many of those
  // instances give the part a reference, so equal counts mean every instance renames that part.
  std::vector<int> uses(drawings, 0);
  for (size_t i = 1; i < design.instances.size(); ++i) {
    const int d = design.instances[i].drawing;
    ++uses[d];
    for (const auto& [id, reference] : InstanceReferences(design, static_cast<int>(i))) ++renamed[d][id];
  }

  std::vector<std::vector<CheckFindingStruct>> by_drawing(drawings);
  for (size_t d = 0; d < drawings; ++d) {
    if (!nets[d]) continue;
    const DesignDrawingStruct& drawing = *design.drawings[d];
    const DrawingNets& n = *nets[d];
    // Net groups that reach beyond the drawing: ports, sheet pins, global names.
    std::unordered_set<int> linked;
    // port_nets holds graph net indices; net_group maps each to its group, and the groups are what
    // linked keeps.
    for (const auto& [name, g] : n.port_nets) linked.insert(n.circuit.net_group[g]);
    std::set<std::pair<int, int>> pin_points;
    for (const DrawSheetStruct* sheet : drawing.sheets) {
      // at() relies on FindDrawingNets having made an entry for every sheet of the drawing.
      const std::vector<int>& pin_nets = n.sheet_pin_nets.at(sheet);
      for (size_t k = 0; k < pin_nets.size(); ++k) {
        pin_points.emplace(sheet->pins[k].x, sheet->pins[k].y);
        // A pin touching no wire (-1) still marks its point for the dangling filter but links no
        // group.
        if (pin_nets[k] >= 0) linked.insert(n.circuit.net_group[pin_nets[k]]);
      }
    }
    for (const CircuitNamingStruct& naming : n.circuit.namings)
      if (IsGlobalNaming(naming)) linked.insert(n.circuit.net_group[naming.group]);
    auto reaches_out = [&](int x, int y) {
      // A point on no wire gives -1 and never counts as reaching out.
      const int g = NetAt(n.graph, PlacedPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}, snap);
      return g >= 0 && linked.count(n.circuit.net_group[g]) > 0;
    };
    auto renamed_everywhere = [&](const CheckFindingStruct& f) {
      // Never true for the top or for a drawing no instance uses. Otherwise each lib item of the
      // finding needs an identity that every instance renames. A finding that names no lib item
      // counts as renamed.
      if (d == 0 || uses[d] == 0) return false;
      for (const DrawGenericStruct* o : f.objects) {
        if (o->kind != kKindLibItem) continue;
        const auto* item = static_cast<const DrawLibItemStruct*>(o);
        auto found = renamed[d].find(item->id);
        if (item->id == 0 || found == renamed[d].end() || found->second < uses[d]) return false;
      }
      return true;
    };
    for (CheckFindingStruct& f : CheckDrawing(drawing.objects, libraries, snap, &settings)) {
      // Three filters: a dangling end at a sheet pin's point, a single pin or label whose net
      // leaves the drawing, and a name finding on parts every instance renames.
      if (f.code == CheckCode::kDangling && pin_points.count({f.x, f.y})) continue;
      if ((f.code == CheckCode::kSinglePin || f.code == CheckCode::kSingleLabel) && reaches_out(f.x, f.y)) continue;
      if ((f.code == CheckCode::kNameTwice || f.code == CheckCode::kNameUnset) && renamed_everywhere(f)) continue;
      by_drawing[d].push_back(std::move(f));
    }
    // A port whose text equals any global name anywhere in the design is reported at the port.
    for (const DrawTextStruct* port : DrawingPorts(drawing.objects))
      if (globals.count(port->text))
        by_drawing[d].push_back(Finding(CheckCode::kGlobalPort, port->x, port->y,
                                        "port \"" + port->text + "\" has the name of a global net", {port}, settings));
  }

  // The loader's problems, in the drawing they were found in.
  for (const DesignProblemStruct& problem : design.problems) {
    size_t d = 0;
    while (d < drawings && design.drawings[d].get() != problem.in) ++d;
    // A problem whose drawing is not one of the design's drawings is dropped.
    if (d == drawings) continue;
    int x, y;
    PlaceOf(problem.object, &x, &y);
    std::vector<const DrawGenericStruct*> objects;
    if (problem.object) objects.push_back(problem.object);
    by_drawing[d].push_back(Finding(CodeOfProblem(problem.kind), x, y, ProblemWords(problem), objects, settings));
  }

  // Pins against ports, once for each sheet.
  std::set<const DrawSheetStruct*> seen;
  for (size_t i = 1; i < design.instances.size(); ++i) {
    const DesignInstanceStruct& instance = design.instances[i];
    const DrawSheetStruct& sheet = *instance.sheet;
    // A sheet inside a child drawing is shared by every instance of that drawing, so its pins are
    // checked only once; the findings go to the parent's drawing.
    if (!seen.insert(&sheet).second) continue;
    const int parent = design.instances[instance.parent].drawing;
    const DrawingNets& child = *nets[instance.drawing];
    const std::string& child_name = design.drawings[instance.drawing]->name;
    std::set<std::string> pins;
    for (const DrawSheetPinStruct& pin : sheet.pins) {
      pins.insert(pin.name);
      // binary_search needs port_names sorted by NaturalLess, which FindDrawingNets does; the
      // reverse test below compares names exactly through a set.
      if (!std::binary_search(child.port_names.begin(), child.port_names.end(), pin.name, NaturalLess))
        by_drawing[parent].push_back(Finding(CheckCode::kSheetPinNoPort, pin.x, pin.y,
                                             "pin \"" + pin.name + "\" of sheet " + sheet.instance + " has no port in \"" +
                                                 child_name + "\"",
                                             {&sheet}, settings));
    }
    for (const std::string& port : child.port_names)
      if (!pins.count(port))
        by_drawing[parent].push_back(Finding(CheckCode::kPortNoPin, sheet.x1, sheet.y1,
                                             "port \"" + port + "\" of \"" + child_name + "\" has no pin on sheet " +
                                                 sheet.instance,
                                             {&sheet}, settings));
  }

  // References repeated across instances.
  std::map<std::string, std::string> first_use;  // reference -> instance path
  for (size_t i = 0; i < design.instances.size(); ++i) {
    const DesignInstanceStruct& instance = design.instances[i];
    // With only the top there is nothing to compare, so the loop ends at once.
    if (design.instances.size() == 1) break;
    const auto references = InstanceReferences(design, static_cast<int>(i));
    std::set<std::string> here;
    for (const DrawGenericStruct* o = design.drawings[instance.drawing]->objects; o; o = o->next) {
      if (o->kind != kKindLibItem) continue;
      const auto* item = static_cast<const DrawLibItemStruct*>(o);
      const std::string reference = PartReference(DesignPartName(references, *item));
      // Empty references, references starting with '#' and unset ones ending in "?" are not
      // compared.
      if (reference.empty() || reference[0] == '#' || reference.back() == '?') continue;
      if (!here.insert(reference).second) continue;  // the drawing's own check names those
      // The first instance in instance order (the top, then depth first) owns a reference. Each
      // later use is reported in its own drawing at the part, with both paths in the message.
      auto [it, added] = first_use.emplace(reference, instance.path);
      if (!added)
        by_drawing[instance.drawing].push_back(Finding(CheckCode::kNameTwice, item->x, item->y,
                                                       "part name " + reference + " in " + instance.path +
                                                           " also used in " + it->second,
                                                       {item}, settings));
    }
  }

  for (size_t d = 0; d < drawings; ++d) {
    auto& list = by_drawing[d];
    // Sorted by row, then column, code and message; the stable sort keeps the gathering order of
    // findings that are equal in all four.
    std::stable_sort(list.begin(), list.end(), [](const CheckFindingStruct& a, const CheckFindingStruct& b) {
      return std::tie(a.y, a.x, a.code, a.message) < std::tie(b.y, b.x, b.code, b.message);
    });
    // file is the drawing's path as opened, not its display name.
    for (CheckFindingStruct& f : list) out.push_back(DesignFindingStruct{design.drawings[d]->path, std::move(f)});
  }
  return out;
}
