// The list of loaded libraries: searching for library files, loading them
// once each, finding parts.
#include "schematic/library.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "schematic/file_search.h"

namespace {

// Into 0..360 by whole turns; 0 and 360 stay as they are.
int WrapAngle(int angle) {
  if (angle < 0) {
    angle %= 360;
    return angle < 0 ? angle + 360 : angle;
  }
  return angle > 360 ? (angle - 1) % 360 + 1 : angle;
}

}  // namespace

void OrderArcAngles(int& start, int& end) {
  start = WrapAngle(start);
  end = WrapAngle(end);
  if (end < start) end += 360;
}

std::string_view PinName(const LibraryEntryStruct& entry, int n) {
  if (n < 1) return {};
  // One pass over the characters: the names are short, and a part asks for
  // each of its pins in turn.
  const std::string& text = entry.pins_text;
  const size_t size = text.size();
  size_t start = 0;
  for (int i = 1; i < n; ++i) {
    while (start < size && text[start] != '\n') ++start;
    if (start >= size) return {};
    ++start;  // past the '\n'
  }
  if (start >= size) return {};
  size_t end = start;
  while (end < size && text[end] != '\n') ++end;
  return std::string_view(text).substr(start, end - start);
}

int MultiPinNumber(const LibraryEntryStruct& entry, int unit, int k) {
  if (unit < 1 || unit > entry.unit_count || k < 0 || k >= entry.pins_per_unit) return 0;
  size_t at = static_cast<size_t>(unit - 1) * static_cast<size_t>(entry.pins_per_unit) +
              static_cast<size_t>(k);
  return at < entry.multi_table.size() ? entry.multi_table[at] : 0;
}

LibraryList::~LibraryList() {
  while (head != nullptr) FreeLibrary(*this, head);
}

LibraryStruct* FindLibrary(const LibraryList& libraries, std::string_view name) {
  auto found = libraries.by_name.find(std::string(name));
  return found == libraries.by_name.end() || found->second.empty() ? nullptr : found->second.back();
}

void LinkLibrary(LibraryList& libraries, LibraryStruct* library) {
  library->next = libraries.head;
  libraries.head = library;
  ++libraries.changes;
  // The newest of two libraries of one name is the one found, as in the list.
  libraries.by_name[library->name].push_back(library);
}

int CountLibraries(const LibraryList& libraries) {
  int count = 0;
  for (LibraryStruct* lib = libraries.head; lib != nullptr; lib = lib->next) ++count;
  return count;
}

std::vector<LibraryStruct*> ListLibraries(const LibraryList& libraries) {
  std::vector<LibraryStruct*> list;
  for (LibraryStruct* lib = libraries.head; lib != nullptr; lib = lib->next) list.push_back(lib);
  return list;
}

namespace {

// The key of a search by name.  Only the name of the key is compared: one
// key serves every search, so that a search builds no definition and, for
// the usual short names, allocates nothing.
const LibraryEntryStruct& NameKey(std::string_view chip_name) {
  thread_local LibraryEntryStruct key;
  key.name.assign(chip_name);
  return key;
}

}  // namespace

const LibraryEntryStruct* FindPart(const LibraryList& libraries, std::string_view chip_name) {
  const LibraryEntryStruct& key = NameKey(chip_name);
  for (LibraryStruct* lib = libraries.head; lib != nullptr; lib = lib->next) {
    if (const LibraryEntryStruct* entry = PartTreeFind(lib->index, key)) return entry;
  }
  return nullptr;
}

LibraryStruct* FindPartLibrary(const LibraryList& libraries, std::string_view chip_name) {
  const LibraryEntryStruct& key = NameKey(chip_name);
  for (LibraryStruct* lib = libraries.head; lib != nullptr; lib = lib->next) {
    if (PartTreeFind(lib->index, key) != nullptr) return lib;
  }
  return nullptr;
}

const LibraryEntryStruct* FindPartIn(const LibraryStruct& library, std::string_view chip_name) {
  return PartTreeFind(library.index, NameKey(chip_name));
}

const LibraryEntryStruct* FindItemPart(const LibraryList& libraries, const DrawLibItemStruct& item) {
  if (item.library.empty()) return FindPart(libraries, item.chip_name);
  // The item's own string is the key: no copy of the name is made.
  auto found = libraries.by_name.find(item.library);
  if (found == libraries.by_name.end() || found->second.empty()) return nullptr;
  return FindPartIn(*found->second.back(), item.chip_name);
}

void FreeLibrary(LibraryList& libraries, LibraryStruct* library) {
  for (LibraryStruct** link = &libraries.head; *link != nullptr; link = &(*link)->next) {
    if (*link == library) {
      *link = library->next;
      ++libraries.changes;
      auto indexed = libraries.by_name.find(library->name);
      if (indexed != libraries.by_name.end()) {
        std::vector<LibraryStruct*>& same_name = indexed->second;
        same_name.erase(std::remove(same_name.begin(), same_name.end(), library), same_name.end());
        if (same_name.empty()) libraries.by_name.erase(indexed);
      }
      delete library;  // its tree frees the definitions
      return;
    }
  }
}

void OpenLibrary(LibraryList& libraries, const std::string& path, const std::string& name,
                 const LibraryHooks& hooks) {
  if (FindLibrary(libraries, name) != nullptr) return;
  std::string why;
  std::FILE* in = OpenRegularFile(path, &why);
  if (in == nullptr) {
    // A FIFO or a device found as a library is refused, not waited on.
    if (hooks.report)
      hooks.report(why == kNotRegularFile ? "Library \"" + path + "\" is not a regular file"
                                          : "Failed to open library");
    return;
  }
  LibraryReporter warn;
  if (hooks.warn) warn = [&](const std::string& message) { hooks.warn("Library \"" + path + "\", " + message); };
  LibraryReadResult read = ReadLibraryFile(in, hooks.report, warn);
  std::fclose(in);
  if (PartTreeSize(read.tree) == 0) return;
  auto* library = new LibraryStruct;
  library->name = name;
  library->part_count = read.part_count;
  library->index = std::move(read.tree);
  LinkLibrary(libraries, library);
}

namespace {

// The directory of the drawing being read, "" when there is none.
std::string& DrawingDirectory() {
  static std::string directory;
  return directory;
}

// Where the library file `file` is: the current directory, the drawing's
// directory, PATH, the directory that holds the running program (where the
// build and an installation put the shipped libraries), the converted KiCad
// libraries beside it, then ZDLLIB.
std::optional<std::string> LocateLibraryFile(const std::string& file) {
  if (auto found = ResolveFileCaseless(file)) return found;
  const std::string& beside = DrawingDirectory();
  if (!beside.empty() && beside != ".") {
    if (auto found = ResolveFileCaseless(beside == "/" ? "/" + file : beside + "/" + file)) return found;
  }
  if (auto found = SearchCurrentDirAndPath(file)) return found;
  const std::string program_directory = ProgramDirectory();
  if (!program_directory.empty()) {
    if (auto found = ResolveFileCaseless(program_directory + "/" + file)) return found;
  }
  const std::string converted = ConvertedLibraryDirectory();
  if (!converted.empty()) {
    if (auto found = ResolveFileCaseless(converted + "/" + file)) return found;
  }
  const char* zdllib = std::getenv("ZDLLIB");
  if (zdllib == nullptr) return std::nullopt;
  std::string path = std::string(zdllib) + "/" + file;
  if (auto found = ResolveFileCaseless(path)) return found;
  return path;  // opening it reports the failure
}

}  // namespace

std::optional<std::string> FindLibraryFile(const std::string& file) { return LocateLibraryFile(file); }

std::string ConvertedLibraryDirectory() {
  const std::string program_directory = ProgramDirectory();
  if (program_directory.empty()) return {};
  return program_directory + "/" + kConvertedLibraryFolder;
}

std::vector<std::string> LibraryListNames(std::string_view names, bool lower_case) {
  std::vector<std::string> list;
  names = names.substr(0, names.find_first_of("\r\n"));
  while (!names.empty()) {
    size_t comma = names.find(',');
    std::string name(names.substr(0, comma));
    names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
    if (name.empty()) continue;
    if (lower_case) {
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    list.push_back(CutExtension(name));
  }
  return list;
}

void LoadLibraryList(LibraryList& libraries, std::string_view names, const LibraryHooks& hooks) {
  for (const std::string& base : LibraryListNames(names, hooks.lower_case_names)) {
    if (FindLibrary(libraries, base) != nullptr) continue;
    auto path = LocateLibraryFile(base + ".lib");
    if (!path) {
      if (!hooks.not_found) {
        std::fprintf(stderr, "ZANDEL: %s\n", kLibrariesNotFoundMessage);
        std::exit(1);
      }
      hooks.not_found(base);
      continue;
    }
    if (hooks.reading) hooks.reading(*path);
    OpenLibrary(libraries, *path, base, hooks);
  }
}

LibraryDrawingDirectory::LibraryDrawingDirectory(const std::string& drawing_path)
    : previous_(DrawingDirectory()) {
  DrawingDirectory() = DirectoryOf(drawing_path);
}

LibraryDrawingDirectory::~LibraryDrawingDirectory() { DrawingDirectory() = previous_; }
