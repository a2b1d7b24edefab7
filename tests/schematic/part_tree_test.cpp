/*
 * Tests the ordered part index: inserting an equal item replaces it and hands the old one back,
 * lookups and successor queries follow the sort order, deletion keeps the rest reachable, and
 * freeing can release items through a callback or leave them to the caller. Entries are built on
 * the heap, and the tests delete each one the tree hands back. A comparison given at construction
 * orders every operation, and long sorted or reversed runs check that the tree scales.
 */
#include "schematic/part_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "schematic/library.h"

namespace {

// Builds a heap entry with only the name and prefix set; the test deletes it once the tree returns
// it from an insert, delete or take-first.
LibraryEntryStruct* Entry(const std::string& name, const std::string& prefix = "U") {
  auto* entry = new LibraryEntryStruct;
  entry->name = name;
  entry->prefix = prefix;
  return entry;
}

// A stack entry with only the name set, used as a search key; entries that differ only in prefix
// compare equal, as the first test shows.
LibraryEntryStruct Key(const std::string& name) {
  LibraryEntryStruct key;
  key.name = name;
  return key;
}

// Collects names in the order PartTreeWalk visits them, which the tests expect to be the tree's
// sort order.
std::vector<std::string> Walk(const PartTree& tree) {
  std::vector<std::string> names;
  PartTreeWalk(tree, [&](LibraryEntryStruct* e) { names.push_back(e->name); });
  return names;
}

// Zero-padded to six digits so string order matches numeric order: P000009 sorts before P000010,
// which the sorted-walk checks rely on.
std::string NumberedName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "P%06d", i);
  return name;
}

TEST(PartTree, EqualItemReplacesAndIsHandedBack) {
  PartTree tree;
  EXPECT_EQ(PartTreeInsert(tree, Entry("7400", "U")), nullptr);
  LibraryEntryStruct* second = Entry("7400", "IC");
  LibraryEntryStruct* displaced = PartTreeInsert(tree, second);
  ASSERT_NE(displaced, nullptr);
  EXPECT_EQ(displaced->prefix, "U");
  delete displaced;
  // After the replacement the tree holds the newer entry and still counts one item.
  EXPECT_EQ(PartTreeFind(tree, Key("7400")), second);
  EXPECT_EQ(PartTreeSize(tree), 1);
}

TEST(PartTree, FirstNextFindDeleteFollowTheOrder) {
  PartTree tree;
  for (const char* name : {"M", "C", "X", "A", "E", "Q", "Z"}) PartTreeInsert(tree, Entry(name));
  EXPECT_EQ(Walk(tree), (std::vector<std::string>{"A", "C", "E", "M", "Q", "X", "Z"}));
  EXPECT_EQ(PartTreeFirst(tree, false)->name, "A");
  EXPECT_EQ(PartTreeNext(tree, Key("C"))->name, "E");
  EXPECT_EQ(PartTreeNext(tree, Key("D"))->name, "E");  // a key that is not in the tree
  EXPECT_EQ(PartTreeNext(tree, Key("Z")), nullptr);
  EXPECT_EQ(PartTreeFind(tree, Key("B")), nullptr);

  // Deleting a node with two children ("M" at the root of the insertion
  // order) keeps every other item reachable in order.
  LibraryEntryStruct* removed = PartTreeDelete(tree, Key("M"));
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->name, "M");
  delete removed;
  // Deleting the same key a second time returns null.
  EXPECT_EQ(PartTreeDelete(tree, Key("M")), nullptr);
  EXPECT_EQ(Walk(tree), (std::vector<std::string>{"A", "C", "E", "Q", "X", "Z"}));

  // With true the first item is removed and handed to the caller, so "C" becomes first; with false
  // the item is only looked at.
  LibraryEntryStruct* first = PartTreeFirst(tree, true);
  EXPECT_EQ(first->name, "A");
  delete first;
  EXPECT_EQ(PartTreeFirst(tree, false)->name, "C");

  std::vector<std::string> released;
  // The callback gets each remaining item in order and deletes it; afterwards the tree is empty
  // and take-first yields null.
  PartTreeFreeWith(tree, [&](LibraryEntryStruct* e) {
    released.push_back(e->name);
    delete e;
  });
  EXPECT_EQ(released, (std::vector<std::string>{"C", "E", "Q", "X", "Z"}));
  EXPECT_EQ(PartTreeSize(tree), 0);
  EXPECT_EQ(PartTreeFirst(tree, true), nullptr);
}

// Building at the end is only a faster path: items out of order, and
// items equal to the last one, behave as with PartTreeInsert.
TEST(PartTree, InsertLastKeepsTheRulesOfInsert) {
  PartTree tree;
  EXPECT_EQ(PartTreeInsertLast(tree, Entry("B")), nullptr);
  EXPECT_EQ(PartTreeInsertLast(tree, Entry("D")), nullptr);
  EXPECT_EQ(PartTreeInsertLast(tree, Entry("A")), nullptr);  // not last after all
  // An equal name through the fast path still displaces the old entry, returning the one with
  // prefix "U".
  LibraryEntryStruct* displaced = PartTreeInsertLast(tree, Entry("D", "X"));
  ASSERT_NE(displaced, nullptr);
  EXPECT_EQ(displaced->prefix, "U");
  delete displaced;
  EXPECT_EQ(Walk(tree), (std::vector<std::string>{"A", "B", "D"}));
  EXPECT_EQ(PartTreeFind(tree, Key("D"))->prefix, "X");
}

TEST(PartTree, ComparisonChosenAtCreationOrdersEveryOperation) {
  // The comparison answers negative, zero or positive like std::string::compare; swapping the
  // operands makes the whole tree descending, so walks and PartTreeNext go C, B, A.
  PartTree tree([](const LibraryEntryStruct& a, const LibraryEntryStruct& b) {
    return b.name.compare(a.name);  // descending
  });
  for (const char* name : {"B", "A", "C"}) PartTreeInsert(tree, Entry(name));
  EXPECT_EQ(Walk(tree), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(PartTreeNext(tree, Key("C"))->name, "B");
}

TEST(PartTree, FreeWithoutItemsLeavesThemToTheCaller) {
  PartTree tree;
  LibraryEntryStruct* kept = Entry("KEEP");
  PartTreeInsert(tree, kept);
  // With false the tree drops its nodes but leaves the item alive; the test still reads it and
  // deletes it itself.
  PartTreeFree(tree, false);
  EXPECT_EQ(PartTreeSize(tree), 0);
  EXPECT_EQ(kept->name, "KEEP");
  delete kept;
}

// A library whose parts come in name order, or in reverse, must neither
// exhaust the stack nor take quadratic time.
TEST(PartTree, HundredThousandSortedAndReversedItems) {
  constexpr int kCount = 100000;
  for (bool reversed : {false, true}) {
    PartTree tree;
    for (int i = 0; i < kCount; ++i) {
      // Both runs insert in one direction only, which would make an unbalanced tree a chain of
      // 100000 nodes.
      PartTreeInsert(tree, Entry(NumberedName(reversed ? kCount - 1 - i : i)));
    }
    ASSERT_EQ(PartTreeSize(tree), kCount);
    EXPECT_NE(PartTreeFind(tree, Key(NumberedName(kCount - 1))), nullptr);
    EXPECT_NE(PartTreeFind(tree, Key(NumberedName(0))), nullptr);

    int seen = 0;
    // Each step is a successor search by the current item's key.
    for (LibraryEntryStruct* e = PartTreeFirst(tree, false); e != nullptr; e = PartTreeNext(tree, *e)) {
      ASSERT_EQ(e->name, NumberedName(seen));
      ++seen;
    }
    EXPECT_EQ(seen, kCount);

    // Deletes the even-numbered half, so the smallest name left is P000001.
    for (int i = 0; i < kCount; i += 2) delete PartTreeDelete(tree, Key(NumberedName(i)));
    EXPECT_EQ(PartTreeSize(tree), kCount / 2);
    EXPECT_EQ(PartTreeFirst(tree, false)->name, NumberedName(1));
  }
}

TEST(PartTree, RandomOrderMatchesASortedList) {
  std::vector<std::string> names;
  // 10007 is prime, so i * 7919 % 10007 gives 5000 distinct values and every insert must return
  // null; the fixed seed keeps the shuffle repeatable.
  for (int i = 0; i < 5000; ++i) names.push_back(NumberedName(i * 7919 % 10007));
  std::mt19937 random(42);
  std::shuffle(names.begin(), names.end(), random);
  PartTree tree;
  for (const std::string& name : names) EXPECT_EQ(PartTreeInsert(tree, Entry(name)), nullptr);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(Walk(tree), names);
}

}  // namespace
