// Skipping the objects outside the viewport changes no pixel: random
// drawings near the edges of the viewport, drawn with and without the
// skipping at every zoom, several pans and each write mode, give the same
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor/screen_sink.h"
#include "kelp/graphics.h"
#include "schematic/drawing.h"
#include "schematic/layers.h"
#include "schematic/library.h"
#include "headless_screen.h"
#include "tests/common/temp_dir.h"

namespace {

// Parts beside the example libraries: automatic boxes with and without a
// name offset, a long text, a large circle and an arc, inverted pins with
// long barred names.
const char* const kExtraLibrary =
    "ZANDEL-LIB Version 1\n"
    "DEF BOX40 U 9 40 1 0\nPINS\n~A_LONG_PIN_NAME\nB\nC\nD\nE\nF\nG\nH\nI\nENDPINS\nENDDEF\n"
    "DEF BOX0 U 5 0 1 0\nPINS\nIN\n~OUT\nX\nY\nZ\nENDPINS\nENDDEF\n"
    "DEF ODD U 3 60 1 0\nPINS\n~INVERTED_NAME\nPLAIN\n~\nENDPINS\n"
    "DRAW\nT 0 0 12 1 A_TEXT_THAT_RUNS_FAR_BEYOND_THE_BODY\nC 2 0 0 30\nA 3 5 5 20 10 250\n"
    "L 12 -6 0 -10 0 I\nL 12 6 0 10 0 I\nL 12 0 6 0 10\nENDDRAW\nENDDEF\n"
    // A barred pin name far from a small body.
    "DEF WRAP U 1 2000 1 0\nPINS\n~ABCDEF\nENDPINS\nDRAW\nL 12 0 0 10 0\nENDDRAW\nENDDEF\n"
    // Long plain names over short pins, running far beyond both ends.
    "DEF LONGNAMES U 3 0 1 0\nPINS\nA_NAME_FAR_LONGER_THAN_ITS_PIN\nB_NAME_FAR_LONGER_THAN_ITS_PIN\nC\nENDPINS\n"
    "DRAW\nL 12 -30 0 -20 0\nL 12 0 30 0 20\nL 12 0 -30 0 -20\nENDDRAW\nENDDEF\n";

const char* const kPartNames[] = {"R",      "C",     "NPN",   "GND",  "VCC",   "POT",   "7400",
                                  "7474",   "LM358", "NE555", "MCU28", "74HC595", "BOX40", "BOX0",
                                  "ODD",    "LED",   "XTAL",  "WRAP",  "LONGNAMES"};

// The eight turns and mirrors, and transforms a file may hold that
// stretch or shear the part.
const int16_t kTransforms[][4] = {{1, 0, 0, -1}, {-1, 0, 0, -1}, {1, 0, 0, 1},  {-1, 0, 0, 1},
                                  {0, 1, 1, 0},  {0, -1, 1, 0},  {0, 1, -1, 0}, {0, -1, -1, 0},
                                  {2, 0, 0, -3}, {0, 40, 40, 0}, {1, -1, 0, 1}, {1, 1, -1, 0}};

class ScreenCullTest : public HeadlessScreenTest {
 protected:
  void SetUp() override {
    LibraryHooks hooks;
    hooks.report = [](const std::string& message) { FAIL() << message; };
    hooks.lower_case_names = false;
    OpenLibrary(libraries_, EXAMPLES_DIR "/parts.lib", "parts", hooks);
    OpenLibrary(libraries_, EXAMPLES_DIR "/logic.lib", "logic", hooks);
    WriteFile("extra.lib", kExtraLibrary);
    OpenLibrary(libraries_, "extra.lib", "extra", hooks);
    for (const char* name : kPartNames) ASSERT_NE(FindPart(libraries_, name), nullptr) << name;
    layers_ = CreateLayerTable();
  }
  void TearDown() override { FreeStructList(objects_); }

  int Coordinate(int centre, int spread) { return centre + std::uniform_int_distribution<int>(-spread, spread)(random_); }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  std::string Word() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    std::string word(static_cast<size_t>(Pick(20)), 'A');
    for (char& c : word) c = kLetters[Pick(sizeof kLetters - 1)];
    return word;
  }

  // Links one random object at the head of the list, around (cx, cy).
  void AddObject(int cx, int cy, int spread) {
    DrawGenericStruct* object = nullptr;
    switch (Pick(5)) {
      case 0: {
        auto* line = new DrawPolylineStruct;
        line->layer = static_cast<uint8_t>(Pick(2));
        line->width = static_cast<int16_t>(Pick(3) == 0 ? 3 : 1);
        const int n = 2 + Pick(3);
        for (int i = 0; i < n; ++i)
          line->points.push_back({static_cast<int16_t>(Coordinate(cx, spread)), static_cast<int16_t>(Coordinate(cy, spread))});
        object = line;
        break;
      }
      case 1: {
        auto* dot = new DrawConnectionStruct;
        dot->x = static_cast<int16_t>(Coordinate(cx, spread));
        dot->y = static_cast<int16_t>(Coordinate(cy, spread));
        object = dot;
        break;
      }
      case 2: {
        auto* text = new DrawTextStruct;
        text->x = static_cast<int16_t>(Coordinate(cx, spread));
        text->y = static_cast<int16_t>(Coordinate(cy, spread));
        text->size = static_cast<int16_t>(1 + Pick(4));
        text->orientation = static_cast<int16_t>(Pick(2));
        text->text = Word();
        text->name_scope = static_cast<uint8_t>(Pick(3));  // local, port or global: framed
        object = text;
        break;
      }
      case 3: {
        // A sheet with pins on and off its edges, some of them flagged.
        auto* sheet = new DrawSheetStruct;
        sheet->x1 = static_cast<int16_t>(Coordinate(cx, spread));
        sheet->y1 = static_cast<int16_t>(Coordinate(cy, spread));
        sheet->x2 = static_cast<int16_t>(Coordinate(sheet->x1, 400));
        sheet->y2 = static_cast<int16_t>(Coordinate(sheet->y1, 400));
        sheet->instance = Word();
        sheet->file = Word();
        const int n = Pick(5);
        for (int i = 0; i < n; ++i) {
          DrawSheetPinStruct pin;
          pin.name = Word();
          pin.x = static_cast<int16_t>(Pick(2) == 0 ? sheet->x1 : Coordinate(sheet->x1, 300));
          pin.y = static_cast<int16_t>(Coordinate(sheet->y1, 300));
          pin.port_gone = Pick(3) == 0;
          sheet->pins.push_back(pin);
        }
        object = sheet;
        break;
      }
      default: {
        auto* item = new DrawLibItemStruct;
        item->chip_name = kPartNames[Pick(std::size(kPartNames))];
        item->part_name = Word();
        item->x = static_cast<int16_t>(Coordinate(cx, spread));
        item->y = static_cast<int16_t>(Coordinate(cy, spread));
        item->chip_name_x = static_cast<int16_t>(Coordinate(item->x, 200));
        item->chip_name_y = static_cast<int16_t>(Coordinate(item->y, 200));
        item->part_name_x = static_cast<int16_t>(Coordinate(item->x, 200));
        item->part_name_y = static_cast<int16_t>(Coordinate(item->y, 200));
        item->chip_name_orient = static_cast<int16_t>(Pick(3) - 1);
        item->part_name_orient = static_cast<int16_t>(Pick(3) - 1);
        item->unit = static_cast<int16_t>(1 + Pick(4));
        const int16_t* t = kTransforms[Pick(std::size(kTransforms))];
        item->transform[0][0] = t[0], item->transform[0][1] = t[1];
        item->transform[1][0] = t[2], item->transform[1][1] = t[3];
        object = item;
        break;
      }
    }
    object->next = objects_;
    objects_ = object;
  }

  // The whole screen after drawing the list into a cleared viewport.
  // An erasing drawing starts from a screen that is not the background.
  std::vector<unsigned char> Draw(int mode, int colour, ScreenCulling culling) {
    const int fill = colour == ScreenBackColour() ? (ScreenBackColour() + 1) % 16 : ScreenBackColour();
    bgi::setviewport(0, 0, bgi::getmaxx(), bgi::getmaxy(), 0);
    bgi::setfillstyle(bgi::SOLID_FILL, fill);
    bgi::bar(0, 0, bgi::getmaxx(), bgi::getmaxy());
    bgi::setviewport(kLeft, kTop, kRight, kBottom, clip_);
    DrawListOnScreen(layers_, libraries_, objects_, mode, colour, culling);
    std::vector<unsigned char> screen(bgi::imagesize_bytes(0, 0, bgi::getmaxx(), bgi::getmaxy()));
    bgi::setviewport(0, 0, bgi::getmaxx(), bgi::getmaxy(), 0);
    bgi::getimage(0, 0, bgi::getmaxx(), bgi::getmaxy(), screen.data());
    return screen;
  }

  // The viewport at zoom 0 around drawing point (2000, 1280), with the
  // reach kept before forgotten.
  void ViewAtTheCentre() {
    ScreenReachChanged();
    ViewportSet(kLeft, kTop, kRight, kBottom);
    ViewSetZoom(0);
    ViewSetPan(2000, 1280);
  }

  // A short wire far outside that view, as the whole list.
  DrawPolylineStruct* WireFarAway() {
    auto* wire = new DrawPolylineStruct;
    wire->points = {{0, 0}, {40, 0}};
    objects_ = wire;
    return wire;
  }

  static constexpr int kLeft = 150, kTop = 120, kRight = 449, kBottom = 339;

  std::mt19937 random_{20261213};
  TempDir dir_;
  LibraryList libraries_;
  LayerTableStruct layers_ = CreateLayerTable();
  DrawGenericStruct* objects_ = nullptr;
  int clip_ = 1;
};

TEST_F(ScreenCullTest, SkippingChangesNoPixelAtAnyZoomPanOrMode) {
  struct Mode {
    int mode;
    int colour;
  };
  const Mode modes[] = {{kScreenCopy, ScreenForeColour()}, {kScreenXor, ScreenForeColour()},
                        {kScreenCopy, ScreenBackColour()}};
  int compared = 0, painted = 0;
  for (int zoom = -6; zoom <= 2; ++zoom) {
    // The drawing units the viewport spans at this zoom.
    const int span = zoom >= 0 ? (kRight - kLeft) >> zoom : (kRight - kLeft) << -zoom;
    for (int pan = 0; pan < 4; ++pan) {
      FreeStructList(objects_);
      objects_ = nullptr;
      const int px = Coordinate(2000, 1500), py = Coordinate(1280, 1000);
      // Mostly around the edges of the viewport, where the skipping decides.
      for (int i = 0; i < 150; ++i) AddObject(px, py, span * 2 + 400);
      // A new list may reuse the address of the one freed above.
      ScreenReachChanged();
      ViewportSet(kLeft, kTop, kRight, kBottom);
      ViewSetZoom(zoom);
      ViewSetPan(px, py);
      clip_ = pan == 3 ? 0 : 1;  // an unclipped viewport may paint the whole screen
      for (const Mode& m : modes) {
        SCOPED_TRACE("zoom " + std::to_string(zoom) + " pan " + std::to_string(px) + "," + std::to_string(py) +
                     " mode " + std::to_string(m.mode) + " colour " + std::to_string(m.colour));
        const std::vector<unsigned char> all = Draw(m.mode, m.colour, ScreenCulling::kDrawAll);
        const std::vector<unsigned char> skipped = Draw(m.mode, m.colour, ScreenCulling::kSkipOutside);
        ASSERT_TRUE(all == skipped);
        // The reach kept by the first drawing serves the second.
        ASSERT_TRUE(all == Draw(m.mode, m.colour, ScreenCulling::kSkipOutsideKept));
        ASSERT_TRUE(all == Draw(m.mode, m.colour, ScreenCulling::kSkipOutsideKept));
        ++compared;
        // The check means something only where the objects painted.
        DrawGenericStruct* keep = objects_;
        objects_ = nullptr;
        painted += Draw(m.mode, m.colour, ScreenCulling::kDrawAll) != all;
        objects_ = keep;
      }
    }
  }
  EXPECT_EQ(compared, 9 * 4 * 3);
  EXPECT_EQ(painted, compared);
}

// Near the 16-bit limits a part's pin texts and bars reach beyond them:
// such parts and pins are never skipped, and nothing of them is cut to 16
// bits and brought to the other side of the range.
TEST_F(ScreenCullTest, PartsNearTheSixteenBitLimitsAreDrawn) {
  struct Case {
    const char* part;
    int x, y;
    int t11, t22;
    int pan_x;
  };
  // A box whose pins pass the limit; a small body whose barred name does.
  const Case cases[] = {{"BOX40", 32622, 1000, -1, -1, -32768}, {"WRAP", -31000, 1000, 1, -1, 32400}};
  for (const Case& c : cases) {
    FreeStructList(objects_);
    auto* item = new DrawLibItemStruct;
    item->chip_name = c.part;
    item->part_name = "U1";
    item->x = static_cast<int16_t>(c.x), item->y = static_cast<int16_t>(c.y);
    item->chip_name_x = item->part_name_x = item->x;
    item->chip_name_y = item->part_name_y = item->y;
    item->transform[0][0] = static_cast<int16_t>(c.t11), item->transform[0][1] = 0;
    item->transform[1][0] = 0, item->transform[1][1] = static_cast<int16_t>(c.t22);
    objects_ = item;
    ScreenReachChanged();
    ViewportSet(kLeft, kTop, kRight, kBottom);
    int differing_from_empty = 0;
    for (int zoom : {-4, -2, 0}) {
      for (int pan_x : {c.pan_x - 100, c.pan_x, c.pan_x + 100}) {
        for (int py : {600, 1000, 1400}) {
          ViewSetZoom(zoom);
          ViewSetPan(pan_x, py);
          SCOPED_TRACE(std::string(c.part) + " zoom " + std::to_string(zoom) + " pan " + std::to_string(pan_x) + "," +
                       std::to_string(py));
          const std::vector<unsigned char> all = Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kDrawAll);
          ASSERT_TRUE(all == Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kSkipOutside));
          ASSERT_TRUE(all == Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kSkipOutsideKept));
          DrawGenericStruct* keep = objects_;
          objects_ = nullptr;
          differing_from_empty += Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kDrawAll) != all;
          objects_ = keep;
        }
      }
    }
    // Nothing of the part shows at the far side in these views.
    EXPECT_EQ(differing_from_empty, 0) << c.part;
  }
}

// The reach kept between redraws follows the edits that are announced: an
// object moved into the viewport by a command shows at the next redraw, at
// the same zoom and at another one.
TEST_F(ScreenCullTest, KeptReachFollowsAnnouncedEdits) {
  DrawPolylineStruct* wire = WireFarAway();
  for (int i = 0; i < 50; ++i) AddObject(3000, 2000, 200);
  ViewAtTheCentre();
  const auto before = Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kSkipOutsideKept);
  {
    ScreenEditScope editing;
    wire->points = {{1950, 1280}, {2050, 1280}};
    // In the middle of the command the reach is found afresh.
    EXPECT_TRUE(Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kSkipOutsideKept) ==
                Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kDrawAll));
  }
  const auto after = Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kSkipOutsideKept);
  EXPECT_TRUE(after == Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kDrawAll));
  EXPECT_FALSE(after == before);
  ViewSetZoom(1);
  EXPECT_TRUE(Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kSkipOutsideKept) ==
              Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kDrawAll));
}

// Across commands the kept reach follows what the undo module reports at
// each command's end; a command whose end reports nothing on the list
// leaves nothing kept for it; and the repaint after a delete at a
// command's start takes its objects from what is kept.
TEST_F(ScreenCullTest, KeptReachFollowsTheReportsAtCommandsEnds) {
  DrawPolylineStruct* wire = WireFarAway();
  for (int i = 0; i < 120; ++i) AddObject(2000, 1280, 120);
  ViewAtTheCentre();
  auto listed = [this] {
    std::vector<DrawGenericStruct*> objects;
    for (DrawGenericStruct* o = objects_; o; o = o->next) objects.push_back(o);
    return objects;
  };
  const auto before = Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kSkipOutsideKept);
  // Unlinked by the first command, freed at the end.
  std::unique_ptr<DrawGenericStruct, void (*)(DrawGenericStruct*)> gone(nullptr, FreeStruct);
  {
    // The wire moves into the viewport, an object joins after the first
    // and the tenth goes: reported as the undo module reports them.
    ScreenEditScope command;
    const std::vector<DrawGenericStruct*> was = listed();
    wire->points = {{1900, 1300}, {2100, 1260}};
    gone.reset(was[10]);
    was[9]->next = gone->next;
    gone->next = nullptr;
    DrawGenericStruct* rest = objects_->next;
    objects_->next = nullptr;
    AddObject(2000, 1280, 60);  // at the head, then put second
    DrawGenericStruct* added = objects_;
    objects_ = added->next;
    added->next = rest;
    objects_->next = added;
    const std::vector<DrawGenericStruct*> now = listed();
    std::vector<long> from_old;
    for (DrawGenericStruct* o : now) {
      const auto at = std::find(was.begin(), was.end(), o);
      from_old.push_back(at == was.end() || o == wire ? -1 : static_cast<long>(at - was.begin()));
    }
    ScreenListChanged(was.front(), now, from_old, libraries_);
  }
  const auto after = Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kSkipOutsideKept);
  EXPECT_TRUE(after == Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kDrawAll));
  EXPECT_FALSE(after == before);
  {
    // The wire goes back, and the command's end reports nothing.
    ScreenEditScope command;
    wire->points = {{0, 0}, {40, 0}};
  }
  EXPECT_TRUE(Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kSkipOutsideKept) ==
              Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kDrawAll));
  // Objects in the middle of the list, and the first two, deleted and
  // their spots repainted, each in a command of its own, give the screen
  // that a full redraw gives.
  size_t redrawn = 0;
  for (const size_t index : {size_t{60}, size_t{0}, size_t{1}, size_t{90}}) {
    std::vector<DrawGenericStruct*> was = listed();
    ASSERT_LT(index, was.size());
    DrawGenericStruct* victim = was[index];
    Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kSkipOutsideKept);
    {
      ScreenEditScope command;
      if (index == 0)
        objects_ = victim->next;
      else
        was[index - 1]->next = victim->next;
      victim->next = nullptr;
      ViewportSet(kLeft, kTop, kRight, kBottom);
      ScreenErasure erasure(layers_, libraries_);
      erasure.Erase(victim);
      EXPECT_TRUE(erasure.RepaintAfterUnlink(objects_));
      redrawn += erasure.Redrawn();
      FreeStruct(victim);
      was.erase(was.begin() + static_cast<std::ptrdiff_t>(index));
      ScreenListChanged(index == 0 ? victim : was.front(), was, [&] {
        std::vector<long> from_old(was.size());
        for (size_t j = 0; j < was.size(); ++j) from_old[j] = static_cast<long>(j < index ? j : j + 1);
        return from_old;
      }(), libraries_);
    }
    std::vector<unsigned char> repainted(bgi::imagesize_bytes(0, 0, bgi::getmaxx(), bgi::getmaxy()));
    bgi::setviewport(0, 0, bgi::getmaxx(), bgi::getmaxy(), 0);
    bgi::getimage(0, 0, bgi::getmaxx(), bgi::getmaxy(), repainted.data());
    EXPECT_TRUE(repainted == Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kDrawAll)) << index;
  }
  // The spots had objects to draw again.
  EXPECT_GT(redrawn, 50u);
}

// A library read again in a command that changes no object: the kept
// reach is not used with the part's old extent.
TEST_F(ScreenCullTest, KeptReachIsForgottenWhenTheLibrariesChange) {
  LibraryHooks hooks;
  hooks.report = [](const std::string& message) { FAIL() << message; };
  hooks.lower_case_names = false;
  WriteFile("grow.lib", "ZANDEL-LIB Version 1\nDEF GROW U 1 0 1 0\nPINS\nA\nENDPINS\nDRAW\nL 12 0 0 10 0\nENDDRAW\nENDDEF\n");
  OpenLibrary(libraries_, "grow.lib", "grow", hooks);
  // Left of the viewport: at first its line is far from it.
  auto* item = new DrawLibItemStruct;
  item->chip_name = "GROW";
  item->chip_name_orient = item->part_name_orient = -1;
  item->x = 1500, item->y = 1280;
  item->transform[1][1] = -1;
  objects_ = item;
  ViewAtTheCentre();
  const auto before = Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kSkipOutsideKept);
  {
    ScreenEditScope command;
    FreeLibrary(libraries_, FindLibrary(libraries_, "grow"));
    WriteFile("grow.lib", "ZANDEL-LIB Version 1\nDEF GROW U 1 0 1 0\nPINS\nA\nENDPINS\nDRAW\nL 12 0 0 500 0\nENDDRAW\nENDDEF\n");
    OpenLibrary(libraries_, "grow.lib", "grow", hooks);
    ScreenListUnchanged(objects_, libraries_);
  }
  const auto after = Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kSkipOutsideKept);
  EXPECT_TRUE(after == Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kDrawAll));
  EXPECT_FALSE(after == before);
}

#ifndef NDEBUG
// An edit nobody announced is caught in checking builds instead of leaving
// an object off the screen.
TEST_F(ScreenCullTest, UnannouncedEditIsCaught) {
  DrawPolylineStruct* wire = WireFarAway();
  ViewAtTheCentre();
  Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kSkipOutsideKept);
  wire->points = {{1950, 1280}, {2050, 1280}};
  EXPECT_DEATH(Draw(kScreenCopy, ScreenForeColour(), ScreenCulling::kSkipOutsideKept), "kept reach .* is stale");
}
#endif

}  // namespace
