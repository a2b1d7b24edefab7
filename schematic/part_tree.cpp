/*
 * Keeps a library's part definitions in a std::set of pointers ordered by the tree's compare
 * function, and wraps the set's operations as free functions that pass ownership in and out.
 * Insert replaces an equal item and returns the one it displaced. Find, Next and Delete search
 * with a caller's definition used as the key. The destructor and move assignment delete every item
 * the tree still holds.
 */
#include "schematic/part_tree.h"

#include "schematic/library.h"

int ComparePartNames(const LibraryEntryStruct& a, const LibraryEntryStruct& b) {
  return a.name.compare(b.name);
}

PartTree::~PartTree() { PartTreeFree(*this, true); }

PartTree& PartTree::operator=(PartTree&& other) noexcept {
  if (this != &other) {
    // The tree owns its items, so they are deleted before the set is overwritten; replacing the
    // set alone would lose the pointers.
    PartTreeFree(*this, true);
    items = std::move(other.items);
  }
  return *this;
}

LibraryEntryStruct* PartTreeInsert(PartTree& tree, LibraryEntryStruct* item) {
  auto [at, inserted] = tree.items.insert(item);
  if (inserted) return nullptr;
  LibraryEntryStruct* displaced = *at;
  // An equal item blocks insert, so it is erased first. The iterator erase returns is the spot the
  // old item held, which serves as the hint for the new item, so the set stays ordered.
  at = tree.items.erase(at);
  tree.items.insert(at, item);
  return displaced;
}

LibraryEntryStruct* PartTreeInsertLast(PartTree& tree, LibraryEntryStruct* item) {
  // When the item orders strictly after the current last item, inserting at end() skips a full
  // search. An empty tree, an item equal to the last, or one that orders earlier falls back to
  // PartTreeInsert, which also handles replacement.
  if (!tree.items.empty() && tree.items.key_comp()(*tree.items.rbegin(), item)) {
    tree.items.insert(tree.items.end(), item);
    return nullptr;
  }
  return PartTreeInsert(tree, item);
}

LibraryEntryStruct* PartTreeFind(const PartTree& tree, const LibraryEntryStruct& key) {
  // The const_cast lets the key's address be looked up in the set; Less reads it only through a
  // const reference.
  auto at = tree.items.find(const_cast<LibraryEntryStruct*>(&key));
  return at == tree.items.end() ? nullptr : *at;
}

LibraryEntryStruct* PartTreeFirst(PartTree& tree, bool remove) {
  if (tree.items.empty()) return nullptr;
  LibraryEntryStruct* first = *tree.items.begin();
  if (remove) tree.items.erase(tree.items.begin());
  return first;
}

LibraryEntryStruct* PartTreeNext(const PartTree& tree, const LibraryEntryStruct& key) {
  // upper_bound finds the first item strictly greater than the key. With items A and C, key B
  // gives C and key C gives null.
  auto at = tree.items.upper_bound(const_cast<LibraryEntryStruct*>(&key));
  return at == tree.items.end() ? nullptr : *at;
}

LibraryEntryStruct* PartTreeDelete(PartTree& tree, const LibraryEntryStruct& key) {
  auto at = tree.items.find(const_cast<LibraryEntryStruct*>(&key));
  if (at == tree.items.end()) return nullptr;
  LibraryEntryStruct* removed = *at;
  tree.items.erase(at);
  return removed;
}

void PartTreeWalk(const PartTree& tree, const std::function<void(LibraryEntryStruct*)>& visit) {
  for (LibraryEntryStruct* item : tree.items) visit(item);
}

void PartTreeFree(PartTree& tree, bool free_items) {
  if (free_items) {
    for (LibraryEntryStruct* item : tree.items) delete item;
  }
  tree.items.clear();
}

void PartTreeFreeWith(PartTree& tree, const std::function<void(LibraryEntryStruct*)>& release) {
  for (LibraryEntryStruct* item : tree.items) release(item);
  tree.items.clear();
}

int PartTreeSize(const PartTree& tree) { return static_cast<int>(tree.items.size()); }
