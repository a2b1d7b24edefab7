// zanplot on a design of many drawings: the real program's PDF read back by
// poppler (its pages, their headings and references, the named pages and
// the links on the sheets), the SVG and PNG files of each instance, the
// designs with errors drawn as far as they go, and those refused whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/png_image.h"
#include "tests/common/run_program.h"
#include "tests/common/temp_dir.h"
#include "zanplot/design_pages.h"

namespace {

namespace fs = std::filesystem;

bool Installed(const char* tool) {
  const std::string path = tool;
  return !path.empty() && path.find("NOTFOUND") == std::string::npos;
}

ProgramRun RunTool(const std::string& program, const std::vector<std::string>& args) {
  ProgramRunOptions options;
  // No configuration is found on the way: white paper.
  options.env = std::vector<std::string>{"PATH=/usr/bin:/bin"};
  return RunProgramIn(fs::current_path(), program, args, options);
}

ProgramRun Zanplot(const std::vector<std::string>& args) { return RunTool(ZANPLOT_BIN, args); }

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool HasWord(const std::string& text, const std::string& word) {
  const std::vector<std::string> words = Words(text);
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The text of one page of a PDF, as poppler lays it out.
// `layout`: as laid out on the page (the heading first); else in the order
// drawn, where texts that touch stay apart.
std::string PageText(const std::string& pdf, int page, bool layout) {
  const ProgramRun run = RunTool(PDFTOTEXT_BIN, {"-f", std::to_string(page), "-l", std::to_string(page),
                                                 layout ? "-layout" : "-raw", pdf, "page.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  return ReadFile("page.txt");
}

int PageCount(const std::string& pdf) {
  const ProgramRun run = RunTool(PDFINFO_BIN, {pdf});
  EXPECT_EQ(run.status, 0) << run.err;
  std::smatch m;
  if (!std::regex_search(run.out, m, std::regex(R"re(Pages:\s+(\d+))re"))) return -1;
  return std::stoi(m[1]);
}

// The PDF's named destinations as poppler lists them: name and page.
std::vector<std::pair<std::string, int>> Destinations(const std::string& pdf) {
  const ProgramRun run = RunTool(PDFINFO_BIN, {"-dests", pdf});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::pair<std::string, int>> dests;
  const std::regex line(R"re(^\s*(\d+)\s+\[.*\]\s+"(.*)"$)re");
  std::istringstream in(run.out);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    if (std::regex_match(l, m, line)) dests.emplace_back(m[2], std::stoi(m[1]));
  }
  return dests;
}

struct Box {
  double x1, y1, x2, y2;  // points, y down from the page's top
};

// The text of object `number` of a PDF (up to its "endobj").
std::string PdfObject(const std::string& bytes, const std::string& number) {
  std::smatch m;
  if (!std::regex_search(bytes, m, std::regex("(^|\\n)" + number + " 0 obj\\n"))) return "";
  const size_t start = m.position(0) + m.length(0);
  return bytes.substr(start, bytes.find("endobj", start) - start);
}

// The links that go to a named destination on page `page` (from 1; 0:
// every page), each its destination's name and its area turned to y down
// on a page of height `height`.  The pages are found through the page
// tree's kids, the links through each page's annotations.
std::vector<std::pair<std::string, Box>> Links(const std::string& pdf, int page, double height) {
  const std::string bytes = ReadFile(pdf);
  std::vector<std::pair<std::string, Box>> links;
  std::smatch kids;
  if (!std::regex_search(bytes, kids, std::regex(R"re(/Kids \[([\d R]*)\])re"))) return links;
  const std::string refs = kids[1];
  const std::regex ref(R"re((\d+) 0 R)re");
  int at = 0;
  for (auto k = std::sregex_iterator(refs.begin(), refs.end(), ref); k != std::sregex_iterator(); ++k) {
    ++at;
    if (page != 0 && at != page) continue;
    const std::string page_object = PdfObject(bytes, (*k)[1]);
    std::smatch annots;
    if (!std::regex_search(page_object, annots, std::regex(R"re(/Annots \[([\d R]*)\])re"))) continue;
    const std::string list = annots[1];
    for (auto a = std::sregex_iterator(list.begin(), list.end(), ref); a != std::sregex_iterator(); ++a) {
      const std::string annot = PdfObject(bytes, (*a)[1]);
      std::smatch m;
      if (annot.find("/Subtype /Link") == std::string::npos ||
          !std::regex_search(annot, m,
                             std::regex(R"re(/Rect \[ ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+) \]\s*/Dest \(([^)]*)\))re")))
        continue;
      links.emplace_back(m[5],
                         Box{std::stod(m[1]), height - std::stod(m[4]), std::stod(m[3]), height - std::stod(m[2])});
    }
  }
  return links;
}

// Where poppler finds each word of a page: the word and its box.
std::vector<std::pair<std::string, Box>> WordBoxes(const std::string& pdf, int page, double* height) {
  const ProgramRun run = RunTool(PDFTOTEXT_BIN, {"-f", std::to_string(page), "-l", std::to_string(page), "-bbox", pdf,
                                             "words.html"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string html = ReadFile("words.html");
  std::smatch m;
  if (std::regex_search(html, m, std::regex(R"re(<page width="[\d.]+" height="([\d.]+)")re"))) *height = std::stod(m[1]);
  std::vector<std::pair<std::string, Box>> words;
  const std::regex word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
    const auto& w = *it;
    words.emplace_back(w[5], Box{std::stod(w[1]), std::stod(w[2]), std::stod(w[3]), std::stod(w[4])});
  }
  return words;
}

// Checks that each sheet of `page` named in `sheets` ({instance name, the
// destination its link must lead to}) has a link over its name.
void ExpectLinksOverNames(const std::string& pdf, int page,
                          const std::vector<std::pair<std::string, std::string>>& sheets) {
  double height = 0;
  const auto words = WordBoxes(pdf, page, &height);
  ASSERT_GT(height, 0);
  const auto links = Links(pdf, page, height);
  for (const auto& [name, dest] : sheets) {
    SCOPED_TRACE(name);
    const auto word = std::find_if(words.begin(), words.end(), [&](const auto& w) { return w.first == name; });
    ASSERT_NE(word, words.end());
    const Box& at = word->second;
    int over = 0;
    for (const auto& [to, area] : links) {
      const bool covers = area.x1 <= at.x1 + 0.5 && at.x2 <= area.x2 + 0.5 && area.y1 <= at.y1 + 0.5 &&
                          at.y2 <= area.y2 + 0.5;
      if (covers) {
        EXPECT_EQ(to, dest);
        ++over;
      }
    }
    EXPECT_EQ(over, 1);
  }
}

void CopyExample() {
  for (const auto& e : fs::directory_iterator(std::string(EXAMPLES_DIR) + "/amplifier"))
    fs::copy_file(e.path(), e.path().filename());
}

const std::string kHead =
    "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:t\n"
    "ZANLAYER 13  0\n    Wire   15  2  0\n     Bus   15  1  1\n    Gate   15  1  2\n    IEEE   15  1  3\n"
    "  PinFun   15  1  4\n  PinNum   15  1  5\n  PinNam   15  1  6\n  RefDes   15  1  7\n    Attr   15  1  8\n"
    "  Device   15  1  9\n   Notes   15  1 10\n  NetNam   15  1 11\n     Pin   15  1 12\n   Frame    3  2 13\n"
    "ZANLAYER END\n";

const std::string kLibrary = "ZANDEL-LIB Version 1\nDEF BOX U 0 0 0 0\nDRAW\nS 2 -8 -8 8 8\nENDDRAW\nENDDEF\n";

// A part of identity `id` named `name`, its names beside it.
std::string Part(const std::string& chip, const std::string& name, int id, int x = 400, int y = 400) {
  const std::string xs = std::to_string(x), ys = std::to_string(y);
  return "L " + chip + " " + name + " H H " + std::to_string(x + 200) + " " + ys + " " + std::to_string(x + 200) +
         " " + std::to_string(y + 60) + "\n\t1 " + xs + " " + ys + " " + std::to_string(x - 64) + " " +
         std::to_string(y - 64) + " " + std::to_string(x + 64) + " " + std::to_string(y + 64) + "\n\t1 0 0 -1\nI " +
         std::to_string(id) + "\n";
}

// Two levels, the middle drawing used twice: /, /ch1, /ch1/amp, /ch2,
// /ch2/amp, each with references of its own from the top's r lines.
void WriteNestedDesign(const std::string& top_extra = "", const std::string& mid_extra = "") {
  WriteFile("t.lib", kLibrary);
  WriteFile("leaf.ZDL", kHead + Part("BOX", "U1", 1));
  WriteFile("mid.ZDL", kHead + Part("BOX", "M1", 1) + "S 1000 200 1600 800 amp leaf.ZDL\n" + mid_extra);
  WriteFile("top.ZDL", kHead + Part("BOX", "TOP1", 1) +
                           "S 1000 200 1600 800 ch1 mid.ZDL\nr 1 M11\nd amp\nr 1 U11\n"
                           "S 1000 1200 1600 1800 ch2 mid.ZDL\nr 1 M21\nd amp\nr 1 U21\n" +
                           top_extra);
}

struct PageCase {
  const char* path;                 // the heading
  std::vector<std::string> shown;   // references on the page
  std::vector<std::string> absent;  // references of other instances, and the drawing's own where replaced
};

void ExpectPages(const std::string& pdf, const std::vector<PageCase>& pages) {
  ASSERT_EQ(PageCount(pdf), static_cast<int>(pages.size()));
  std::vector<std::pair<std::string, int>> expected;
  for (size_t i = 0; i < pages.size(); ++i) {
    const PageCase& c = pages[i];
    SCOPED_TRACE(c.path);
    const std::vector<std::string> words = Words(PageText(pdf, static_cast<int>(i) + 1, true));
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words[0], c.path);
    const std::string text = PageText(pdf, static_cast<int>(i) + 1, false);
    for (const std::string& r : c.shown) EXPECT_TRUE(HasWord(text, r)) << r << " in\n" << text;
    for (const std::string& r : c.absent) EXPECT_FALSE(HasWord(text, r)) << r << " in\n" << text;
    expected.emplace_back(c.path, static_cast<int>(i) + 1);
  }
  auto dests = Destinations(pdf);
  std::sort(dests.begin(), dests.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dests, expected);
}

class ZanplotDesign : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {PDFTOTEXT_BIN, PDFINFO_BIN, XMLLINT_BIN})
      if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  TempDir dir_;
};

// The example: the top, its two channels and the supply, each page with
// its own references, and the top's sheets linked to their pages.
TEST_F(ZanplotDesign, ExampleToOnePdfWithAPagePerInstance) {
  CopyExample();
  const ProgramRun run = Zanplot({"-o", "design.pdf", "amplifier.ZDL"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ExpectPages("design.pdf", {
                                {"/", {"R1", "R2", "V1", "V2", "ch1", "ch2", "psu"}, {"R101", "R201"}},
                                {"/ch1", {"R101", "R102", "R103", "E101"}, {"R1", "R201", "E1", "E201"}},
                                {"/ch2", {"R201", "R202", "R203", "E201"}, {"R1", "R101", "E1", "E101"}},
                                {"/psu", {"V301"}, {"V1"}},
                            });
  ExpectLinksOverNames("design.pdf", 1, {{"ch1", "/ch1"}, {"ch2", "/ch2"}, {"psu", "/psu"}});
  EXPECT_EQ(Links("design.pdf", 0, 0).size(), 3u);
  // To standard output: the same document.
  ProgramRunOptions options;
  options.env = std::vector<std::string>{"PATH=/usr/bin:/bin"};
  options.stdout_path = (fs::current_path() / "out.pdf").string();
  const ProgramRun out = RunProgramIn(fs::current_path(), ZANPLOT_BIN, {"-T", "pdf", "amplifier"}, options);
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(PageCount("out.pdf"), 4);
}

// Two levels and a drawing used twice: depth first from the top, each
// instance with the references the top gives it, every level's sheets
// linked to their own instances' pages.
TEST_F(ZanplotDesign, NestedDesignPagesDepthFirst) {
  WriteNestedDesign();
  const ProgramRun run = Zanplot({"-o", "nested.pdf", "top.ZDL"});
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectPages("nested.pdf", {
                                {"/", {"TOP1", "ch1", "ch2"}, {"M11", "U11"}},
                                {"/ch1", {"M11", "amp"}, {"M1", "M21", "U11"}},
                                {"/ch1/amp", {"U11"}, {"U1", "U21"}},
                                {"/ch2", {"M21", "amp"}, {"M1", "M11"}},
                                {"/ch2/amp", {"U21"}, {"U1", "U11"}},
                            });
  ExpectLinksOverNames("nested.pdf", 1, {{"ch1", "/ch1"}, {"ch2", "/ch2"}});
  ExpectLinksOverNames("nested.pdf", 2, {{"amp", "/ch1/amp"}});
  ExpectLinksOverNames("nested.pdf", 4, {{"amp", "/ch2/amp"}});
  EXPECT_TRUE(Links("nested.pdf", 3, 0).empty());
  std::vector<std::string> targets;
  for (const auto& link : Links("nested.pdf", 0, 0)) targets.push_back(link.first);
  std::sort(targets.begin(), targets.end());
  EXPECT_EQ(targets, (std::vector<std::string>{"/ch1", "/ch1/amp", "/ch2", "/ch2/amp"}));
}

// SVG and PNG: a file per instance, named from -o's stem and the path,
// each headed with its path and drawn with its references; nothing else
// is left in the folder.
TEST_F(ZanplotDesign, SvgAndPngFilePerInstance) {
  WriteNestedDesign();
  fs::create_directory("pics");
  struct Case {
    const char* instance;
    const char* reference;
  };
  const Case instances[] = {{"", "TOP1"}, {"-ch1", "M11"}, {"-ch1-amp", "U11"}, {"-ch2", "M21"}, {"-ch2-amp", "U21"}};
  for (const char* ext : {".svg", ".png"}) {
    SCOPED_TRACE(ext);
    const ProgramRun run = Zanplot({"-o", std::string("pics/out") + ext, "top.ZDL"});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  std::set<std::string> expected, found;
  for (const auto& e : fs::directory_iterator("pics")) found.insert(e.path().filename().string());
  for (const Case& c : instances) {
    SCOPED_TRACE(c.instance);
    const std::string svg = std::string("pics/out") + c.instance + ".svg";
    const std::string png = std::string("pics/out") + c.instance + ".png";
    expected.insert(fs::path(svg).filename().string());
    expected.insert(fs::path(png).filename().string());
    const ProgramRun lint = RunTool(XMLLINT_BIN, {"--noout", svg});
    EXPECT_EQ(lint.status, 0) << lint.err;
    const std::string text = ReadFile(svg);
    std::string heading = c.instance;
    std::replace(heading.begin(), heading.end(), '-', '/');
    if (heading.empty()) heading = "/";
    EXPECT_NE(text.find(">" + heading + "  "), std::string::npos) << heading;
    EXPECT_NE(text.find(">" + std::string(c.reference) + "<"), std::string::npos) << c.reference;
    RgbImage image;
    std::string error;
    EXPECT_TRUE(PngRead(png, &image, &error)) << error;
    EXPECT_GT(image.width, 0);
  }
  EXPECT_EQ(found, expected);
}

TEST(ZanplotDesignNames, InstancePictureFile) {
  const struct {
    const char* output;
    const char* path;
    const char* file;
  } cases[] = {
      {"out.svg", "/", "out.svg"},
      {"out.svg", "/ch1", "out-ch1.svg"},
      {"out.svg", "/ch1/amp", "out-ch1-amp.svg"},
      {"pics/out.png", "/ch2", "pics/out-ch2.png"},
      {"out", "/ch1", "out-ch1"},                   // no extension
      {"v1.2/out", "/ch1", "v1.2/out-ch1"},         // a dot of the folder's
      {"pics/.svg", "/ch1", "pics/.svg-ch1"},       // a leading dot starts no extension
      {"a.b.svg", "/x", "a.b-x.svg"},
  };
  for (const auto& c : cases) EXPECT_EQ(InstancePictureFile(c.output, c.path), c.file) << c.output << " " << c.path;
}

// A design with errors: every problem on standard error, the pages of
// every instance that could be entered written, status 2; a warning alone
// leaves the status 0.
TEST_F(ZanplotDesign, DesignWithErrorsDrawsWhatItCan) {
  const std::string summary =
      "ZANDEL: Design \"top.ZDL\" has errors; the sheets that could not be entered have no page\n";
  const struct {
    const char* name;
    std::string top_extra, mid_extra;
    const char* message;
    int status;
  } cases[] = {
      {"missing child", "S 100 2000 400 2400 gone missing.ZDL\n", "",
       "ZANDEL: \"top.ZDL\" line 31: sheet \"gone\" file \"missing.ZDL\" cannot be found", 2},
      {"recursion", "", "S 100 2000 400 2400 back top.ZDL\n", "uses \"top.ZDL\", which contains it; it is not entered",
       2},
      {"a folder", "S 100 2000 400 2400 folder folder.ZDL\n", "", "file \"folder.ZDL\" is a folder", 2},
      {"leaving the folder", "S 100 2000 400 2400 up ../top.ZDL\n", "", "holds \"..\"; it is not followed", 2},
      {"a port twice", "", "T 11 100 100 0\nP\nM port\nT 11 100 150 0\nP\nM port\n",
       "ZANDEL: Warning: \"mid.ZDL\" line ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directory("folder.ZDL");
    WriteNestedDesign(c.top_extra, c.mid_extra);
    fs::remove("d.pdf");
    const ProgramRun run = Zanplot({"-o", "d.pdf", "top.ZDL"});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(summary) != std::string::npos, c.status != 0) << run.err;
    EXPECT_EQ(PageCount("d.pdf"), 5);
    auto dests = Destinations("d.pdf");
    EXPECT_EQ(dests.size(), 5u);
    EXPECT_EQ(Links("d.pdf", 0, 0).size(), 4u);
  }
}

// Refused whole: nothing is written.
TEST_F(ZanplotDesign, RefusedDesignsWriteNothing) {
  const struct {
    const char* name;
    std::string top_extra, mid_extra;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"part in no library", "", Part("NOPE", "X1", 9),
       {"-o", "pics/out.svg", "top.ZDL"}, "ZANDEL: Failed to find part \"NOPE\" in library\n"},
      {"two instances, one file name", "S 3000 200 3600 800 ch1-amp leaf.ZDL\n", "",
       {"-o", "pics/out.svg", "top.ZDL"},
       "ZANDEL: The pictures of /ch1/amp and /ch1-amp would both be pics/out-ch1-amp.svg; nothing was written\n"},
      {"a picture over a drawing", "S 3000 200 3600 800 x out-x.svg\n", "",
       {"-o", "pics/../out.svg", "top.ZDL"},
       "ZANDEL: \"pics/../out-x.svg\" is the drawing itself; the picture goes to another file\n"},
      {"SVG to standard output", "", "", {"top.ZDL"},
       "ZANDEL: A design's pictures need files: give -o File, or -T pdf for one document.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("pics");
    fs::create_directory("pics");
    WriteNestedDesign(c.top_extra, c.mid_extra);
    WriteFile("out-x.svg", kHead);
    const ProgramRun run = Zanplot(c.args);
    EXPECT_EQ(run.status, 70) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(fs::is_empty("pics"));
    EXPECT_FALSE(fs::exists("out.svg"));
    EXPECT_EQ(ReadFile("out-x.svg"), kHead);
  }
}

// More instances than a design may have: four levels of ten sheets each.
TEST_F(ZanplotDesign, DesignOfTooManyInstancesIsRefused) {
  WriteFile("t.lib", kLibrary);
  WriteFile("l4.ZDL", kHead);
  for (int level = 3; level >= 0; --level) {
    std::string text = kHead;
    for (int i = 0; i < 10; ++i)
      text += "S " + std::to_string(i * 1000) + " 0 " + std::to_string(i * 1000 + 500) + " 500 s" +
              std::to_string(i) + " l" + std::to_string(level + 1) + ".ZDL\n";
    WriteFile("l" + std::to_string(level) + ".ZDL", text);
  }
  const ProgramRun run = Zanplot({"-o", "many.pdf", "l0.ZDL"});
  EXPECT_EQ(run.status, 70);
  EXPECT_NE(run.err.find("the design has more than 10000 instances; it is refused\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("ZANDEL: Design \"l0.ZDL\" is refused; nothing was written\n"), std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists("many.pdf"));
}

// An instance too large for a page is drawn smaller, and the note names it.
TEST_F(ZanplotDesign, NoteNamesTheInstanceDrawnSmaller) {
  WriteFile("t.lib", kLibrary);
  WriteFile("big.ZDL", kHead + "P L 0 2\n\t-30000 0\n\t30000 0\n");
  WriteFile("top.ZDL", kHead + "S 0 0 400 400 wide big.ZDL\n");
  const ProgramRun run = Zanplot({"-s", "64", "-o", "big.pdf", "top.ZDL"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("ZANDEL: Note: the picture of /wide is drawn smaller than asked to fit in 14400 by "),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("the picture of / is"), std::string::npos) << run.err;
  EXPECT_EQ(PageCount("big.pdf"), 2);
}

// A destination that takes nothing (a full disk): a design's document, as
// a single drawing's picture, ends on the fatal path naming where it went,
// in each format and to a file or standard output.
TEST_F(ZanplotDesign, FullDestinationIsFatal) {
  WriteNestedDesign();
  struct Case {
    std::vector<std::string> args;
    bool to_stdout;
    const char* err;
  };
  const std::string kFile = "ZANDEL: Failed to write /dev/full: No space left on device\n";
  const std::string kStdout = "ZANDEL: Failed to write the picture: No space left on device\n";
  const Case cases[] = {
      {{"-T", "pdf", "top.ZDL"}, true, kStdout.c_str()},
      {{"-o", "/dev/full", "-T", "pdf", "top.ZDL"}, false, kFile.c_str()},
      {{"-T", "pdf", "leaf.ZDL"}, true, kStdout.c_str()},
      {{"-T", "svg", "leaf.ZDL"}, true, kStdout.c_str()},
      {{"-o", "/dev/full", "-T", "pdf", "leaf.ZDL"}, false, kFile.c_str()},
      {{"-o", "/dev/full", "-T", "png", "leaf.ZDL"}, false, kFile.c_str()},
      {{"-o", "/dev/full", "-T", "svg", "leaf.ZDL"}, false, kFile.c_str()},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    ProgramRunOptions options;
    options.env = std::vector<std::string>{"PATH=/usr/bin:/bin"};
    if (c.to_stdout) options.stdout_path = "/dev/full";
    const ProgramRun run = RunProgramIn(fs::current_path(), ZANPLOT_BIN, c.args, options);
    EXPECT_EQ(run.status, 70);
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace

namespace {

// A sheet pin whose port the child lacks is drawn flagged: a square around
// its end instead of a short stroke, and its name struck through, so the
// top's picture has more ink than with the port in place.
TEST(ZanplotDesignPins, PinWithoutPortIsFlagged) {
  TempDir dir;
  WriteFile("t.lib", kLibrary);
  WriteFile("top.ZDL", kHead + "S 1000 200 1600 800 ch1 child.ZDL\ns P 1000 400\n");
  auto ink = [](const std::string& child) {
    WriteFile("child.ZDL", kHead + child);
    fs::remove("top.png");
    const ProgramRun run = Zanplot({"-m", "-o", "top.png", "top.ZDL"});
    EXPECT_EQ(run.status, 0) << run.err;
    RgbImage image;
    std::string error;
    EXPECT_TRUE(PngRead("top.png", &image, &error)) << error;
    long dark = 0;
    for (size_t i = 0; i < image.rgb.size(); i += 3) dark += image.rgb[i] == 0;
    return dark;
  };
  const long with_port = ink("P L 0 2\n\t0 0\n\t200 0\nT 11 100 0 0\nP\nM port\n");
  const long without = ink("P L 0 2\n\t0 0\n\t200 0\nT 11 100 0 0\nQ\nM port\n");
  EXPECT_GT(without, with_port + 20) << with_port << " " << without;
}

}  // namespace
