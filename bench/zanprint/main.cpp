// Times the real zanprint on a large drawing for each output kind: Epson
// single and double density, GIF and raw.  Usage: bench_zanprint [drawing]
// Without a drawing, one of 100,000 objects (wires, buses, dots and texts
// spread over the sheet) is written first.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "schematic/drawing.h"
#include "schematic/drawing_file.h"
#include "schematic/layers.h"

namespace {

namespace fs = std::filesystem;
constexpr int kObjects = 100000;
constexpr int kRuns = 3;

bool WriteLargeDrawing(const std::string& path) {
  std::mt19937 random(1);
  auto coord = [&](int limit) { return static_cast<int16_t>(random() % static_cast<unsigned>(limit)); };
  DrawGenericStruct* head = nullptr;
  for (int i = 0; i < kObjects; ++i) {
    DrawGenericStruct* object = nullptr;
    switch (i % 4) {
      case 0: {
        auto* wire = new DrawPolylineStruct;
        const int16_t x = coord(kSheetWidth), y = coord(kSheetHeight);
        wire->points = {{x, y}, {static_cast<int16_t>(x + 64), y}, {static_cast<int16_t>(x + 64), static_cast<int16_t>(y + 48)}};
        object = wire;
        break;
      }
      case 1: {
        auto* bus = new DrawPolylineStruct;
        bus->layer = kLayerBus;
        bus->width = 3;
        const int16_t x = coord(kSheetWidth), y = coord(kSheetHeight);
        bus->points = {{x, y}, {static_cast<int16_t>(x + 200), y}};
        object = bus;
        break;
      }
      case 2: {
        auto* dot = new DrawConnectionStruct;
        dot->x = coord(kSheetWidth);
        dot->y = coord(kSheetHeight);
        object = dot;
        break;
      }
      default: {
        auto* text = new DrawTextStruct;
        text->x = coord(kSheetWidth);
        text->y = coord(kSheetHeight);
        text->orientation = static_cast<int16_t>(i % 8 == 3);
        text->text = "N" + std::to_string(i);
        object = text;
        break;
      }
    }
    object->next = head;
    head = object;
  }
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  const bool ok = WriteDrawing(f, head, CreateLayerTable(), {});
  FreeStructList(head);
  return std::fclose(f) == 0 && ok;
}

// Runs zanprint in `dir` with its output and messages to /dev/null.
bool RunZanprint(const std::vector<std::string>& args, const fs::path& dir) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(ZANPRINT_BIN)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZANPRINT_BIN, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path dir = fs::temp_directory_path() / ("bench_zanprint_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string drawing = argc > 1 ? fs::absolute(argv[1]).string() : (dir / "large.ZDL").string();
  if (argc <= 1 && !WriteLargeDrawing(drawing)) {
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
      if (!RunZanprint(args, dir)) {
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
