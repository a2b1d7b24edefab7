// Times, on one core: converting every file of Debian's KiCad symbol set
// (read, convert, library and map text; target under 10 s); the editor's
// start-up headless with the shipped configuration, and with a
// configuration that loads every converted library; loading the whole
// converted set in-process (target under 1 s); and pattern searches over
// all its parts (target under 50 ms each), with the first reading of the
// maps for the descriptions apart.
// Usage: bench_zanimport [symbol-dir]   (default /usr/share/kicad/symbols)
#include <sys/resource.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/run_program.h"
#include "schematic/file_search.h"
#include "schematic/library.h"
#include "schematic/part_search.h"
#include "zanimport/converter.h"
#include "zanimport/kicad_symbol.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Wall time of the real editor headless on an input script that ends at
// once: start-up and the way out.  Best of three.
double EditorRun(const fs::path& dir, const std::string& zandel) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    auto start = Clock::now();
    RunProgramOptions options;
    options.dir = dir.c_str();
    options.quiet = true;
    RunProgram({zandel}, options);
    best = std::min(best, Since(start));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path symbols = argc > 1 ? argv[1] : "/usr/share/kicad/symbols";
  std::vector<fs::path> files;
  if (fs::is_directory(symbols))
    for (const auto& entry : fs::directory_iterator(symbols))
      if (entry.path().extension() == ".kicad_sym") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::printf("no KiCad symbols in %s: nothing to time\n", symbols.c_str());
    return 0;
  }

  // 1. Conversion of the whole set, in-process.
  const fs::path out = fs::temp_directory_path() / "bench_zanimport";
  fs::remove_all(out);
  fs::create_directories(out);
  size_t symbols_read = 0, converted = 0;
  std::vector<std::string> names;
  auto start = Clock::now();
  for (const fs::path& file : files) {
    std::FILE* in = std::fopen(file.c_str(), "r");
    KiLibrary library = ReadKicadLibrary(in);
    std::fclose(in);
    std::vector<ImportedSymbol> imported = ImportSymbols(library);
    symbols_read += imported.size();
    for (const ImportedSymbol& s : imported) converted += s.parts.empty() ? 0 : 1;
    std::string name = LibraryNameFor(file.stem().string());
    while (std::find(names.begin(), names.end(), name) != names.end()) name += "2";
    names.push_back(name);
    std::ofstream(out / (name + ".lib")) << LibraryText(imported, file.filename().string());
    std::ofstream(out / (name + ".map")) << MapText(imported, file.filename().string(), name);
  }
  const double convert = Since(start);
  std::printf("convert %zu files, %zu symbols (%zu converted): %.2f s (target < 10 s)\n", files.size(),
              symbols_read, converted, convert);

  // 2. Loading every converted library, in-process.
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ",") + name;
  const fs::path here = fs::current_path();
  fs::current_path(out);
  LibraryList libraries;
  LibraryHooks hooks;
  hooks.report = [](const std::string& message) { std::fprintf(stderr, "library: %s\n", message.c_str()); };
  start = Clock::now();
  LoadLibraryList(libraries, list, hooks);
  const double load = Since(start);
  int parts = 0;
  for (const LibraryStruct* l = libraries.head; l != nullptr; l = l->next) parts += PartTreeSize(l->index);
  std::printf("load %d libraries, %d parts: %.3f s (target < 1 s)\n", CountLibraries(libraries), parts, load);

  // 3. Pattern searches over every part.
  for (const char* pattern : {"*555*", "LM3?7*", "*", "74HC595"}) {
    double best = 1e9;
    size_t found = 0;
    for (int run = 0; run < 5; ++run) {
      start = Clock::now();
      found = FindMatchingParts(libraries, pattern).size();
      best = std::min(best, Since(start));
    }
    std::printf("search \"%s\" over %d parts: %zu matches, %.1f ms (target < 50 ms)\n", pattern, parts, found,
                best * 1000);
  }
  {
    // The first search of a session also reads the maps of the libraries
    // whose parts it lists, for their descriptions.
    PartDescriptions descriptions;
    start = Clock::now();
    std::vector<PartMatchStruct> matches = FindMatchingParts(libraries, "*555*");
    for (const PartMatchStruct& m : matches) descriptions.Find(m.library->name, m.entry->name);
    std::printf("first search \"*555*\" with the descriptions of its %zu matches: %.1f ms\n", matches.size(),
                Since(start) * 1000);
  }
  fs::current_path(here);

  // 4. The real editor's start-up: the shipped configuration, then one
  // that loads every converted library.
  const std::string zandel = (fs::path(ProgramDirectory()) / "zandel").string();
  const fs::path session = out / "session";
  fs::create_directories(session);
  std::ofstream(session / "empty.txt") << "";
  setenv("KELP_DISPLAY", "headless", 1);
  setenv("KELP_INPUT", (session / "empty.txt").c_str(), 1);
  std::printf("editor start-up, shipped configuration (example libraries): %.1f ms (target < 50 ms)\n",
              EditorRun(session, zandel) * 1000);
  std::ofstream(session / "Zandel.cfg") << "Mouse TRUE\nLibrariesPath \"" << out.string() << "\"\nLibraries \"" << list
                                        << "\"\n";
  setenv("ZDLLIB", out.c_str(), 1);
  std::printf("editor start-up loading the whole converted set: %.1f ms (target < 1 s)\n",
              EditorRun(session, zandel) * 1000);
  fs::remove_all(out);
  return 0;
}
