// Every symbol of Debian's KiCad symbol set: converted or refused with a
// reason; what is converted reads back through the library loader with
// every pin where KiCad has it, with KiCad's name and number.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/zanimport/import_check.h"

namespace {

// Pins are found by `KiCad`'s own number and the drawing is found through its parent chain, so
// both are checked here directly against the installed files.
constexpr const char* kDebianSymbols = "/usr/share/kicad/symbols";

// Follows the extends chain up to 8 steps to the symbol holding the drawing and returns nullptr
// when a named parent is missing; after 8 steps it returns the symbol reached even if that one
// still extends another.
const KiSymbol* DrawingOf(const KiLibrary& library, const KiSymbol& symbol) {
  const KiSymbol* at = &symbol;
  for (int depth = 0; depth < 8 && !at->extends.empty(); ++depth) {
    auto it = std::find_if(library.symbols.begin(), library.symbols.end(),
                           [&](const KiSymbol& s) { return s.name == at->extends; });
    if (it == library.symbols.end()) return nullptr;
    at = &*it;
  }
  return at;
}

TEST(DebianSymbolSet, EverySymbolConvertsOrIsRefusedWithAReason) {
  if (!std::filesystem::is_directory(kDebianSymbols)) GTEST_SKIP() << "kicad-symbols is not installed";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kDebianSymbols))
    if (entry.path().extension() == ".kicad_sym") files.push_back(entry.path());
  // Sorting fixes the order in which files are read, so traces and the printed counts come out the
  // same on every run.
  std::sort(files.begin(), files.end());
  // Fewer than 101 files fails the test, so a nearly empty directory cannot pass it.
  ASSERT_GT(files.size(), 100u);
  int read = 0, converted = 0;
  std::map<std::string, int> reasons;
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    std::FILE* in = std::fopen(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    KiLibrary library = ReadKicadLibrary(in);
    std::fclose(in);
    ASSERT_EQ(library.error, "");
    std::vector<ImportedSymbol> symbols = ImportSymbols(library);
    // One `ImportedSymbol` per `KiCad` symbol, so index i pairs `symbols[i]` with
    // `library.symbols[i]` below.
    ASSERT_EQ(symbols.size(), library.symbols.size());
    std::vector<std::string> faults;
    LibraryReadResult loaded = LoadImported(LibraryText(symbols, path.filename()), &faults);
    ASSERT_TRUE(faults.empty()) << faults.front();
    int parts = 0;
    for (size_t i = 0; i < symbols.size(); ++i) {
      ++read;
      const ImportedSymbol& symbol = symbols[i];
      // A refused symbol must carry a reason and must not be malformed; refusals are tallied by
      // `refusal_kind` for the printed summary.
      if (symbol.parts.empty()) {
        EXPECT_FALSE(symbol.refusal.empty()) << symbol.kicad_name;
        EXPECT_FALSE(symbol.malformed) << symbol.kicad_name << ": " << symbol.refusal;
        ++reasons[symbol.refusal_kind];
        continue;
      }
      ++converted;
      parts += static_cast<int>(symbol.parts.size());
      // A derived symbol is checked against its parent's drawing.
      const KiSymbol* drawing = DrawingOf(library, library.symbols[i]);
      ASSERT_NE(drawing, nullptr) << symbol.kicad_name;
      std::string difference = CompareImported(*drawing, symbol, loaded.tree);
      EXPECT_EQ(difference, "") << symbol.kicad_name;
      for (const ImportedPart& part : symbol.parts) EXPECT_LE(part.name.size(), kPartNameMax);
    }
    // Parts are looked up by name, so two parts sharing a name would leave the tree with fewer
    // entries than parts.
    EXPECT_EQ(PartTreeSize(loaded.tree), parts) << "part names are not unique";
  }
  std::string counts;
  for (const auto& [reason, count] : reasons) counts += reason + ": " + std::to_string(count) + "\n";
  std::printf("read %d, converted %d\n%s", read, converted, counts.c_str());
  // Requires at least 95% converted in integers: with 2000 read, 1900 converted gives 190000 ≥
  // 190000 and passes, 1899 fails.
  EXPECT_GE(converted * 100, read * 95) << counts;
}

}  // namespace
