/*
 * Loads a hierarchical design. The caller has already read the top drawing, which is indexed
 * first. Loader::Expand then walks its sheet symbols depth first, reading each child file once
 * through the hook and creating one instance per sheet it enters. Instances refer to drawings by
 * index, and one drawing is shared by every instance whose sheet leads to the same canonical path.
 * A sheet that cannot be followed (bad path, missing or unreadable file, recursion, depth,
 * instance count) becomes a DesignProblemStruct and is passed over instead of ending the load.
 * InstanceReferences and DesignPartName then give a part its reference as seen from one instance.
 */
#include "schematic/design.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace {

// The folder part of a path, with its slash ("" for a bare name).
std::string FolderOf(const std::string& path) {
  // For example, "a/b/c.sch" gives "a/b/".
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string Canonical(const std::string& path) {
  // realpath resolves symbolic links and "..", so two spellings of one file give one string. An
  // empty path means the current directory. A path that cannot be resolved gives "".
  char* resolved = ::realpath(path.empty() ? "." : path.c_str(), nullptr);
  if (resolved == nullptr) return "";
  std::string out = resolved;
  std::free(resolved);
  return out;
}

bool HasDotDot(const std::string& name) {
  // Each slash-separated component is compared with exactly "..": "a/../b" is true, while "a/..b"
  // and "..." are false. `start` passes name.size() after the last component, which ends the loop.
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    if (name.compare(start, slash - start, "..") == 0 && slash - start == 2) return true;
    start = slash + 1;
  }
  return false;
}

bool Inside(const std::string& canonical, const std::string& folder) {
  // The slash check keeps "/proj2/x" from counting as inside "/proj". The folder itself is not
  // inside, since the path must be longer.
  if (folder == "/") return true;
  return canonical.size() > folder.size() && canonical.compare(0, folder.size(), folder) == 0 &&
         canonical[folder.size()] == '/';
}

DrawingReadResult ReadPlain(std::FILE* file, const std::string&, DrawGenericStruct** objects,
                            LayerTableStruct* layers) {
  return ReadDrawing(file, objects, layers, {});
}

// Holds the design being filled, the read hook, the canonical top folder that every child must
// stay under, and the set of child files that already failed.
class Loader {
 public:
  // An empty hook is replaced by ReadPlain, so read_ can always be called.
  Loader(DesignStruct& design, const DesignReadHook& read) : design_(design), read_(read ? read : ReadPlain) {}

  void Problem(DesignProblemKind kind, bool error, const DesignDrawingStruct& drawing, int line,
               const std::string& what, const DrawGenericStruct* object = nullptr) {
    // The message reads `"NAME" line N: what`. The line part is left out when the line is 0,
    // meaning unknown.
    std::string message = "\"" + drawing.name + "\"";
    if (line > 0) message += " line " + std::to_string(line);
    message += ": " + what;
    design_.problems.push_back(DesignProblemStruct{kind, error, drawing.name, line, message, &drawing, object});
  }

  // A warning that names its drawing and line itself.
  void Warn(const DesignDrawingStruct& drawing, int line, const std::string& message) {
    design_.problems.push_back(
        DesignProblemStruct{DesignProblemKind::kChildDamaged, false, drawing.name, line, message, &drawing, nullptr});
  }

  // Indexes a drawing's sheets and lines, and reports its repeated
  // instance names, ports and part identities.
  void Index(DesignDrawingStruct& drawing, const std::vector<std::pair<const DrawGenericStruct*, int>>& lines) {
    // The line map is filled first so that the Problem calls below can find the lines of the
    // objects.
    for (const auto& [object, line] : lines) drawing.lines.emplace(object, line);
    std::set<std::string> instances;
    std::map<std::string, const DrawTextStruct*> ports;
    std::set<uint32_t> ids;
    for (DrawGenericStruct* o = drawing.objects; o; o = o->next) {
      if (o->kind == kKindSheet) {
        const auto* sheet = static_cast<const DrawSheetStruct*>(o);
        if (!instances.insert(sheet->instance).second) {
          Problem(DesignProblemKind::kRepeatedInstance, true, drawing, drawing.Line(sheet),
                  "a second sheet named \"" + sheet->instance + "\"; it is not entered", sheet);
          continue;
        }
        // A sheet with a repeated instance name never reaches `sheets`, so Expand never enters it.
        drawing.sheets.push_back(sheet);
      } else if (o->kind == kKindLibItem) {
        auto* item = static_cast<DrawLibItemStruct*>(o);
        if (item->id != 0 && !ids.insert(item->id).second) {
          // A copy of a part that kept its identity: it is the first's no
          // more, and has none until it is given one.
          Problem(DesignProblemKind::kRepeatedId, false, drawing, 0,
                  "part identity " + std::to_string(item->id) + " is on two parts (" + item->part_name +
                      "); the second keeps its own reference");
          item->id = 0;
        }
      }
    }
    for (const DrawTextStruct* port : DrawingPorts(drawing.objects)) {
      // Only a warning: both ports stay in the drawing.
      if (!ports.emplace(port->text, port).second)
        Problem(DesignProblemKind::kRepeatedPort, false, drawing, drawing.Line(port),
                "port \"" + port->text + "\" is there twice", port);
    }
  }

  // The drawing of a sheet's child: found among those read, or read now;
  // -1 when it cannot be had (reported).
  int Child(const DesignInstanceStruct& parent, const DrawSheetStruct& sheet) {
    DesignDrawingStruct& owner = *design_.drawings[parent.drawing];
    const int line = owner.Line(&sheet);
    const std::string& file = sheet.file;
    const std::string at = "sheet \"" + sheet.instance + "\" file \"" + file + "\"";
    // Absolute names and ".." are refused from the text alone, before the file system is touched.
    // Containment through symbolic links is checked after stat, via the canonical path.
    if (file[0] == '/') {
      Problem(DesignProblemKind::kBadSheetPath, true, owner, line, at + " is an absolute name; it is not followed",
              &sheet);
      return -1;
    }
    if (HasDotDot(file)) {
      Problem(DesignProblemKind::kBadSheetPath, true, owner, line, at + " holds \"..\"; it is not followed", &sheet);
      return -1;
    }
    const std::string path = FolderOf(owner.path) + file;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      Problem(DesignProblemKind::kChildMissing, true, owner, line,
              at + " cannot be found: " + std::strerror(errno), &sheet);
      return -1;
    }
    const std::string canonical = Canonical(path);
    if (canonical.empty() || !Inside(canonical, top_folder_)) {
      Problem(DesignProblemKind::kBadSheetPath, true, owner, line,
              at + " leads out of the design's folder; it is not followed", &sheet);
      return -1;
    }
    if (S_ISDIR(st.st_mode)) {
      Problem(DesignProblemKind::kChildNotRegular, true, owner, line, at + " is a folder", &sheet);
      return -1;
    }
    if (!S_ISREG(st.st_mode)) {
      Problem(DesignProblemKind::kChildNotRegular, true, owner, line, at + " is not a regular file", &sheet);
      return -1;
    }
    for (size_t d = 0; d < design_.drawings.size(); ++d)
      if (design_.drawings[d]->canonical == canonical) return static_cast<int>(d);
    // A file that already failed is not read again and not reported again. Path and stat problems,
    // however, are reported for each sheet.
    if (failed_.count(canonical)) return -1;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) {
      Problem(DesignProblemKind::kChildUnreadable, true, owner, line, at + " cannot be read: " + std::strerror(errno),
              &sheet);
      failed_.insert(canonical);
      return -1;
    }
    auto child = std::make_unique<DesignDrawingStruct>();
    child->path = path;
    child->name = RelativeName(canonical);
    child->canonical = canonical;
    const DrawingReadResult result = read_(f, path, &child->objects, &child->layers);
    std::fclose(f);
    if (result.status == DrawingReadStatus::kNotZandel || result.status == DrawingReadStatus::kCannotOpen ||
        result.status == DrawingReadStatus::kNotRegularFile) {
      Problem(DesignProblemKind::kChildUnreadable, true, owner, line, at + " is no drawing file", &sheet);
      failed_.insert(canonical);
      return -1;
    }
    // Any other non-Ok status keeps the child, which may be partly read, and records an error
    // against the child's own name and line.
    if (result.status != DrawingReadStatus::kOk)
      Problem(DesignProblemKind::kChildDamaged, true, *child, result.line, OutputReadMessage(result));
    // The warnings a drawing read alone gets, of each child too.
    const std::string layer_warning = LayerSectionWarning(result, child->name);
    if (!layer_warning.empty()) Warn(*child, result.unended_layer_section, layer_warning);
    for (const std::string& field_warning : FieldLineWarnings(result, child->name)) Warn(*child, 0, field_warning);
    const std::string sheet_warning = HierarchyLineWarning(result, child->name);
    if (!sheet_warning.empty()) Warn(*child, result.bad_hierarchy_line, sheet_warning);
    Index(*child, result.design_lines);
    design_.drawings.push_back(std::move(child));
    // The child was pushed last, so its index is the last one.
    return static_cast<int>(design_.drawings.size() - 1);
  }

  // Walks the sheets depth first with a stack of its own, so that no
  // design makes the program recurse.
  void Expand() {
    struct Pending {
      int instance;
      size_t next_sheet;
    };
    // Each entry holds an instance index and the position of its next sheet. The top instance, 0,
    // starts the walk, so instance indices come out in preorder.
    std::vector<Pending> stack{{0, 0}};
    while (!stack.empty() && !design_.refused) {
      Pending& top = stack.back();
      const DesignInstanceStruct& parent = design_.instances[top.instance];
      const DesignDrawingStruct& drawing = *design_.drawings[parent.drawing];
      if (top.next_sheet >= drawing.sheets.size()) {
        stack.pop_back();
        continue;
      }
      const DrawSheetStruct& sheet = *drawing.sheets[top.next_sheet++];
      // Indices are kept instead of references into `instances`, because the push_back below may
      // move its elements.
      const int parent_index = top.instance;
      const int child = Child(parent, sheet);
      if (child < 0) continue;
      // A drawing that one of the instances above already is: the sheet
      // would contain itself.
      bool recursive = false;
      // Climbs the parent links from the parent up to the top instance.
      for (int a = parent_index; a >= 0 && !recursive; a = design_.instances[a].parent)
        recursive = design_.instances[a].drawing == child;
      DesignDrawingStruct& owner = *design_.drawings[design_.instances[parent_index].drawing];
      if (recursive) {
        Problem(DesignProblemKind::kRecursion, true, owner, owner.Line(&sheet),
                "sheet \"" + sheet.instance + "\" uses \"" + design_.drawings[child]->name +
                    "\", which contains it; it is not entered",
                &sheet);
        continue;
      }
      const int depth = design_.instances[parent_index].depth + 1;
      // Only this sheet is passed over; its siblings are still tried.
      if (depth > kDesignDepthMax) {
        Problem(DesignProblemKind::kTooDeep, true, owner, owner.Line(&sheet),
                "sheet \"" + sheet.instance + "\" is more than " + std::to_string(kDesignDepthMax) +
                    " levels deep; it is not entered",
                &sheet);
        continue;
      }
      if (design_.instances.size() >= static_cast<size_t>(kDesignInstancesMax)) {
        Problem(DesignProblemKind::kTooManyInstances, true, owner, owner.Line(&sheet),
                "the design has more than " + std::to_string(kDesignInstancesMax) + " instances; it is refused", &sheet);
        // The flag ends the whole walk, so no sheet after this one is entered.
        design_.refused = true;
        break;
      }
      DesignInstanceStruct instance;
      instance.drawing = child;
      instance.parent = parent_index;
      instance.sheet = &sheet;
      const std::string& above = design_.instances[parent_index].path;
      // The top is "/", its child "/A" and a grandchild "/A/B".
      instance.path = (above == "/" ? "" : above) + "/" + sheet.instance;
      instance.depth = depth;
      const int index = static_cast<int>(design_.instances.size());
      design_.instances.push_back(std::move(instance));
      design_.instances[parent_index].children.push_back(index);
      stack.push_back(Pending{index, 0});
    }
  }

  void SetTopFolder(const std::string& top_path) {
    // A bare file name uses the current directory as its folder.
    top_folder_ = Canonical(FolderOf(top_path).empty() ? "." : FolderOf(top_path));
  }

 private:
  std::string RelativeName(const std::string& canonical) const {
    // For example, with /p as the top folder, "/p/sub/a.sch" gives "sub/a.sch". Under the root,
    // only the leading slash is dropped.
    if (Inside(canonical, top_folder_))
      return canonical.substr(top_folder_ == "/" ? 1 : top_folder_.size() + 1);
    return canonical;
  }

  DesignStruct& design_;
  DesignReadHook read_;
  std::string top_folder_;
  std::set<std::string> failed_;  // children that could not be read, reported once
};

}  // namespace

int DesignDrawingStruct::Line(const DrawGenericStruct* object) const {
  auto found = lines.find(object);
  // 0 for an object that was never indexed, which Problem treats as no line.
  return found == lines.end() ? 0 : found->second;
}

bool DesignStruct::HasErrors() const {
  // Warnings, whose `error` is false, do not count.
  for (const DesignProblemStruct& p : problems)
    if (p.error) return true;
  return false;
}

// Ports are net-name texts with port scope and a nonempty text, collected in list order.
std::vector<const DrawTextStruct*> DrawingPorts(const DrawGenericStruct* objects) {
  std::vector<const DrawTextStruct*> ports;
  for (const DrawGenericStruct* o = objects; o; o = o->next) {
    if (o->kind != kKindText) continue;
    const auto* text = static_cast<const DrawTextStruct*>(o);
    if (text->layer == kLayerNetNam && text->name_scope == kNamePort && !text->text.empty()) ports.push_back(text);
  }
  return ports;
}

DesignStruct LoadDesign(const std::string& top_path, DrawGenericStruct* top_objects,
                        const std::vector<std::pair<const DrawGenericStruct*, int>>& top_lines,
                        const DesignReadHook& read) {
  DesignStruct design;
  Loader loader(design, read);
  loader.SetTopFolder(top_path);
  // The drawings are held through unique_ptr, so the pointers that problems keep to them survive
  // the vector growing and the design being returned.
  auto top = std::make_unique<DesignDrawingStruct>();
  top->path = top_path;
  top->name = top_path;
  top->canonical = Canonical(top_path);
  top->objects = top_objects;
  // The objects belong to the caller and are marked as not owned by the design.
  top->owned = false;
  DesignDrawingStruct& top_drawing = *top;
  design.drawings.push_back(std::move(top));
  loader.Index(top_drawing, top_lines);
  DesignInstanceStruct instance;
  instance.drawing = 0;
  instance.path = "/";
  design.instances.push_back(std::move(instance));
  loader.Expand();
  return design;
}

std::unordered_map<uint32_t, std::string> InstanceReferences(const DesignStruct& design, int instance) {
  // The chain of instances from this one up to the top's child.
  std::vector<int> chain;
  // The top instance, index 0, has no sheet, so it adds nothing and gives an empty map.
  for (int i = instance; i > 0; i = design.instances[i].parent) chain.push_back(i);
  std::unordered_map<uint32_t, std::string> references;
  // From the nearest sheet outwards, each overwriting: the top wins.
  std::string below;  // the path from the sheet's child down to the instance
  for (int i : chain) {
    const DesignInstanceStruct& at = design.instances[i];
    // For /A/B, B's sheet is applied first with the path "", then A's sheet with the path "B".
    // Each later write overwrites, so the sheet nearest the top decides.
    for (const DrawSheetRefStruct& ref : at.sheet->references)
      if (ref.path == below) references[ref.id] = ref.reference;
    const std::string& name = at.sheet->instance;
    below = below.empty() ? name : name + "/" + below;
  }
  return references;
}

std::string DesignPartName(const std::unordered_map<uint32_t, std::string>& references,
                           const DrawLibItemStruct& item) {
  // Identity 0 means none (Index clears repeated ones), so such a part keeps its own name.
  if (item.id != 0) {
    auto found = references.find(item.id);
    if (found != references.end()) return found->second;
  }
  return item.part_name;
}
