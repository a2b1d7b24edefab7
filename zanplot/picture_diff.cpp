#include "zanplot/picture_diff.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Put(std::string& key, int v) {
  char buffer[16];
  const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, v);
  key.append(buffer, written.ptr);
  key += ' ';
}

void PutText(std::string& key, const std::string& text) {
  // The length first, so that no text can end where another key's next
  // field begins.
  Put(key, static_cast<int>(text.size()));
  key += text;
}

// What a part is regardless of where it stands.
std::string PartIdentity(const DrawLibItemStruct& item) {
  std::string key;
  PutText(key, item.part_name);
  PutText(key, item.chip_name);
  Put(key, item.unit);
  return key;
}

// What an object is regardless of where it stands, for the objects whose
// move is shown as one: empty for the others (dots and no-connect marks,
// which are nothing but their place).
std::string MovableIdentity(const DrawGenericStruct& object) {
  std::string key;
  Put(key, object.kind);
  switch (object.kind) {
    case kKindLibItem:
      return key + PartIdentity(static_cast<const DrawLibItemStruct&>(object));
    case kKindText: {
      const auto& text = static_cast<const DrawTextStruct&>(object);
      Put(key, text.layer);
      Put(key, text.size);
      Put(key, text.orientation);
      PutText(key, text.text);
      return key;
    }
    case kKindPolyline: {
      const auto& line = static_cast<const DrawPolylineStruct&>(object);
      if (line.points.empty()) return {};
      Put(key, line.layer);
      Put(key, line.width);
      // The shape: each point from the first.
      for (const DrawPoint& p : line.points) Put(key, p.x - line.points[0].x), Put(key, p.y - line.points[0].y);
      return key;
    }
    default:
      return {};
  }
}

// The contents an object is paired by; empty for what is never drawn from
// a file (selection entries).
std::string Key(const DrawGenericStruct& object) {
  std::string key;
  Put(key, object.kind);
  switch (object.kind) {
    case kKindPolyline: {
      const auto& line = static_cast<const DrawPolylineStruct&>(object);
      Put(key, line.layer);
      Put(key, line.width);
      for (const DrawPoint& p : line.points) Put(key, p.x), Put(key, p.y);
      break;
    }
    case kKindConnection: {
      const auto& dot = static_cast<const DrawConnectionStruct&>(object);
      Put(key, dot.layer);
      Put(key, dot.x);
      Put(key, dot.y);
      break;
    }
    case kKindText: {
      const auto& text = static_cast<const DrawTextStruct&>(object);
      Put(key, text.layer);
      Put(key, text.x);
      Put(key, text.y);
      Put(key, text.size);
      Put(key, text.orientation);
      Put(key, text.placement);
      PutText(key, text.text);
      break;
    }
    case kKindNoConnect: {
      const auto& mark = static_cast<const DrawNoConnectStruct&>(object);
      Put(key, mark.x);
      Put(key, mark.y);
      break;
    }
    case kKindLibItem: {
      const auto& item = static_cast<const DrawLibItemStruct&>(object);
      key += PartIdentity(item);
      Put(key, item.x);
      Put(key, item.y);
      for (const auto& row : item.transform) Put(key, row[0]), Put(key, row[1]);
      break;
    }
    default:
      return {};
  }
  return key;
}

// Objects by a hash of their key, for pairing: each hash's objects are
// together in list order, so a pairing takes the first still unpaired.
// Keys are compared whole on a hit; a hash shared by different keys (never
// seen in practice) is searched object by object.
class KeyTable {
 public:
  template <typename KeyOf>
  KeyTable(const std::vector<const DrawGenericStruct*>& objects, const std::vector<uint32_t>& numbers, KeyOf key_of)
      : key_of_(key_of) {
    std::string key;
    entries_.reserve(numbers.size());
    for (uint32_t number : numbers) {
      key_of(*objects[number], key);
      if (!key.empty()) entries_.push_back(Entry{std::hash<std::string_view>()(key), number});
    }
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.hash != b.hash ? a.hash < b.hash : a.number < b.number; });
    // Each hash's first entry keeps the group's cursor and whether its keys differ.
    group_.resize(entries_.size());
    std::string first;
    for (size_t k = 0; k < entries_.size(); ++k) {
      if (k == 0 || entries_[k].hash != entries_[k - 1].hash) {
        start_ = k;
        group_[k] = Group{static_cast<uint32_t>(k), false};
        continue;
      }
      if (group_[start_].mixed) continue;
      key_of(*objects[entries_[start_].number], first);
      key_of(*objects[entries_[k].number], key);
      if (first != key) group_[start_].mixed = true;
    }
  }

  // The number of the first unpaired object of `key`, now paired; -1 none.
  long Take(const std::string& key, const std::vector<const DrawGenericStruct*>& objects) {
    const size_t hash = std::hash<std::string_view>()(key);
    auto it = std::lower_bound(entries_.begin(), entries_.end(), hash,
                               [](const Entry& e, size_t h) { return e.hash < h; });
    if (it == entries_.end() || it->hash != hash) return -1;
    const size_t first = static_cast<size_t>(it - entries_.begin());
    Group& group = group_[first];
    size_t end = first;
    while (end < entries_.size() && entries_[end].hash == hash) ++end;
    if (!group.mixed) {
      if (group.used == end) return -1;
      key_of_(*objects[entries_[group.used].number], found_);
      if (found_ != key) return -1;
      return entries_[group.used++].number;
    }
    for (size_t k = first; k < end; ++k) {
      if (entries_[k].taken) continue;
      key_of_(*objects[entries_[k].number], found_);
      if (found_ != key) continue;
      entries_[k].taken = true;
      return entries_[k].number;
    }
    return -1;
  }

 private:
  struct Entry {
    size_t hash;
    uint32_t number;
    bool taken = false;
  };
  struct Group {
    uint32_t used = 0;  // the next entry to pair (keys all equal)
    bool mixed = false;
  };
  std::function<void(const DrawGenericStruct&, std::string&)> key_of_;
  std::vector<Entry> entries_;
  std::vector<Group> group_;
  size_t start_ = 0;
  std::string found_;
};

}  // namespace

PictureDiff DiffPictures(const DrawGenericStruct* old_objects, const DrawGenericStruct* new_objects) {
  auto key_of = [](const DrawGenericStruct& o, std::string& key) { key = Key(o); };
  auto identity_of = [](const DrawGenericStruct& o, std::string& key) { key = MovableIdentity(o); };
  std::vector<const DrawGenericStruct*> keyed;  // the old objects with a key
  for (const DrawGenericStruct* o = old_objects; o; o = o->next)
    if (!Key(*o).empty()) keyed.push_back(o);
  std::vector<uint32_t> all(keyed.size());
  for (uint32_t number = 0; number < keyed.size(); ++number) all[number] = number;
  KeyTable old_by_key(keyed, all, key_of);
  std::vector<char> paired(keyed.size(), 0);
  PictureDiff diff;
  std::vector<const DrawGenericStruct*> added;
  for (const DrawGenericStruct* o = new_objects; o; o = o->next) {
    const std::string key = Key(*o);
    if (key.empty()) continue;
    const long taken = old_by_key.Take(key, keyed);
    if (taken >= 0) {
      const auto number = static_cast<uint32_t>(taken);
      const DrawGenericStruct* old = keyed[number];
      paired[number] = 1;
      // A part in the same place whose fields (value, footprint, ...) changed.
      const bool changed = o->kind == kKindLibItem && static_cast<const DrawLibItemStruct*>(o)->fields !=
                                                          static_cast<const DrawLibItemStruct*>(old)->fields;
      diff.changed += changed;
      diff.items.push_back({o, changed ? PictureChange::kChanged : PictureChange::kUnchanged});
    } else {
      added.push_back(o);
    }
  }
  // Moves: an unpaired old object and an unpaired new one of the same
  // identity, in list order.
  std::vector<uint32_t> removed;  // numbers in `keyed`
  for (uint32_t number = 0; number < keyed.size(); ++number)
    if (!paired[number]) removed.push_back(number);
  KeyTable removed_by_identity(keyed, removed, identity_of);
  std::vector<char> moved_from(keyed.size(), 0);
  std::vector<PictureDiffItem> moved_to;
  std::vector<const DrawGenericStruct*> only_added;
  for (const DrawGenericStruct* o : added) {
    const std::string identity = MovableIdentity(*o);
    const long taken = identity.empty() ? -1 : removed_by_identity.Take(identity, keyed);
    if (taken >= 0) {
      moved_from[static_cast<size_t>(taken)] = 1;
      moved_to.push_back({o, PictureChange::kMovedTo});
      ++diff.moved;
      continue;
    }
    only_added.push_back(o);
  }
  for (const uint32_t number : removed) {
    const bool moved = moved_from[number] != 0;
    diff.items.push_back({keyed[number], moved ? PictureChange::kMovedFrom : PictureChange::kRemoved});
    diff.removed += !moved;
  }
  for (const DrawGenericStruct* o : only_added) {
    diff.items.push_back({o, PictureChange::kAdded});
    ++diff.added;
  }
  diff.items.insert(diff.items.end(), moved_to.begin(), moved_to.end());
  return diff;
}
