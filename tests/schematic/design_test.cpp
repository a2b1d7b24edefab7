// Loading a design: each child read once, the instance tree, and every
// faulty sheet file reported with its drawing and line while the rest of
// the design is kept; then the design's nets across its instances.
#include "schematic/design.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "schematic/design_netlist.h"
#include "schematic/drawing_file.h"
#include "tests/schematic/drawing_text.h"
#include "tests/schematic/temp_dir.h"
#include "tests/schematic/test_library.h"

namespace {

const std::string& kHead = kDrawingHead;

std::string Sheet(const std::string& instance, const std::string& file, const std::string& more = "") {
  return "S 0 0 100 100 " + instance + " " + file + "\n" + more;
}

// A design read from the files of the current folder, its top `top`.
struct LoadedDesign {
  // Reads the top drawing itself, then passes its objects and the design lines that read reported
  // to LoadDesign. The read hook is called once for each distinct child file: the first test
  // counts two calls, for mid and leaf, and none for the top. Tests that pass no hook still get
  // their children loaded.
  explicit LoadedDesign(const std::string& top, const DesignReadHook& read = {}) {
    std::FILE* f = std::fopen(top.c_str(), "r");
    EXPECT_NE(f, nullptr);
    const DrawingReadResult result = ReadDrawing(f, &objects, &layers, {});
    std::fclose(f);
    // Unlike the netlist test's Design, this does not expect an empty problem list, so tests can
    // inspect each reported fault.
    design = LoadDesign(top, objects, result.design_lines, read);
  }
  ~LoadedDesign() { FreeStructList(objects); }
  // Keeps the order of design.problems, so the tests check the order of the messages as well as
  // their text.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const DesignProblemStruct& p : design.problems) out.push_back(p.message);
    return out;
  }
  DrawGenericStruct* objects = nullptr;
  LayerTableStruct layers = CreateLayerTable();
  DesignStruct design;
};

// leaf is used twice by mid and mid twice by top, yet each file is read once. So reads is 2, and
// drawings holds three: top, mid and leaf.
TEST(DesignLoad, EachChildIsReadOnceAndEveryUseIsAnInstance) {
  TempDir dir;
  WriteFile("leaf.ZDL", kHead + "C 0 1 1\n");
  WriteFile("mid.ZDL", kHead + Sheet("a", "leaf.ZDL") + Sheet("b", "leaf.ZDL"));
  // The third sheet's name would resolve to leaf.ZDL, but it holds "..", so it is refused rather
  // than resolved.
  WriteFile("top.ZDL", kHead + Sheet("m1", "mid.ZDL") + Sheet("m2", "mid.ZDL") + Sheet("l", "sub/../leaf.ZDL"));
  int reads = 0;
  LoadedDesign d("top.ZDL", [&](std::FILE* file, const std::string&, DrawGenericStruct** objects,
                                LayerTableStruct* layers) {
    ++reads;
    return ReadDrawing(file, objects, layers, {});
  });
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(d.design.drawings.size(), 3u);
  std::vector<std::string> paths;
  for (const DesignInstanceStruct& i : d.design.instances) paths.push_back(i.path);
  // Instances are listed depth-first: each instance is followed by its whole subtree before its
  // next sibling, so /m1/a and /m1/b come before /m2.
  EXPECT_EQ(paths, (std::vector<std::string>{"/", "/m1", "/m1/a", "/m1/b", "/m2", "/m2/a", "/m2/b"}));
  // instances[2] is /m1/a; its parent index 1 is /m1. Depth 2 counts levels below the root, which
  // has depth 0.
  EXPECT_EQ(d.design.instances[2].parent, 1);
  EXPECT_EQ(d.design.instances[2].depth, 2);
  // The sheet with ".." is refused; the others stand.
  EXPECT_EQ(d.Messages(),
            (std::vector<std::string>{"\"top.ZDL\" line 7: sheet \"l\" file \"sub/../leaf.ZDL\" holds \"..\"; it is not followed"}));
  // The refused sheet is reported as an error, so HasErrors holds even though every other sheet
  // loaded.
  EXPECT_TRUE(d.design.HasErrors());
}

// Every faulty sheet: its message names the drawing and the line, and
// the drawing keeps the sheet as it was.
TEST(DesignLoad, FaultySheetFilesAreReportedWithDrawingAndLine) {
  TempDir dir;
  std::filesystem::create_directory("folder");
  // A named pipe exists under a sheet's name but is not a regular file, so it gets the same kind
  // as a folder with a different message.
  ASSERT_EQ(::mkfifo("pipe.ZDL", 0600), 0);
  WriteFile("../zs_outside.ZDL", kHead);
  // The link's own name has no "..", but it resolves to a file one folder up. The name check alone
  // would pass it, so it is caught as leading out of the folder.
  std::filesystem::create_symlink(std::filesystem::absolute("../zs_outside.ZDL"), "link.ZDL");
  WriteFile("text.ZDL", "not a drawing\n");
  WriteFile("self.ZDL", kHead + "C 0 1 1\n" + Sheet("again", "self.ZDL"));
  WriteFile("ping.ZDL", kHead + Sheet("p", "pong.ZDL"));
  WriteFile("pong.ZDL", kHead + "\n\n" + Sheet("q", "ping.ZDL"));
  const struct {
    std::string file;
    std::string message;
    DesignProblemKind kind;
  } cases[] = {
      {"gone.ZDL", "\"top.ZDL\" line 5: sheet \"x\" file \"gone.ZDL\" cannot be found: No such file or directory",
       DesignProblemKind::kChildMissing},
      {"folder", "\"top.ZDL\" line 5: sheet \"x\" file \"folder\" is a folder", DesignProblemKind::kChildNotRegular},
      {"pipe.ZDL", "\"top.ZDL\" line 5: sheet \"x\" file \"pipe.ZDL\" is not a regular file",
       DesignProblemKind::kChildNotRegular},
      {"/etc/passwd", "\"top.ZDL\" line 5: sheet \"x\" file \"/etc/passwd\" is an absolute name; it is not followed",
       DesignProblemKind::kBadSheetPath},
      {"../x.ZDL", "\"top.ZDL\" line 5: sheet \"x\" file \"../x.ZDL\" holds \"..\"; it is not followed",
       DesignProblemKind::kBadSheetPath},
      {"link.ZDL", "\"top.ZDL\" line 5: sheet \"x\" file \"link.ZDL\" leads out of the design's folder; it is not followed",
       DesignProblemKind::kBadSheetPath},
      {"text.ZDL", "\"top.ZDL\" line 5: sheet \"x\" file \"text.ZDL\" is no drawing file",
       DesignProblemKind::kChildUnreadable},
      {"self.ZDL", "\"self.ZDL\" line 6: sheet \"again\" uses \"self.ZDL\", which contains it; it is not entered",
       DesignProblemKind::kRecursion},
      {"ping.ZDL", "\"pong.ZDL\" line 7: sheet \"q\" uses \"ping.ZDL\", which contains it; it is not entered",
       DesignProblemKind::kRecursion},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile("top.ZDL", kHead + Sheet("x", c.file, "s IN 0 50\n"));
    LoadedDesign d("top.ZDL");
    ASSERT_EQ(d.design.problems.size(), 1u);
    EXPECT_EQ(d.design.problems[0].message, c.message);
    EXPECT_EQ(d.design.problems[0].kind, c.kind);
    EXPECT_TRUE(d.design.problems[0].error);
    // Nothing is lost: the sheet and its pin are the drawing's still.
    ASSERT_NE(d.objects, nullptr);
    // The sheet is the top's first object. Whatever its file's fault, it stays as read, with its
    // pin and file name unchanged.
    ASSERT_EQ(d.objects->kind, kKindSheet);
    EXPECT_EQ(static_cast<DrawSheetStruct*>(d.objects)->pins.size(), 1u);
    EXPECT_EQ(static_cast<DrawSheetStruct*>(d.objects)->file, c.file);
  }
  // This file was written one folder above the working folder, so it is removed here once every
  // case has run.
  std::filesystem::remove("../zs_outside.ZDL");
}

TEST(DesignLoad, UnreadableChildIsReported) {
  // Mode 0 does not stop root from reading, so under root the "cannot be read" message would not
  // appear.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir dir;
  WriteFile("locked.ZDL", kHead);
  ::chmod("locked.ZDL", 0);
  WriteFile("top.ZDL", kHead + Sheet("x", "locked.ZDL"));
  LoadedDesign d("top.ZDL");
  EXPECT_EQ(d.Messages(),
            (std::vector<std::string>{"\"top.ZDL\" line 5: sheet \"x\" file \"locked.ZDL\" cannot be read: Permission denied"}));
}

// child.ZDL holds port IN twice and two parts with identity 4. The top names sheet "a" twice. Only
// the repeated sheet name is an error; the two repeats inside the child are warnings.
TEST(DesignLoad, RepeatsAreWarnedOrRefused) {
  TempDir dir;
  WriteFile("child.ZDL", kHead + "T 11 0 0 0\nIN\nM port\nT 11 9 9 0\nIN\nM port\n"
                                 "L R R1 H H 0 0 0 0\n\t1 0 0 0 0 0 0\n\t1 0 0 -1\nI 4\n"
                                 "L R R2 H H 0 0 0 0\n\t1 0 0 0 0 0 0\n\t1 0 0 -1\nI 4\n");
  WriteFile("top.ZDL", kHead + Sheet("a", "child.ZDL") + Sheet("a", "child.ZDL"));
  LoadedDesign d("top.ZDL");
  EXPECT_EQ(d.Messages(), (std::vector<std::string>{
                              "\"top.ZDL\" line 6: a second sheet named \"a\"; it is not entered",
                              "\"child.ZDL\": part identity 4 is on two parts (R2); the second keeps its own reference",
                              "\"child.ZDL\" line 8: port \"IN\" is there twice",
                          }));
  // The root and the first "a": the second sheet "a" is not entered, so its child is not another
  // instance.
  EXPECT_EQ(d.design.instances.size(), 2u);
  EXPECT_TRUE(d.design.problems[0].error);
  EXPECT_FALSE(d.design.problems[1].error);
  EXPECT_FALSE(d.design.problems[2].error);
  // The second part of identity 4 has none now: a sheet's reference for 4
  // is the first part's alone.
  const DrawGenericStruct* o = d.design.drawings[1]->objects;
  std::vector<uint32_t> ids;
  for (; o; o = o->next)
    if (o->kind == kKindLibItem) ids.push_back(static_cast<const DrawLibItemStruct*>(o)->id);
  // The later part's identity is cleared to 0, so an r line for 4 in a sheet renames only R1.
  EXPECT_EQ(ids, (std::vector<uint32_t>{4, 0}));
}

// What a child's read warns about is said, and the child is used.
TEST(DesignLoad, ChildWarningsAreKeptAsWarnings) {
  TempDir dir;
  // child.ZDL has an old header, a layer section without an end, a field with no part, and a pin
  // line out of place. Each is kept as a warning in the reader's own wording.
  WriteFile("child.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\nZANLAYER 0 0\nC 0 1 1\nF 1 2 0 0 X y\ns P 1 2\n");
  WriteFile("broken.ZDL", kHead + "C 0 1 1\nC 0 x\n");
  WriteFile("top.ZDL", kHead + Sheet("a", "child.ZDL") + Sheet("b", "broken.ZDL"));
  LoadedDesign d("top.ZDL");
  EXPECT_EQ(d.Messages(), (std::vector<std::string>{
                              "Layer section at line 3 of \"child.ZDL\" has no end line; the records after it are kept",
                              "Field line 5 of \"child.ZDL\" is damaged or has no part; it was left out",
                              "Sheet line 6 of \"child.ZDL\" is damaged or out of place; it was left out",
                              "\"broken.ZDL\" line 6: Zandel file connection struct error at line 6, aborted",
                          }));
  std::vector<bool> errors;
  for (const DesignProblemStruct& p : d.design.problems) errors.push_back(p.error);
  EXPECT_EQ(errors, (std::vector<bool>{false, false, false, true}));
  // Top, a and b: even broken.ZDL, whose read aborted with an error, remains an instance.
  EXPECT_EQ(d.design.instances.size(), 3u);
}

// A design that would grow beyond its limits is refused or cut where it
// goes too far, never followed to exhaustion.
TEST(DesignLoad, TooManyInstancesAndTooManyLevels) {
  TempDir dir;
  WriteFile("leaf.ZDL", kHead);
  std::string mid = kHead, top = kHead;
  // 100 mids of 100 leaves each give 1 + 100 + 10000 = 10101 instances, past the limit of 10000.
  for (int i = 0; i < 100; ++i) mid += Sheet("l" + std::to_string(i), "leaf.ZDL");
  for (int i = 0; i < 100; ++i) top += Sheet("m" + std::to_string(i), "mid.ZDL");
  WriteFile("mid.ZDL", mid);
  WriteFile("top.ZDL", top);
  {
    LoadedDesign d("top.ZDL");
    EXPECT_TRUE(d.design.refused);
    EXPECT_LE(d.design.instances.size(), static_cast<size_t>(kDesignInstancesMax));
    ASSERT_EQ(d.design.problems.size(), 1u);
    EXPECT_NE(d.design.problems[0].message.find("more than 10000 instances; it is refused"), std::string::npos);
    // Though refused, all three files were still read, so drawings holds each once.
    EXPECT_EQ(d.design.drawings.size(), 3u);
  }
  // 99 sheets of 100 leaves each, and the top: 10,000 instances are a design.
  top = kHead;
  for (int i = 0; i < 99; ++i) top += Sheet("m" + std::to_string(i), "mid.ZDL");
  WriteFile("top.ZDL", top);
  {
    LoadedDesign d("top.ZDL");
    EXPECT_FALSE(d.design.refused);
    // 1 + 99 × 101 = 10000 is exactly the limit, and it loads with no problem.
    EXPECT_EQ(d.design.instances.size(), 1u + 99u * 101u);
    EXPECT_TRUE(d.design.problems.empty());
  }
  // A chain of kDesignDepthMax + 2 drawings: the last level is cut.
  for (int i = 0; i <= kDesignDepthMax + 1; ++i)
    WriteFile("c" + std::to_string(i) + ".ZDL", kHead + Sheet("n", "c" + std::to_string(i + 1) + ".ZDL"));
  WriteFile("c" + std::to_string(kDesignDepthMax + 2) + ".ZDL", kHead);
  LoadedDesign d("c0.ZDL");
  EXPECT_EQ(d.design.instances.size(), static_cast<size_t>(kDesignDepthMax + 1));
  ASSERT_EQ(d.design.problems.size(), 1u);
  EXPECT_EQ(d.design.problems[0].kind, DesignProblemKind::kTooDeep);
  EXPECT_EQ(d.design.problems[0].drawing, "c" + std::to_string(kDesignDepthMax) + ".ZDL");
}

// References: the sheet nearest the top that names a part wins; a part no
// sheet names keeps its own.
TEST(DesignLoad, InstanceReferencesNearestTheTopWin) {
  TempDir dir;
  // Part R1 has identity 1 and R2 has identity 2. R3 has no identity, so no sheet's r line can
  // reach it.
  WriteFile("leaf.ZDL", kHead + "L R R1 H H 0 0 0 0\n\t1 0 0 0 0 0 0\n\t1 0 0 -1\nI 1\n" +
                            "L R R2 H H 0 0 0 0\n\t1 0 0 0 0 0 0\n\t1 0 0 -1\nI 2\n" +
                            "L R R3 H H 0 0 0 0\n\t1 0 0 0 0 0 0\n\t1 0 0 -1\n");
  WriteFile("mid.ZDL", kHead + Sheet("a", "leaf.ZDL", "r 1 R11\nr 2 R12\n"));
  // The top's sheet m carries "d a" and "r 1 R91". The results show part 1 of /m/a named R91,
  // overriding mid's R11. Sheet n carries nothing, so /n/a keeps mid's names.
  WriteFile("top.ZDL", kHead + Sheet("m", "mid.ZDL", "d a\nr 1 R91\n") + Sheet("n", "mid.ZDL"));
  LoadedDesign d("top.ZDL");
  ASSERT_EQ(d.design.instances.size(), 5u);
  // leaf.ZDL holds only part records, so every object in the instance's drawing is read as a part
  // and named through that instance's references.
  const auto names = [&](int instance) {
    const auto refs = InstanceReferences(d.design, instance);
    std::vector<std::string> out;
    for (const DrawGenericStruct* o = d.design.drawings[d.design.instances[instance].drawing]->objects; o; o = o->next)
      out.push_back(DesignPartName(refs, *static_cast<const DrawLibItemStruct*>(o)));
    return out;
  };
  EXPECT_EQ(d.design.instances[2].path, "/m/a");
  // R91 comes from the top, as the sheet nearest the top wins. R12 comes from mid, and R3 keeps
  // its own name.
  EXPECT_EQ(names(2), (std::vector<std::string>{"R91", "R12", "R3"}));
  EXPECT_EQ(d.design.instances[4].path, "/n/a");
  // No sheet above /n/a names a part, so mid's R11 and R12 stand.
  EXPECT_EQ(names(4), (std::vector<std::string>{"R11", "R12", "R3"}));
}

}  // namespace
