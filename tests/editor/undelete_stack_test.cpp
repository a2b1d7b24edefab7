// The undelete stack and the deep copy and release of structs and boxes.
// The test build's leak checker fails these tests when anything pushed,
// copied or dropped is not released exactly once.
#include <gtest/gtest.h>

#include <vector>

#include "editor/undelete_stack.h"

namespace {

// Makes a connection struct whose x, cut to 16 bits, tells the items apart when they are popped.
DrawConnectionStruct* Dot(int x) {
  auto* c = new DrawConnectionStruct;
  c->x = static_cast<int16_t>(x);
  return c;
}

// Builds the entries from the back so the list keeps the vector's order: for {a, b, c}, c's entry
// is made first with next null, then b's points to it, and a's heads the list; an empty vector
// gives null.
DrawGenericStruct* BoxOf(const std::vector<DrawGenericStruct*>& objects) {
  DrawGenericStruct* box = nullptr;
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    auto* entry = new DrawBoxRefStruct(*it);
    entry->next = box;
    box = entry;
  }
  return box;
}

// The cast holds only for items made by Dot.
int DotX(const DrawGenericStruct* item) { return static_cast<const DrawConnectionStruct*>(item)->x; }

class UndeleteStackTest : public ::testing::Test {
 protected:
  // Releases whatever a test leaves on the stack, so each entry and its structs are freed once.
  void TearDown() override { UndeleteClear(); }
};

TEST_F(UndeleteStackTest, TenPushesKeepTheNewestNineAndPopNewestFirst) {
  // The first push is dropped once the stack is full, leaving nine; each item that UndeletePop
  // hands back is then the caller's to free.
  for (int i = 1; i <= 10; ++i) UndeletePush(Dot(i), BoxCornersStruct{});
  EXPECT_EQ(UndeleteCount(), kUndeleteStackSize);
  std::vector<int> popped;
  UndeleteEntryStruct entry;
  while (UndeletePop(&entry)) {
    popped.push_back(DotX(entry.item));
    StructFree(entry.item);
  }
  EXPECT_EQ(popped, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2}));
  EXPECT_EQ(UndeleteTop(), nullptr);
}

TEST_F(UndeleteStackTest, ABoxKeepsItsCornersAndIsReleasedWithItsStructs) {
  UndeletePush(BoxOf({Dot(1), Dot(2), Dot(3)}), BoxCornersStruct{10, 20, 30, 40});
  UndeletePush(Dot(4), BoxCornersStruct{});
  UndeleteEntryStruct entry;
  ASSERT_TRUE(UndeletePop(&entry));
  StructFree(entry.item);
  ASSERT_NE(UndeleteTop(), nullptr);
  // Pushed with corners {10, 20, 30, 40}, the box's third value is checked as x2.
  EXPECT_EQ(UndeleteTop()->corners.x2, 30);
  EXPECT_TRUE(IsBox(UndeleteTop()->item));
  // Left on the stack: the stack releases it (TearDown), structs and entries.
}

TEST_F(UndeleteStackTest, CopiesAreDeepAndInTheSameOrder) {
  auto* line = new DrawPolylineStruct;
  line->points = {{1, 2}, {3, 4}};
  auto* text = new DrawTextStruct;
  text->text = "HELLO";
  auto* part = new DrawLibItemStruct;
  part->part_name = "U1";
  part->chip_name = "7400";
  DrawGenericStruct* box = BoxOf({line, text, part});

  DrawGenericStruct* copy = StructCopy(box);
  std::vector<int> kinds;
  for (DrawGenericStruct* e = copy; e; e = e->next) {
    const DrawGenericStruct* object = static_cast<DrawBoxRefStruct*>(e)->object;
    EXPECT_NE(object, nullptr);
    EXPECT_NE(object, static_cast<DrawBoxRefStruct*>(box)->object);
    kinds.push_back(object->kind);
  }
  EXPECT_EQ(kinds, (std::vector<int>{kKindPolyline, kKindText, kKindLibItem}));
  auto* line_copy = static_cast<DrawPolylineStruct*>(static_cast<DrawBoxRefStruct*>(copy)->object);
  // Changing the copy's first point leaves the original at 1, so the points are not shared.
  line_copy->points[0].x = 99;
  EXPECT_EQ(line->points[0].x, 1);
  auto* part_copy = static_cast<DrawLibItemStruct*>(static_cast<DrawBoxRefStruct*>(copy->next->next)->object);
  EXPECT_EQ(part_copy->part_name, "U1");
  EXPECT_EQ(part_copy->chip_name, "7400");

  line->next = text;  // a struct's copy is in no list
  DrawGenericStruct* single = StructCopy(line);
  EXPECT_EQ(single->next, nullptr);
  // Restored to null so the box's structs are freed as BoxOf built them.
  line->next = nullptr;
  StructFree(single);
  StructFree(copy);
  StructFree(box);
}

}  // namespace
