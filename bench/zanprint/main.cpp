// Times the real zanprint on a large drawing for each output kind: Epson
// single and double density, GIF and raw.  Usage: bench_zanprint [drawing]
// Without a drawing, one of 100,000 objects of every kind is generated first.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/run_program.h"
#include "generate.h"
#include "schematic/drawing.h"
#include "schematic/drawing_file.h"
#include "schematic/layers.h"

namespace {

namespace fs = std::filesystem;
constexpr int kObjects = 100000;
constexpr int kRuns = 3;

// The one part the generated drawing places: a two-unit gate with a body,
// a bubble and pins.
const char* const kLibrary =
    "ZANDEL-LIB Version 1\n"
    "DEF 74LS00 U 4 0 1 2 2\nPINS\n1A\n~1Y\n2A\n2Y\nENDPINS\nMULTI\n1 2\n3 4\nENDMULTI\n"
    "DRAW\nS 0 -2 -2 2 2\nC 2 0 0 1\nA 2 0 0 2 -90 90\nENDDRAW\nENDDEF\n";

// The drawing benchmark's generator, with every lib item naming the part
// of the library beside it (a nameless one could not be drawn).
bool WriteLargeDrawing(const fs::path& dir) {
  DrawGenericStruct* head = GenerateDrawing(kObjects);
  for (DrawGenericStruct* o = head; o != nullptr; o = o->next) {
    if (o->kind == kKindLibItem) static_cast<DrawLibItemStruct*>(o)->chip_name = "74LS00";
  }
  std::FILE* f = std::fopen((dir / "large.ZDL").c_str(), "w");
  const bool ok = f != nullptr && WriteDrawing(f, head, CreateLayerTable(), {"ttl"});
  FreeStructList(head);
  if (f == nullptr || std::fclose(f) != 0 || !ok) return false;
  std::FILE* lib = std::fopen((dir / "ttl.lib").c_str(), "w");
  return lib != nullptr && std::fputs(kLibrary, lib) >= 0 && std::fclose(lib) == 0;
}

// Runs zanprint in `dir` with its output and messages to /dev/null.
bool RunZanprint(const std::vector<std::string>& args, const fs::path& dir) {
  std::vector<std::string> argv{ZANPRINT_BIN};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, {.dir = dir.c_str(), .quiet = true});
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path dir = fs::temp_directory_path() / ("bench_zanprint_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string drawing = argc > 1 ? fs::absolute(argv[1]).string() : (dir / "large.ZDL").string();
  // A drawing given runs beside its own libraries; its output goes nowhere.
  const fs::path run_dir = argc > 1 ? fs::path(drawing).parent_path() : dir;
  if (argc <= 1 && !WriteLargeDrawing(dir)) {
    std::fprintf(stderr, "cannot write the drawing\n");
    return 1;
  }
  const struct {
    const char* kind;
    std::vector<std::string> switches;
  } kinds[] = {{"epson", {}}, {"epson -d", {"-d"}}, {"gif", {"-g"}}, {"raw", {"-r"}}};
  std::printf("zanprint on %s (mean of %d runs)\n", argc > 1 ? argv[1] : "100,000 generated objects", kRuns);
  for (const auto& k : kinds) {
    std::vector<std::string> args = k.switches;
    args.push_back(drawing);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) {
      if (!RunZanprint(args, run_dir)) {
        std::fprintf(stderr, "zanprint %s failed\n", k.kind);
        return 1;
      }
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kRuns;
    std::printf("  %-9s %8.1f ms\n", k.kind, ms);
  }
  fs::remove_all(dir);
  return 0;
}
