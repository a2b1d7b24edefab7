// Placement's own rules: the transform coefficients while placing and on a
// placed item, the part name with its unit within its limit, the outline
// the placement cursor draws, the part list of library browsing, and the
// texts QuickPlace puts beside a part.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/library_commands.h"
#include "editor/part_placement.h"
#include "editor/quick_text.h"
#include "editor/screen_colours.h"
#include "editor/screen_sink.h"
#include "headless_screen.h"
#include "kelp/graphics.h"
#include "schematic/fields.h"
#include "schematic/part_render.h"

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

// ---- QuickPlace's texts ----

class QuickTextTest : public HeadlessScreenTest {
 protected:
  void SetUp() override {
    ViewportSet(0, 0, ScreenMaxX, ScreenMaxY);
    ViewSetPan(0, 0);
  }

  static const LibraryList& ExampleLibraries() {
    static LibraryList libraries;
    if (libraries.head == nullptr)
      for (const char* name : {"parts", "logic"})
        OpenLibrary(libraries, std::string(EXAMPLES_DIR) + "/" + name + ".lib", name, LibraryHooks{});
    return libraries;
  }

  using Pixels = std::set<std::pair<int, int>>;

  // The pixels that drawing with `draw` paints on a cleared screen.
  template <typename Draw>
  static Pixels Painted(Draw draw) {
    bgi::setfillstyle(bgi::SOLID_FILL, ScreenBackColour());
    bgi::bar(0, 0, ScreenMaxX, ScreenMaxY);
    {
      ScreenSink sink(layers_, ScreenStyleFor(kScreenCopy, ScreenForeColour()));
      draw(RenderContext{sink, layers_, ExampleLibraries(), {}});
    }
    Pixels painted;
    for (int y = 0; y <= ScreenMaxY; ++y)
      for (int x = 0; x <= ScreenMaxX; ++x)
        if (bgi::getpixel(x, y) != static_cast<unsigned>(ScreenBackColour())) painted.insert({x, y});
    return painted;
  }

  static inline const LayerTableStruct layers_ = CreateLayerTable();
};

// The example parts as the newcomer places them, and the kinds of part the
// texts go around: pins on two opposite sides (upright and turned), on one
// side (mirrored and not), on three, and on all four (the op-amp).  Each at
// the zooms a drawing is read at; the part name and Value (or chip name)
// must meet nothing the part draws, measured by the boxes the rendering
// hands the screen and by the pixels it paints.
TEST_F(QuickTextTest, TheNameAndValueMeetNothingThePartDraws) {
  struct Case {
    const char* part;
    int16_t t[2][2];
    int unit;
    const char* name;
    const char* value;  // empty: none, the chip name shows
  };
  const Case cases[] = {
      {"R", {{1, 0}, {0, -1}}, 1, "R1", "10k"},
      {"R", {{0, 1}, {1, 0}}, 1, "R1", "10k"},
      {"C", {{1, 0}, {0, -1}}, 1, "C1", "100n"},
      {"C", {{0, 1}, {1, 0}}, 1, "C12", "100n"},
      {"CONN2", {{1, 0}, {0, -1}}, 1, "J2", ""},
      {"CONN2", {{-1, 0}, {0, -1}}, 1, "J1", ""},
      {"LM358", {{1, 0}, {0, -1}}, 1, "U1 (1)", "LM358"},
      {"LM358", {{1, 0}, {0, -1}}, 2, "U1 (2)", ""},
      {"NPN", {{1, 0}, {0, -1}}, 1, "Q1", "2N3904"},
      {"NPN", {{-1, 0}, {0, -1}}, 1, "Q1", "2N3904"},
  };
  for (const int zoom : {-2, -1, 0}) {
    ViewSetZoom(zoom);
    // Drawing units of one pixel.
    const int unit = zoom < 0 ? 1 << -zoom : 1;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.part) + " " + c.name + " t " + std::to_string(c.t[0][0]) + " " +
                   std::to_string(c.t[0][1]) + " zoom " + std::to_string(zoom));
      const LibraryEntryStruct* entry = FindPart(ExampleLibraries(), c.part);
      ASSERT_NE(entry, nullptr);
      DrawLibItemStruct item;
      item.chip_name = c.part;
      item.unit = static_cast<int16_t>(c.unit);
      std::copy(&c.t[0][0], &c.t[0][0] + 4, &item.transform[0][0]);
      item.part_name = c.name;
      item.part_name_orient = 0;
      item.chip_name_orient = -1;
      if (*c.value) SetField(item, kFieldValue, c.value).shown = true;
      QuickPlaceTexts(layers_, ExampleLibraries(), *entry, item);

      const std::vector<DrawnBox> names = ItemNameBoxes(layers_, ExampleLibraries(), *entry, item);
      const std::vector<DrawnBox> drawn = PartDrawnBoxes(layers_, ExampleLibraries(), *entry, item);
      ASSERT_EQ(names.size(), 2u);
      for (const DrawnBox& n : names)
        for (const DrawnBox& d : drawn)
          EXPECT_FALSE(BoxesMeet(n, d, 0)) << "name " << n.x1 << " " << n.y1 << " " << n.x2 << " " << n.y2
                                           << " meets " << d.x1 << " " << d.y1 << " " << d.x2 << " " << d.y2;

      const Pixels part = Painted([&](const RenderContext& r) { DrawLibraryEntry(r, *entry, PlacementOf(item)); });
      const Pixels texts = Painted([&](const RenderContext& r) { DrawLibItemNames(r, item, *entry); });
      ASSERT_FALSE(texts.empty());
      // Every pixel of the part lies in a box the rendering handed over.
      for (const auto& [x, y] : part) {
        const int vx = ScreenToViewX(x), vy = ScreenToViewY(y);
        bool inside = false;
        for (const DrawnBox& d : drawn)
          inside = inside || (d.x1 <= vx + unit - 1 && vx <= d.x2 && d.y1 <= vy + unit - 1 && vy <= d.y2);
        EXPECT_TRUE(inside) << "pixel " << x << " " << y << " outside every box";
        if (!inside) break;
      }
      // No pixel of the texts touches one of the part.
      int touching = 0;
      for (const auto& [x, y] : texts)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) touching += part.count({x + dx, y + dy}) != 0;
      EXPECT_EQ(touching, 0);
    }
  }
}

}  // namespace

