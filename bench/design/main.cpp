// A design of 100 instances of one child drawing of about 1,000 objects
// (the net list benchmark's drawing of 910 wires and 91 parts, two of its
// nets ports), each instance with references of its own: the time of
// loading the design, of its KiCad net list, its SPICE decks (subcircuits
// and flat) and its check, and the peak memory.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/netlist/generated_drawing.h"
#include "schematic/design_annotate.h"
#include "schematic/design_check.h"
#include "schematic/design_netlist.h"
#include "schematic/drawing_file.h"

namespace {

constexpr int kInstances = 100;

double Seconds(const std::function<void()>& work) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void Write(const std::string& name, const DrawGenericStruct* objects) {
  std::FILE* f = std::fopen(name.c_str(), "w");
  WriteDrawing(f, objects, CreateLayerTable(), {"bench"});
  std::fclose(f);
}

}  // namespace

// `--keep DIR`: only writes the design (and its library, bench.lib) to DIR,
// to open it in the editor or profile the programs on it.
int main(int argc, char** argv) {
  char folder[] = "/tmp/bench_design_XXXXXX";
  const bool keep = argc == 3 && std::string(argv[1]) == "--keep";
  if (!keep && ::mkdtemp(folder) == nullptr) return 1;
  const std::string dir = keep ? argv[2] : folder;
  LibraryList libraries;
  bench::LoadLibrary(libraries);

  // The child: ports on the lower wires of its first two parts.
  bench::GeneratedDrawing child(910);
  AssignPartIds(child.objects);
  int objects = 0, parts = 0;
  DrawGenericStruct** tail = &child.objects;
  for (DrawGenericStruct* o = child.objects; o; o = o->next) {
    tail = &o->next;
    ++objects;
    if (o->kind != kKindLibItem) continue;
    auto& item = static_cast<DrawLibItemStruct&>(*o);
    if (parts++ >= 2) continue;
    auto* port = new DrawTextStruct;
    port->layer = kLayerNetNam;
    port->x = static_cast<int16_t>(item.x + 16);
    port->y = static_cast<int16_t>(item.y + 144);
    port->text = parts == 1 ? "A" : "B";
    port->name_scope = kNamePort;
    port->next = o->next;
    o->next = port;
  }
  (void)tail;
  Write(dir + "/child.ZDL", child.objects);

  // The top: a row of sheets chained by wires, pin B of each to pin A of the next.
  DrawGenericStruct* top = nullptr;
  DrawGenericStruct** end = &top;
  for (int i = 0; i < kInstances; ++i) {
    auto* sheet = new DrawSheetStruct;
    sheet->x1 = static_cast<int16_t>(-16000 + i * 300);
    sheet->y1 = 0;
    sheet->x2 = static_cast<int16_t>(sheet->x1 + 200);
    sheet->y2 = 200;
    sheet->instance = "ch" + std::to_string(i + 1);
    sheet->file = "child.ZDL";
    sheet->pins = {{"A", sheet->x1, 100}, {"B", sheet->x2, 100}};
    for (int p = 1; p <= parts; ++p)
      sheet->references.push_back({"", static_cast<uint32_t>(p), "R" + std::to_string((i + 1) * 1000 + p)});
    *end = sheet;
    end = &sheet->next;
    if (i + 1 < kInstances) {
      auto* wire = new DrawPolylineStruct;
      wire->points = {{sheet->x2, 100}, {static_cast<int16_t>(sheet->x2 + 100), 100}};
      *end = wire;
      end = &wire->next;
    }
  }
  Write(dir + "/top.ZDL", top);
  FreeStructList(top);
  top = nullptr;
  if (keep) {
    std::FILE* lib = std::fopen((dir + "/bench.lib").c_str(), "w");
    if (lib == nullptr) return 1;
    std::fputs(bench::kLibrary, lib);
    std::fclose(lib);
    std::printf("the design is in %s (top.ZDL)\n", dir.c_str());
    return 0;
  }

  std::printf("%d instances of a child of %d objects (%d parts)\n", kInstances, objects, parts);
  DrawGenericStruct* read = nullptr;
  DesignStruct design;
  const double load = Seconds([&] {
    FreeStructList(read);
    read = nullptr;
    design = DesignStruct{};
    LayerTableStruct layers = CreateLayerTable();
    std::FILE* f = std::fopen((dir + "/top.ZDL").c_str(), "r");
    const DrawingReadResult result = ReadDrawing(f, &read, &layers, {});
    std::fclose(f);
    design = LoadDesign(dir + "/top.ZDL", read, result.design_lines);
  });
  std::printf("%-22s %8.3f s   (%zu drawings, %zu instances, %zu problems)\n", "load", load, design.drawings.size(),
              design.instances.size(), design.problems.size());
  size_t bytes = 0;
  auto product = [&](const char* what, NetListFormat format, bool flat) {
    const double t = Seconds([&] { bytes = BuildDesignNetList(format, design, libraries, 16, "top", flat).text.size(); });
    std::printf("%-22s %8.3f s   %s (%zu bytes)\n", what, t, t < 1.0 ? "under 1 s" : "OVER 1 s", bytes);
  };
  product("KiCad net list", NetListFormat::kKicad, false);
  product("SPICE, subcircuits", NetListFormat::kSpice, false);
  product("SPICE, flat", NetListFormat::kSpice, true);
  size_t findings = 0;
  const double check = Seconds([&] { findings = CheckDesign(design, libraries, 16).size(); });
  std::printf("%-22s %8.3f s   %s (%zu findings)\n", "check", check, check < 1.0 ? "under 1 s" : "OVER 1 s", findings);
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory %ld MiB\n", usage.ru_maxrss / 1024);
  FreeStructList(read);
  std::filesystem::remove_all(dir);
  return 0;
}
