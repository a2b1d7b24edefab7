#include "zanplot/picture_diff.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <unordered_map>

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

}  // namespace

PictureDiff DiffPictures(const DrawGenericStruct* old_objects, const DrawGenericStruct* new_objects) {
  // Objects of one key (or identity), by their number in the old list, in
  // list order; a pairing takes the first still unpaired.
  struct Slot {
    std::vector<uint32_t> objects;
    size_t used = 0;
  };
  std::vector<const DrawGenericStruct*> old_order;
  for (const DrawGenericStruct* o = old_objects; o; o = o->next) old_order.push_back(o);
  std::unordered_map<std::string, Slot> old_by_key;
  old_by_key.reserve(old_order.size());
  std::vector<const DrawGenericStruct*> keyed;  // the old objects with a key
  for (const DrawGenericStruct* o : old_order) {
    std::string key = Key(*o);
    if (key.empty()) continue;
    old_by_key[std::move(key)].objects.push_back(static_cast<uint32_t>(keyed.size()));
    keyed.push_back(o);
  }
  std::vector<char> paired(keyed.size(), 0);
  PictureDiff diff;
  std::vector<const DrawGenericStruct*> added;
  for (const DrawGenericStruct* o = new_objects; o; o = o->next) {
    const std::string key = Key(*o);
    if (key.empty()) continue;
    const auto found = old_by_key.find(key);
    if (found != old_by_key.end() && found->second.used < found->second.objects.size()) {
      const uint32_t number = found->second.objects[found->second.used++];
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
  std::unordered_map<std::string, Slot> removed_by_identity;
  std::vector<uint32_t> removed;  // numbers in `keyed`
  for (uint32_t number = 0; number < keyed.size(); ++number) {
    if (paired[number]) continue;
    removed.push_back(number);
    std::string identity = MovableIdentity(*keyed[number]);
    if (!identity.empty()) removed_by_identity[std::move(identity)].objects.push_back(number);
  }
  std::vector<char> moved_from(keyed.size(), 0);
  std::vector<PictureDiffItem> moved_to;
  std::vector<const DrawGenericStruct*> only_added;
  for (const DrawGenericStruct* o : added) {
    const std::string identity = MovableIdentity(*o);
    const auto found = identity.empty() ? removed_by_identity.end() : removed_by_identity.find(identity);
    if (found != removed_by_identity.end() && found->second.used < found->second.objects.size()) {
      moved_from[found->second.objects[found->second.used++]] = 1;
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
