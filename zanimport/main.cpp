// Zanimport: converts KiCad symbol libraries (".kicad_sym") into part
// libraries, one library and one map per file.
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "schematic/atomic_file.h"
#include "schematic/file_search.h"
#include "schematic/standard_streams.h"
#include "zanimport/converter.h"
#include "zanimport/kicad_symbol.h"

namespace {

constexpr const char* kUsage = "Usage: zanimport [-o Directory] [-f] [-z] [--] File.kicad_sym...\n";
constexpr const char* kBanner =
    "Zanimport - KiCad symbol libraries to Zandel part libraries, version 1.0\n"
    "Built " __DATE__ "\n";
// Exit statuses.
constexpr int kExitDone = 0;
constexpr int kExitFault = 1;   // an input malformed or unreadable, a library not replaced, a write failed
constexpr int kExitUsage = 2;   // a wrong command line
constexpr int kExitBanner = -1; // -z, as the other programs

// Files stay in command-line order; the directory defaults to the current one.
struct Arguments {
  std::string directory = ".";
  bool force = false;
  std::vector<std::string> files;
};

[[noreturn]] void UsageError(const std::string& message) {
  std::fprintf(stderr, "zanimport: %s\n%s", message.c_str(), kUsage);
  std::exit(kExitUsage);
}

// An argument not starting with "-", an empty argument and everything after "--" are files, so
// options and files may be mixed. A lone "-" is an unknown option. -z exits at once, before later
// arguments are checked. A repeated -o keeps the last directory.
Arguments ParseArguments(int argc, char** argv) {
  Arguments args;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (options_ended || arg.empty() || arg[0] != '-') {
      args.files.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "-z") {
      std::fprintf(stderr, "%s%s", kUsage, kBanner);
      std::exit(kExitBanner);
    } else if (arg == "-f") {
      args.force = true;
    } else if (arg == "-o") {
      if (i + 1 >= argc) UsageError("Option -o needs a directory.");
      // The pre-increment consumes the directory, so it is not taken as a file even when it begins
      // with "-".
      args.directory = argv[++i];
    } else {
      UsageError("Unknown option \"" + arg + "\".");
    }
  }
  if (args.files.empty()) UsageError("No file to convert.");
  return args;
}

// "dir/Device.kicad_sym" gives "Device". Only the last dot is cut, so "a.b.kicad_sym" gives "a.b",
// and a name starting with its only dot, such as ".x", stays whole. Only "/" separates
// directories.
std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return base;
}

// A library name not yet given in this run: the last characters make way
// for a number.
std::string UniqueLibraryName(const std::string& wanted, std::set<std::string>& given) {
  // Names keep to 8 characters: a taken "device" becomes "device2". A taken "connecto" becomes
  // "connect2", "connect3" and so on, and at 10 "connec10".
  if (given.insert(wanted).second) return wanted;
  for (int n = 2;; ++n) {
    std::string digits = std::to_string(n);
    std::string name = wanted.substr(0, 8 - digits.size()) + digits;
    if (given.insert(name).second) return name;
  }
}

// Writes the library and its map, each whole, or neither: both are made
// ready before either is put in place, and a map put in place is taken
// away again when the library then cannot be written.
bool WriteLibraryAndMap(const std::string& lib_path, const std::string& lib_text, const std::string& map_path,
                        const std::string& map_text) {
  AtomicFile lib, map;
  // The map is opened before the library; if either open fails, the function returns before
  // anything is committed.
  for (auto [file, path] : {std::pair{&map, &map_path}, std::pair{&lib, &lib_path}}) {
    if (!file->Open(*path)) {
      std::fprintf(stderr, "zanimport: cannot write %s: %s\n", path->c_str(), std::strerror(errno));
      return false;
    }
  }
  struct stat st;
  // This is checked before the commit, so a later library failure removes the map only when this
  // call created it.
  bool map_existed = stat(map_path.c_str(), &st) == 0;
  std::string error;
  if (!map.Commit(map_text, &error)) {
    std::fprintf(stderr, "zanimport: cannot write %s: %s\n", map_path.c_str(), error.c_str());
    return false;
  }
  if (!lib.Commit(lib_text, &error)) {
    std::fprintf(stderr, "zanimport: cannot write %s: %s\n", lib_path.c_str(), error.c_str());
    if (!map_existed) std::remove(map_path.c_str());
    return false;
  }
  return true;
}

// The counts of a run.
struct Totals {
  // read counts every symbol of each file that parsed; converted, parts, refused and reasons count
  // only files whose library and map were written.
  int read = 0, converted = 0, parts = 0, refused = 0;
  std::map<std::string, int> reasons;
};

// Converts one file; false when something about it went wrong.
bool ConvertFile(const std::string& path, const Arguments& args, std::set<std::string>& given, Totals& totals) {
  std::string why;
  std::FILE* in = OpenRegularFile(path, &why);
  if (in == nullptr) {
    std::fprintf(stderr, "zanimport: %s: %s\n", path.c_str(), why.c_str());
    return false;
  }
  KiLibrary library = ReadKicadLibrary(in);
  std::fclose(in);
  // A file-level error drops the whole file, including the symbols read before it.
  if (!library.error.empty()) {
    std::fprintf(stderr, "zanimport: %s, %s; nothing written for it\n", path.c_str(), library.error.c_str());
    return false;
  }
  std::vector<ImportedSymbol> symbols = ImportSymbols(library, BaseName(path));
  bool ok = true;
  int converted = 0, refused = 0, parts = 0;
  std::map<std::string, int> reasons;
  // Counted before writing, so the symbols of a file whose write fails still count as read.
  totals.read += static_cast<int>(symbols.size());
  for (const ImportedSymbol& symbol : symbols) {
    if (symbol.parts.empty()) {
      ++refused;
      ++reasons[symbol.refusal_kind];
      // Only malformed refusals are printed and fail the file; refusals caused by the format's
      // limits are only counted.
      if (symbol.malformed) {
        std::fprintf(stderr, "zanimport: %s, symbol \"%s\": %s\n", path.c_str(), symbol.kicad_name.c_str(),
                     symbol.refusal.c_str());
        ok = false;
      }
    } else {
      ++converted;
      parts += static_cast<int>(symbol.parts.size());
    }
  }
  // Two inputs "a/Device.kicad_sym" and "b/Device.kicad_sym" get "device" and "device2". The name
  // is reserved even if this file then stops at the existence check.
  std::string name = UniqueLibraryName(LibraryNameFor(BaseName(path)), given);
  std::string lib_path = args.directory + "/" + name + ".lib";
  std::string map_path = args.directory + "/" + name + ".map";
  struct stat st;
  for (const std::string& existing : {lib_path, map_path}) {
    // An existing .lib or .map alone stops this file unless -f is given; nothing is written for it
    // then.
    if (!args.force && stat(existing.c_str(), &st) == 0) {
      std::fprintf(stderr, "zanimport: %s exists; -f replaces it\n", existing.c_str());
      return false;
    }
  }
  // Only the base name with the KiCad extension reaches LibraryText and MapText, not the path's
  // directories.
  std::string source = BaseName(path) + ".kicad_sym";
  if (!WriteLibraryAndMap(lib_path, LibraryText(symbols, source), map_path, MapText(symbols, source, name)))
    return false;
  // Only what was written counts as converted.
  totals.converted += converted;
  totals.refused += refused;
  totals.parts += parts;
  for (const auto& [reason, count] : reasons) totals.reasons[reason] += count;
  std::printf("%s -> %s: %zu symbols, %d converted, %d refused\n", path.c_str(), lib_path.c_str(), symbols.size(),
              converted, refused);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  EnsureStandardStreams();
  // With SIGXFSZ ignored, going past a file-size limit makes the write fail with an error instead
  // of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // Line buffering makes each file's summary appear as soon as that file is done, even when stdout
  // is a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Arguments args = ParseArguments(argc, argv);
  std::set<std::string> given;
  Totals totals;
  int status = kExitDone;
  for (const std::string& file : args.files) {
    // Every file is tried even after one fails; any failure makes the status 1.
    if (!ConvertFile(file, args, given, totals)) status = kExitFault;
  }
  std::printf("Symbols read: %d, converted: %d (into %d parts), refused: %d\n", totals.read, totals.converted,
              totals.parts, totals.refused);
  // Reasons print in the map's sorted order, each with its count.
  for (const auto& [reason, count] : totals.reasons) std::printf("  refused, %s: %d\n", reason.c_str(), count);
  return status;
}
