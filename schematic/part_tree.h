// The index of one part library: an ordered tree of part definitions.
//
// Items are ordered by a comparison function chosen when the tree is made
// (part indexes compare names).  An item that compares equal to one already
// in the tree replaces it, and the displaced item goes back to the caller.
// The tree is kept balanced and every operation is iterative, so a library
// whose parts come in name order costs no more stack or time than any other.
#pragma once

#include <functional>
#include <set>

struct LibraryEntryStruct;

// Negative, zero or positive as `a` orders before, with or after `b`.
using PartCompare = int (*)(const LibraryEntryStruct& a, const LibraryEntryStruct& b);

// Orders part definitions by name, character by character.
int ComparePartNames(const LibraryEntryStruct& a, const LibraryEntryStruct& b);

struct PartTree {
  explicit PartTree(PartCompare compare = ComparePartNames) : items(Less{compare}) {}
  ~PartTree();  // frees the items still in the tree: the tree owns them
  PartTree(PartTree&& other) noexcept = default;
  PartTree& operator=(PartTree&& other) noexcept;
  PartTree(const PartTree&) = delete;
  PartTree& operator=(const PartTree&) = delete;

  struct Less {
    PartCompare compare;
    bool operator()(const LibraryEntryStruct* a, const LibraryEntryStruct* b) const {
      return compare(*a, *b) < 0;
    }
  };
  std::set<LibraryEntryStruct*, Less> items;
};

// Inserts `item` (the tree takes it).  Returns the item it displaced, which
// compared equal to `item` and now belongs to the caller, or null.
LibraryEntryStruct* PartTreeInsert(PartTree& tree, LibraryEntryStruct* item);

// As PartTreeInsert, faster when `item` orders after every item in the
// tree (a tree built in ascending order).
LibraryEntryStruct* PartTreeInsertLast(PartTree& tree, LibraryEntryStruct* item);

// The item equal to `key`, or null.
LibraryEntryStruct* PartTreeFind(const PartTree& tree, const LibraryEntryStruct& key);

// The smallest item, or null when the tree is empty.  With `remove` the item
// leaves the tree and belongs to the caller.
LibraryEntryStruct* PartTreeFirst(PartTree& tree, bool remove);

// The smallest item greater than `key` (which need not be in the tree), or null.
LibraryEntryStruct* PartTreeNext(const PartTree& tree, const LibraryEntryStruct& key);

// Removes the item equal to `key` and hands it to the caller; null when
// there is none.
LibraryEntryStruct* PartTreeDelete(PartTree& tree, const LibraryEntryStruct& key);

// Calls `visit` for each item in ascending order.
void PartTreeWalk(const PartTree& tree, const std::function<void(LibraryEntryStruct*)>& visit);

// Empties the tree; with `free_items` the items are deleted, otherwise the
// caller keeps them.
void PartTreeFree(PartTree& tree, bool free_items);

// Empties the tree, calling `release` on each item in ascending order; the
// items then belong to `release`.
void PartTreeFreeWith(PartTree& tree, const std::function<void(LibraryEntryStruct*)>& release);

// Number of items in the tree.
int PartTreeSize(const PartTree& tree);
