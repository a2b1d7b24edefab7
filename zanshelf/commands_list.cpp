// The switches that report a library's parts: list, map and show.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "zanshelf/commands.h"
#include "zanshelf/file_access.h"
#include "zanshelf/library_text.h"

namespace {

// Parts shown on one line by the show switch.
constexpr int kNamesPerShowLine = 4;

// Opens and reads the library for the read-only switches; false after
// writing their message.
bool ReadLibrary(const std::string& library_file, std::string& content) {
  if (ReadWholeFile(ResolveFileName(library_file), content)) return true;
  std::fprintf(stderr, "Can't open %s for reading\n", library_file.c_str());
  return false;
}

// Calls `visit` with the fields of every DEF line, in library order.
template <typename Visit>
void ForEachDefLine(std::string_view library, Visit visit) {
  std::size_t pos = 0;
  std::string_view line;
  while (NextLine(library, pos, line)) {
    LineFields fields = ScanLine(line);
    if (IsDefLine(fields)) visit(fields);
  }
}

void WriteText(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// The map line of one DEF line: units (0 taken as 1), name and a package
// name guessed from the pin count ("comp014" for 14 pins).
std::string MapLine(const LineFields& def) {
  int units = def.numbers[kDefUnitCountNumber];
  if (units == 0) units = 1;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d\t", units);
  std::string line = buffer;
  line += DefPartName(def);
  std::snprintf(buffer, sizeof buffer, "\tcomp%03d\n", def.numbers[kDefPinCountNumber]);
  return line + buffer;
}

ShelfStatus CannotWrite(const std::string& file) {
  std::fprintf(stderr, "Can't open %s for writting\n", file.c_str());
  return kShelfCannotOpen;
}

}  // namespace

ShelfStatus ListParts(const ShelfRequest& request) {
  const std::string library_file = LibraryFileName(request);
  std::string library;
  if (!ReadLibrary(library_file, library)) return kShelfCannotOpen;
  std::string list = "Library List From " + library_file + "\n";
  ForEachDefLine(library, [&](const LineFields& def) { list += DefPartName(def) + "\n"; });
  const std::string list_file = request.name + ".lst";
  if (!WriteWholeFile(ResolveFileName(list_file), list)) return CannotWrite(list_file);
  return kShelfDone;
}

ShelfStatus MapParts(const ShelfRequest& request) {
  const std::string library_file = LibraryFileName(request);
  std::string library;
  if (!ReadLibrary(library_file, library)) return kShelfCannotOpen;
  const std::string map_file = request.name + ".map";
  AppendFile map;
  if (!map.Open(ResolveFileName(map_file))) return CannotWrite(map_file);
  std::printf("Forming Best Guess Map List From Library %s\n", library_file.c_str());
  std::string text = "#\n# Component -> Part Mapping File\n#\n";
  text += "# Units\tComponent\tPart\n#\n\n";
  ForEachDefLine(library, [&](const LineFields& def) { text += MapLine(def); });
  if (!map.Write(text) || !map.Close()) return CannotWrite(map_file);
  return kShelfDone;
}

ShelfStatus ShowParts(const ShelfRequest& request) {
  const std::string library_file = LibraryFileName(request);
  std::string library;
  if (!ReadLibrary(library_file, library)) return kShelfCannotOpen;
  int shown = 0;
  ForEachDefLine(library, [&](const LineFields& def) {
    WriteText(stdout, shown % kNamesPerShowLine == 0 ? library_file + ":\t" : "\t");
    WriteText(stdout, DefPartName(def));
    if (++shown % kNamesPerShowLine == 0) std::fputs("\n", stdout);
  });
  std::fputs("\n", stdout);
  // The names are what this switch makes: names that never reached the
  // screen or file (a full disk, a closed output) are a failure.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("Can't write to standard output\n", stderr);
    return kShelfCannotOpen;
  }
  return kShelfDone;
}
