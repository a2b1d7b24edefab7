// Struct picking on the real routines: each kind's distance rule, the
// acceptance against the snap step, ties, the exclusion box, lib items
// only, and what a rubber box gathers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/drawing_window.h"
#include "editor/pick.h"
#include "headless_screen.h"
#include "kelp/graphics.h"
#include "schematic/library.h"

namespace {

DrawPolylineStruct* Line(std::vector<DrawPoint> points) {
  auto* p = new DrawPolylineStruct;
  p->points = std::move(points);
  return p;
}

DrawConnectionStruct* Dot(int x, int y) {
  auto* c = new DrawConnectionStruct;
  c->x = static_cast<int16_t>(x), c->y = static_cast<int16_t>(y);
  return c;
}

DrawTextStruct* Text(const char* s, int x, int y, int orientation = 0) {
  auto* t = new DrawTextStruct;
  t->text = s;
  t->x = static_cast<int16_t>(x), t->y = static_cast<int16_t>(y);
  t->orientation = static_cast<int16_t>(orientation);
  return t;
}

// The example resistor R1: body 64 x 160 around (1400, 404), pin ends at
// (1400, 260) and (1400, 548).
DrawLibItemStruct* Resistor() {
  auto* r = new DrawLibItemStruct;
  r->chip_name = "R";
  r->part_name = "R1";
  r->x = 1400, r->y = 404;
  r->transform[1][1] = -1;
  r->bbox_x1 = 1256, r->bbox_x2 = 1544, r->bbox_y1 = 260, r->bbox_y2 = 548;
  return r;
}

class PickTest : public HeadlessScreenTest {
 protected:
  void SetUp() override {
    ViewSetZoom(kZoomNew);  // one pixel is 4 units: a letter is 32 units
    OpenLibrary(libraries_, std::string(EXAMPLES_DIR) + "/parts.lib", "parts", LibraryHooks{});
    ASSERT_NE(FindPart(libraries_, "R"), nullptr);
  }
  void TearDown() override { FreeStructList(objects_); }

  // Appends in list order.
  template <class T>
  T* Add(T* object) {
    DrawGenericStruct** tail = &objects_;
    while (*tail) tail = &(*tail)->next;
    *tail = object;
    return object;
  }

  PickScopeStruct Scope() const { return PickScopeStruct{objects_, &libraries_, 16}; }

  DrawGenericStruct* Find(int* x, int* y, bool lib_items_only = false, const DrawGenericStruct* excluded = nullptr) {
    return FindNearestStruct(x, y, lib_items_only, Scope(), excluded);
  }

  DrawGenericStruct* objects_ = nullptr;
  LibraryList libraries_;
};

TEST_F(PickTest, EachKindsDistanceAgainstTheSnapStep) {
  DrawGenericStruct* wire = Add(Line({{1600, 1280}, {2400, 1280}}));
  DrawGenericStruct* upright = Add(Line({{3000, 500}, {3000, 900}}));
  DrawGenericStruct* dot = Add(Dot(2000, 1600));
  // "HELLO" at zoom 1: 5 letters of 32 units across, 32 down.
  DrawGenericStruct* text = Add(Text("HELLO", 2000, 1000));
  DrawGenericStruct* part = Add(Resistor());
  const struct {
    int x, y;
    DrawGenericStruct* found;  // null: none
    int fx, fy;                // the point found, snapped
  } cases[] = {
      {1600, 1280, wire, 1600, 1280},    // on a vertex: distance 0
      {1700, 1290, wire, 1696, 1280},    // beside the wire: onto it
      {1700, 1296, nullptr, 0, 0},       // 16 away: not within the step
      {3010, 700, upright, 3008, 704},   // beside an upright segment
      {2011, 1611, dot, 2000, 1600},     // 15.56 away
      {2012, 1612, nullptr, 0, 0},       // 16.97 away
      {1950, 1000, text, 1952, 1008},    // inside the text's box
      {1910, 1000, text, 1920, 1008},    // 10 left of it: (x + 10, y)
      {1900, 1000, nullptr, 0, 0},       // 20 left of it
      {2090, 1020, nullptr, 0, 0},       // beside it on neither axis: 16363
      {1405, 262, part, 1408, 256},      // near the resistor's upper pin end
      {1330, 404, nullptr, 0, 0},        // in its box but far from every point
  };
  for (const auto& c : cases) {
    int x = c.x, y = c.y;
    EXPECT_EQ(Find(&x, &y), c.found) << c.x << "," << c.y;
    // Untouched when nothing is found.
    EXPECT_EQ(x, c.found ? c.fx : c.x) << c.x << "," << c.y;
    EXPECT_EQ(y, c.found ? c.fy : c.y) << c.x << "," << c.y;
  }
}

TEST_F(PickTest, VerticalTextHasItsBoxTurned) {
  DrawGenericStruct* text = Add(Text("HELLO", 2000, 1000, 1));
  int x = 2000, y = 1070;  // 80 units below the middle: inside the upright text
  EXPECT_EQ(Find(&x, &y), text);
  TextExtentStruct box = TextExtentOf(*static_cast<DrawTextStruct*>(text));
  EXPECT_EQ(box.left, 1984);
  EXPECT_EQ(box.right, 2016);
  EXPECT_EQ(box.top, 920);
  EXPECT_EQ(box.bottom, 1080);
}

TEST_F(PickTest, HugeTextAtTheSmallestZoomKeepsItsBoxInRange) {
  // Five million letters of 512 units each at zoom 1/16 would pass the
  // range of int.
  ViewSetZoom(kZoomMin);
  DrawGenericStruct* text = Add(Text("", 2000, 1000));
  static_cast<DrawTextStruct*>(text)->text.assign(5'000'000, 'A');
  const TextExtentStruct box = TextExtentOf(*static_cast<DrawTextStruct*>(text));
  EXPECT_LT(box.left, 0);
  EXPECT_GT(box.right, 4000);
  int x = 3000, y = 1000;
  EXPECT_EQ(Find(&x, &y), text);
}

TEST_F(PickTest, TiesKeepTheFirstAndExcludedOnesAreSkipped) {
  DrawGenericStruct* first = Add(Dot(2000, 1600));
  DrawGenericStruct* second = Add(Dot(2010, 1600));
  int x = 2005, y = 1600;
  EXPECT_EQ(Find(&x, &y), first);
  DrawBoxRefStruct excluded(first);
  x = 2005, y = 1600;
  EXPECT_EQ(Find(&x, &y, false, &excluded), second);
  DrawBoxRefStruct both(second);
  both.next = &excluded;
  x = 2005, y = 1600;
  EXPECT_EQ(Find(&x, &y, false, &both), nullptr);
  both.next = nullptr;
}

TEST_F(PickTest, LibItemsOnlyOffersPartsAlone) {
  Add(Dot(1400, 262));  // nearer to the pick than the pin end
  DrawGenericStruct* part = Add(Resistor());
  int x = 1402, y = 262;
  EXPECT_NE(Find(&x, &y), part);
  x = 1402, y = 262;
  EXPECT_EQ(Find(&x, &y, true), part);
  // Lib items only: wires, dots and texts are never offered.
  DrawGenericStruct* objects = objects_;
  objects_ = nullptr;
  Add(Line({{0, 0}, {100, 0}}));
  Add(Text("A", 500, 500));
  x = 50, y = 0;
  EXPECT_EQ(Find(&x, &y, true), nullptr);
  x = 500, y = 500;
  EXPECT_EQ(Find(&x, &y, true), nullptr);
  FreeStructList(objects);
}

TEST_F(PickTest, StructInBoxByKind) {
  DrawPolylineStruct* wire = Line({{1600, 1280}, {2400, 1280}});
  DrawConnectionStruct* dot = Dot(2000, 1600);
  DrawTextStruct* text = Text("HELLO", 2000, 1000);  // box 1920,984 - 2080,1016
  DrawLibItemStruct* part = Resistor();
  const struct {
    BoxCornersStruct box;
    const DrawGenericStruct* object;
    bool in;
  } cases[] = {
      {{2400, 1280, 2500, 1300}, wire, true},   // its end point, bounds included
      {{1700, 1200, 2300, 1300}, wire, false},  // crosses the box without a point in it
      {{2000, 1600, 2000, 1600}, dot, true},
      {{2001, 1600, 2100, 1700}, dot, false},
      {{1900, 950, 1920, 984}, text, true},     // its top-left corner
      {{2080, 1016, 2200, 1100}, text, true},   // its bottom-right corner
      {{1950, 950, 2050, 1050}, text, false},   // its middle, neither corner
      {{1390, 250, 1410, 270}, part, true},     // a pin end inside
      {{1300, 380, 1350, 420}, part, false},    // in its box, no point of its drawing
      {{1545, 250, 1600, 600}, part, false},    // beside its box
  };
  for (const auto& c : cases)
    EXPECT_EQ(StructInBox(c.box, *c.object, libraries_), c.in)
        << c.object->kind << " " << c.box.x1 << "," << c.box.y1 << " " << c.box.x2 << "," << c.box.y2;
  for (DrawGenericStruct* o : std::vector<DrawGenericStruct*>{wire, dot, text, part}) FreeStruct(o);
}

TEST_F(PickTest, RubberBoxGathersInReverseListOrder) {
  DrawGenericStruct* a = Add(Dot(100, 100));
  Add(Dot(900, 900));
  DrawGenericStruct* b = Add(Line({{120, 100}, {300, 100}}));
  DrawGenericStruct* c = Add(Resistor());
  DrawGenericStruct* box = SelectInBox(BoxCornersStruct{0, 0, 1600, 600}, objects_, libraries_);
  ASSERT_TRUE(IsBox(box));
  std::vector<DrawGenericStruct*> order;
  for (DrawGenericStruct* e = box; e; e = e->next) order.push_back(static_cast<DrawBoxRefStruct*>(e)->object);
  EXPECT_EQ(order, (std::vector<DrawGenericStruct*>{c, b, a}));
  BoxFreeEntries(box);
  EXPECT_EQ(SelectInBox(BoxCornersStruct{2000, 2000, 2100, 2100}, objects_, libraries_), nullptr);
}

}  // namespace
