// Placement's own rules: the transform coefficients while placing and on a
// placed item, the part name with its unit within its limit, the outline
// the placement cursor draws, and the part list of library browsing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/library_commands.h"
#include "editor/part_placement.h"

namespace {

using Transform = std::vector<int>;

Transform Apply(std::vector<int> entries, bool placed) {
  int16_t t[2][2] = {{1, 0}, {0, -1}};
  for (int e : entries) TransformApply(t, e, placed);
  return {t[0][0], t[0][1], t[1][0], t[1][1]};
}

TEST(TransformApply, FromTheStandardTransform) {
  const struct {
    std::vector<int> entries;
    bool placed;
    Transform expected;
  } cases[] = {
      {{kTransformRotateR}, false, {0, 1, 1, 0}},
      {{kTransformRotateR, kTransformRotateR, kTransformRotateR, kTransformRotateR}, false, {1, 0, 0, -1}},
      {{kTransformRotateL}, false, {0, -1, -1, 0}},
      {{kTransformRotateR, kTransformRotateL}, false, {1, 0, 0, -1}},
      {{kTransformMirrorX}, false, {-1, 0, 0, -1}},
      {{kTransformMirrorY}, false, {1, 0, 0, 1}},
      // On a placed item the two mirrors change places.
      {{kTransformMirrorX}, true, {1, 0, 0, 1}},
      {{kTransformMirrorY}, true, {-1, 0, 0, -1}},
      {{kTransformRotateR}, true, {0, 1, 1, 0}},
      {{kTransformPlaceIt, kTransformNothing, -1, 6}, false, {1, 0, 0, -1}},
  };
  for (const auto& c : cases) EXPECT_EQ(Apply(c.entries, c.placed), c.expected);
}

TEST(ReferenceName, UnitAppendedWithinTheLimit) {
  EXPECT_EQ(ReferenceName("U7", 2, true), "U7 (2)");
  EXPECT_EQ(ReferenceName("U7", 2, false), "U7");
  const std::string long_name(254, 'A');
  const std::string with_unit = ReferenceName(long_name, 2, true);
  EXPECT_EQ(with_unit.size(), static_cast<size_t>(kReferenceNameMax));
  EXPECT_EQ(with_unit.substr(with_unit.size() - 4), " (2)");
  EXPECT_EQ(ReferenceName(std::string(300, 'B'), 1, false).size(), static_cast<size_t>(kReferenceNameMax));
}

void LoadText(LibraryList& libraries, const char* text) {
  char path[] = "/tmp/zs_outline_XXXXXX";
  const int fd = mkstemp(path);
  std::FILE* file = fdopen(fd, "w");
  std::fputs(text, file);
  std::fclose(file);
  OpenLibrary(libraries, path, "fixture", LibraryHooks{});
  std::remove(path);
}

TEST(PartOutline, RectanglesPinsAndPolygonsButNoArcsCirclesOrTexts) {
  LibraryList libraries;
  LoadText(libraries,
      "ZANDEL-LIB Version 1\n"
      "DEF GATE U 2 0 1 0\nPINS\nA\nY\nENDPINS\nDRAW\n"
      "S 2 -2 -3 2 3\nL 12 -2 0 -5 0\nP 2 3 0 0 1 1 2 0\nA 2 0 0 3 0 90\nC 2 0 0 1\nT 10 0 0 0 X\nENDDRAW\nENDDEF\n"
      "DEF BOX U 4 0 1 0\nPINS\nA\nB\nC\nD\nENDPINS\nENDDEF\n");
  const LibraryEntryStruct* gate = FindPart(libraries, "GATE");
  ASSERT_NE(gate, nullptr);
  const std::vector<OutlineSegment> outline = PartOutline(*gate);
  ASSERT_EQ(outline.size(), 4u + 1u + 2u);
  // The rectangle's corners, the pin from end to end, the polygon's edges (library units times 16).
  EXPECT_EQ(outline[0].u1, -32);
  EXPECT_EQ(outline[0].v1, -48);
  EXPECT_EQ(outline[4].u1, -32);
  EXPECT_EQ(outline[4].u2, -80);
  EXPECT_EQ(outline[6].u2, 32);
  const LibraryEntryStruct* box = FindPart(libraries, "BOX");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(PartOutline(*box).size(), 4u + 4u);  // the body and four pins
}

TEST(LibraryPartNames, NameOrderAtMostThePartCount) {
  LibraryList libraries;
  LoadText(libraries,
      "ZANDEL-LIB Version 1\n"
      "DEF ZED U 1 0 1 0\nPINS\nA\nENDPINS\nENDDEF\nDEF ALPHA U 1 0 1 0\nPINS\nA\nENDPINS\nENDDEF\n"
      "DEF MID U 1 0 1 0\nPINS\nA\nENDPINS\nENDDEF\n");
  ASSERT_NE(libraries.head, nullptr);
  EXPECT_EQ(LibraryPartNames(*libraries.head), (std::vector<std::string>{"ALPHA", "MID", "ZED"}));
  libraries.head->part_count = 2;
  EXPECT_EQ(LibraryPartNames(*libraries.head), (std::vector<std::string>{"ALPHA", "MID"}));
}

}  // namespace
