// Automatic junction dots: where a new wire needs one, and which dots a
// deleted wire leaves alone; with the dots added, the net list joins.
#include "schematic/junctions.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "schematic/library.h"
#include "schematic/net_join.h"

namespace {

// A list of objects built front to back, freed at the end.
struct Objects {
  DrawGenericStruct* head = nullptr;
  DrawGenericStruct** tail = &head;
  ~Objects() { FreeStructList(head); }
  DrawPolylineStruct* Wire(std::initializer_list<DrawPoint> points, uint8_t layer = kLayerWire) {
    auto* w = new DrawPolylineStruct;
    w->layer = layer;
    w->points = points;
    Add(w);
    return w;
  }
  DrawConnectionStruct* Dot(int16_t x, int16_t y) {
    auto* d = new DrawConnectionStruct;
    d->x = x, d->y = y;
    Add(d);
    return d;
  }
  void Add(DrawGenericStruct* o) {
    *tail = o;
    tail = &o->next;
  }
};

TEST(Junctions, ADotWhereAWireEndLandsOnAnotherWiresMiddle) {
  struct Case {
    const char* what;
    std::vector<DrawPoint> other, wire;
    uint8_t other_layer;
    bool dot_there_already;
    std::vector<DrawPoint> expected;
  };
  const Case cases[] = {
      {"ends on a horizontal middle", {{0, 0}, {400, 0}}, {{200, 200}, {200, 0}}, kLayerWire, false, {{200, 0}}},
      {"starts on a vertical middle", {{0, 0}, {0, 400}}, {{0, 100}, {300, 100}}, kLayerWire, false, {{0, 100}}},
      {"both ends on middles", {{0, 0}, {0, 400}, {400, 400}}, {{0, 200}, {200, 200}, {200, 400}}, kLayerWire, false,
       {{0, 200}, {200, 400}}},
      {"ends on the other's end", {{0, 0}, {400, 0}}, {{400, 200}, {400, 0}}, kLayerWire, false, {}},
      {"ends on the other's corner", {{0, 0}, {400, 0}, {400, 400}}, {{600, 0}, {400, 0}}, kLayerWire, false, {}},
      {"runs along it (collinear)", {{0, 0}, {400, 0}}, {{600, 0}, {200, 0}}, kLayerWire, false, {}},
      {"ends short of it", {{0, 0}, {400, 0}}, {{200, 200}, {200, 16}}, kLayerWire, false, {}},
      {"crosses it, no end on it", {{0, 0}, {400, 0}}, {{200, -200}, {200, 200}}, kLayerWire, false, {}},
      {"a dot stands there", {{0, 0}, {400, 0}}, {{200, 200}, {200, 0}}, kLayerWire, true, {}},
      {"the other is a line, not a wire", {{0, 0}, {400, 0}}, {{200, 200}, {200, 0}}, 5, false, {}},
  };
  for (const Case& c : cases) {
    Objects objects;
    DrawPolylineStruct* other = objects.Wire({}, c.other_layer);
    other->points = c.other;
    if (c.dot_there_already) objects.Dot(c.wire.back().x, c.wire.back().y);
    DrawPolylineStruct wire;
    wire.points = c.wire;
    EXPECT_EQ(JunctionsForWire(objects.head, wire), c.expected) << c.what;
  }
}

TEST(Junctions, WireEndsCounted) {
  Objects objects;
  objects.Wire({{0, 0}, {400, 0}});               // passes through (200, 0): 2
  objects.Wire({{200, 0}, {200, 300}, {0, 300}});  // ends at (200, 0): 1; corner (200, 300): 2
  objects.Wire({{200, 300}, {400, 300}});          // ends at (200, 300): 1
  EXPECT_EQ(WireEndsAt(objects.head, {200, 0}), 3);
  EXPECT_EQ(WireEndsAt(objects.head, {200, 300}), 3);
  EXPECT_EQ(WireEndsAt(objects.head, {0, 0}), 1);
  EXPECT_EQ(WireEndsAt(objects.head, {100, 100}), 0);
}

TEST(Junctions, ADeletedWireTakesTheDotsThatNoLongerJoinThreeEnds) {
  Objects objects;
  objects.Wire({{0, 0}, {400, 0}});
  objects.Wire({{200, 0}, {200, 300}});
  objects.Wire({{0, 300}, {400, 300}});
  DrawConnectionStruct* top = objects.Dot(200, 0);      // the T at the top: left with two ends
  objects.Dot(200, 300);                                 // the T below: the stem goes, two ends left
  objects.Wire({{100, 0}, {100, -200}});
  DrawConnectionStruct* kept = objects.Dot(100, 0);     // another T on the top wire, not on the stem
  objects.Dot(600, 600);                                 // far away
  objects.Dot(200, 150);                                 // on the stem alone: never a junction, left as it is
  // The stem taken out of the list.
  DrawGenericStruct* stem = objects.head->next;
  objects.head->next = stem->next;
  stem->next = nullptr;
  const std::vector<DrawConnectionStruct*> alone =
      DotsLeftByWire(objects.head, static_cast<const DrawPolylineStruct&>(*stem));
  ASSERT_EQ(alone.size(), 2u);
  EXPECT_EQ(alone[0], top);
  EXPECT_EQ(alone[1]->y, 300);
  EXPECT_NE(alone[0], kept);
  FreeStruct(stem);
}

TEST(Junctions, WithTheDotsAddedTheNetListJoinsTheWires) {
  Objects objects;
  objects.Wire({{0, 0}, {400, 0}});
  DrawPolylineStruct* wire = objects.Wire({{200, 200}, {200, 0}});
  LibraryList libraries;
  constexpr int kSnap = 16;
  {
    NetJoinStruct join(objects.head, kSnap);
    JoinNets(join, objects.head, libraries, kSnap);
    ASSERT_EQ(join.net.size(), 2u);
    EXPECT_NE(join.net[0], join.net[1]);  // a T without its dot does not join
  }
  for (const DrawPoint at : JunctionsForWire(objects.head, *wire)) objects.Dot(at.x, at.y);
  NetJoinStruct join(objects.head, kSnap);
  JoinNets(join, objects.head, libraries, kSnap);
  ASSERT_EQ(join.net.size(), 2u);
  EXPECT_EQ(join.net[0], join.net[1]);
}

}  // namespace
