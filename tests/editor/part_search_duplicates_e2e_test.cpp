// Part names that two converted KiCad libraries both have (VDC in power and
// in simulation_spice, R, C, DIODE, OPAMP, the 74xx and 4xxx "_IEEE"
// twins): the row chosen in the part search is the part placed, bound to
// its library through saving, reading and every net list.  Each duplicate
// name at the level of the routines the editor calls, a sample of them in
// the real editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "schematic/library.h"
#include "schematic/part_search.h"
#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"
#include "saved_drawing.h"
#include "zandel_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScriptExhausted = 3;

fs::path ConvertedDir() { return fs::path(ZANDEL_BIN).parent_path() / kConvertedLibraryFolder; }

// The converted libraries' part names (upper case, without a leading "~"),
// each with the libraries that define it, read from their DEF lines.
std::map<std::string, std::set<std::string>> PartLibraries() {
  std::map<std::string, std::set<std::string>> parts;
  for (const auto& entry : fs::directory_iterator(ConvertedDir())) {
    if (entry.path().extension() != ".lib") continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("DEF ", 0) != 0) continue;
      std::string name = line.substr(4, line.find(' ', 4) - 4);
      if (!name.empty() && name[0] == '~') name.erase(0, 1);
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
      parts[name].insert(entry.path().stem().string());
    }
  }
  return parts;
}

// The names that more than one converted library defines.
std::map<std::string, std::set<std::string>> Duplicates() {
  std::map<std::string, std::set<std::string>> duplicates;
  for (auto& [name, libraries] : PartLibraries())
    if (libraries.size() > 1) duplicates[name] = libraries;
  return duplicates;
}

// Loads `names` in this order, as a library line does: the last is the newest.
void Load(LibraryList& libraries, const std::vector<std::string>& names) {
  for (const std::string& name : names)
    OpenLibrary(libraries, (ConvertedDir() / (name + ".lib")).string(), name, LibraryHooks{});
}

// The rows of the part search for `pattern` that offer the part `name`.
std::vector<PartMatchStruct> RowsOf(const LibraryList& libraries, const std::string& pattern,
                                    const std::string& name) {
  std::vector<PartMatchStruct> rows;
  for (const PartMatchStruct& m : FindMatchingParts(libraries, pattern))
    if (m.entry->name == name) rows.push_back(m);
  return rows;
}

// Every duplicate name: the search offers it once from each library that
// has it; an item of each row, placed as the editor places the chosen row
// (bound to the row's library) and written with its binding line, reads
// back bound to that library and finds that library's definition whatever
// else is loaded; zannet finds each of them there, warns of no rival, and
// KiCad's net list names the row's library as each part's source.
TEST(PartSearchDuplicates, EveryDuplicateNamePlacesTheChosenRowsPart) {
  if (!fs::exists(ConvertedDir() / "device.lib")) GTEST_SKIP() << "the build converted no KiCad libraries";
  const std::map<std::string, std::set<std::string>> duplicates = Duplicates();
  ASSERT_FALSE(duplicates.empty());
  std::printf("%zu names in two or more converted libraries\n", duplicates.size());
  std::set<std::string> involved;
  for (const auto& [name, libraries] : duplicates) involved.insert(libraries.begin(), libraries.end());
  const std::vector<std::string> order(involved.begin(), involved.end());
  LibraryList libraries;
  Load(libraries, order);

  TempDir dir;
  std::string names;
  for (const std::string& l : order) names += (names.empty() ? "" : ",") + l;
  std::string drawing = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:" + names + "\n";
  struct Placed {
    std::string reference, library;
    const LibraryEntryStruct* entry;
  };
  std::vector<Placed> placed;
  for (const auto& [name, having] : duplicates) {
    SCOPED_TRACE(name);
    const std::vector<PartMatchStruct> rows = RowsOf(libraries, name + "*", name);
    std::set<std::string> offered;
    for (const PartMatchStruct& row : rows) offered.insert(row.library->name);
    EXPECT_EQ(offered, having);
    EXPECT_EQ(rows.size(), having.size());
    for (const PartMatchStruct& row : rows) {
      DrawLibItemStruct item;
      item.chip_name = name;
      item.library = row.library->name;
      EXPECT_EQ(FindItemPart(libraries, item), row.entry) << row.library->name;
      const std::string reference = "X" + std::to_string(placed.size() + 1);
      const int x = 256 + 512 * static_cast<int>(placed.size() % 40), y = 256 + 512 * static_cast<int>(placed.size() / 40);
      drawing += "L " + name + " " + reference + " H H " + std::to_string(x) + " " + std::to_string(y) + " " +
                 std::to_string(x) + " " + std::to_string(y) + "\n\t1 " + std::to_string(x) + " " + std::to_string(y) +
                 " 0 0 0 0\n\t1 0 0 -1\nB " + row.library->name + "\n";
      placed.push_back(Placed{reference, row.library->name, row.entry});
    }
  }
  WriteFile("dups.ZDL", drawing);

  // Read back: each item bound to its row's library, finding its definition.
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("dups.ZDL", &saved));
  size_t k = 0;
  for (const DrawGenericStruct* o : saved.objects) {
    if (o->kind != kKindLibItem) continue;
    ASSERT_LT(k, placed.size());
    const auto* item = static_cast<const DrawLibItemStruct*>(o);
    EXPECT_EQ(item->library, placed[k].library) << item->chip_name;
    EXPECT_EQ(FindItemPart(libraries, *item), placed[k].entry) << item->chip_name << " " << placed[k].library;
    ++k;
  }
  EXPECT_EQ(k, placed.size());

  // zannet: no part missing, no rival library; KiCad's sources.
  const fs::path zannet = fs::path(ZANDEL_BIN).parent_path() / "zannet";
  const ProgramRun check = RunProgramIn(fs::current_path(), zannet.string(), {"--check", "dups.ZDL"});
  EXPECT_EQ(check.err, "");
  EXPECT_EQ(check.out.find("NOPART"), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find("TWOLIBS"), std::string::npos) << check.out;
  const ProgramRun kicad = RunProgramIn(fs::current_path(), zannet.string(), {"-f", "kicad", "dups.ZDL"});
  EXPECT_EQ(kicad.status, 0) << kicad.err;
  EXPECT_EQ(kicad.err, "");
  size_t components = 0;
  for (const Placed& p : placed) {
    const size_t at = kicad.out.find("(comp (ref \"" + p.reference + "\")");
    if (at == std::string::npos) continue;  // supply symbols are no components
    ++components;
    const size_t source = kicad.out.find("(libsource (lib \"", at);
    ASSERT_NE(source, std::string::npos);
    EXPECT_EQ(kicad.out.compare(source + 17, p.library.size() + 1, p.library + "\""), 0)
        << p.reference << " " << p.entry->name << " from " << p.library << ": "
        << kicad.out.substr(source, kicad.out.find('\n', source) - source);
  }
  EXPECT_GE(components + 1, placed.size());  // all but power's VDC
}

// The real editor, one session: each part found by a pattern and the row
// of a library other than the newest chosen (the newest once, for
// comparison); the saved drawing binds each item to its row's library, and
// zannet finds every part there.
TEST(PartSearchDuplicates, TheEditorPlacesTheChosenRowsPart) {
  if (!fs::exists(ConvertedDir() / "simuspic.lib") || !fs::exists(ConvertedDir() / "4xxxieee.lib"))
    GTEST_SKIP() << "the build converted no KiCad libraries";
  // Loaded in this order: 4xxx is the newest, simuspic the oldest.
  const std::vector<std::string> order = {"simuspic", "pspice", "power", "4xxxieee", "4xxx"};
  LibraryList libraries;
  Load(libraries, order);
  const struct {
    std::string pattern, name, library;
  } picks[] = {
      {"vdc*", "VDC", "simuspic"},
      {"opamp*", "OPAMP", "simuspic"},
      {"diode*", "DIODE", "simuspic"},
      {"4011*", "4011", "4xxxieee"},
      {"4011*", "4011", "4xxx"},
  };
  std::string script;
  std::string offered;  // the part name the next "Library part name:" offers
  int x = 120;
  for (const auto& p : picks) {
    const std::vector<PartMatchStruct> all = FindMatchingParts(libraries, p.pattern);
    ASSERT_LE(all.size(), 24u) << p.pattern;
    size_t row = 0;
    while (row < all.size() && !(all[row].entry->name == p.name && all[row].library->name == p.library)) ++row;
    ASSERT_LT(row, all.size()) << p.pattern << " " << p.library;
    const LibraryEntryStruct& entry = *all[row].entry;
    script += "key F5\nkey End\n";
    for (size_t i = 0; i < offered.size(); ++i) script += "key Backspace\n";
    script += "type " + p.pattern + "\nkey Enter\n";
    const int rows = static_cast<int>(all.size());
    const int top = 240 - (rows * 12 + 16) / 2 + 8;
    script += "click 320 " + std::to_string(top + 12 * static_cast<int>(row) + 5) + "\n";
    if (entry.unit_count > 1) script += "key Enter\n";  // unit 1, as offered
    script += "click 160 207\n";                      // Transform: Place it
    script += "click " + std::to_string(x) + " 200\n";
    x += 90;
    if (entry.show_name) script += "key n\n";
    if (!entry.prefix.empty()) script += "key n\n";
    if (std::any_of(entry.default_fields.begin(), entry.default_fields.end(),
                    [](const LibraryFieldStruct& f) { return f.name == "Value"; }))
      script += "key Enter\n";
    offered = entry.name;
  }
  TempDir dir;
  std::string names;
  for (const std::string& l : order) names += (names.empty() ? "" : ",") + l;
  WriteFile("empty.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:" + names + "\n");
  WriteFile("Zandel.BND", "DrawLibItem F5 319\nSaveZDLAsNew SV 345\n");
  const ZandelRun run = RunZandel({"empty.ZDL"}, ZandelSetup{"click 60 60\nclick 590 400\n" + script +
                                                             "key 345\nkey Home\ntype saved\nkey Enter\n"});
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  // One list a placement, each offering the chosen part from its library.
  const std::vector<std::string> lists = TraceLines(run, "list \"Find Part\"");
  ASSERT_EQ(lists.size(), std::size(picks));
  for (size_t i = 0; i < lists.size(); ++i)
    EXPECT_NE(lists[i].find("\"" + picks[i].name), std::string::npos) << lists[i];
  SavedDrawing saved;
  ASSERT_TRUE(ReadSaved("saved.ZDL", &saved)) << run.errors;
  std::vector<std::string> bound;
  for (const DrawGenericStruct* o : saved.objects)
    if (o->kind == kKindLibItem) {
      const auto* item = static_cast<const DrawLibItemStruct*>(o);
      bound.push_back(item->chip_name + " " + item->library);
      const LibraryEntryStruct* entry = FindItemPart(libraries, *item);
      ASSERT_NE(entry, nullptr) << item->chip_name;
      EXPECT_EQ(entry, FindPartIn(*FindLibrary(libraries, item->library), item->chip_name));
    }
  std::vector<std::string> expected;
  for (const auto& p : picks) expected.push_back(p.name + " " + p.library);
  std::sort(bound.begin(), bound.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(bound, expected) << run.errors;
  const fs::path zannet = fs::path(ZANDEL_BIN).parent_path() / "zannet";
  const ProgramRun check = RunProgramIn(fs::current_path(), zannet.string(), {"--check", "saved.ZDL"});
  EXPECT_EQ(check.err, "");
  EXPECT_EQ(check.out.find("NOPART"), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find("TWOLIBS"), std::string::npos) << check.out;
}

}  // namespace
