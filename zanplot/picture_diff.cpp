#include "zanplot/picture_diff.h"

#include <string>
#include <unordered_map>

namespace {

void Put(std::string& key, int v) {
  key += std::to_string(v);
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

}  // namespace

PictureDiff DiffPictures(const DrawGenericStruct* old_objects, const DrawGenericStruct* new_objects) {
  // Old objects by key, each key's objects in list order; a pairing takes
  // the first still unpaired.
  std::unordered_map<std::string, std::vector<const DrawGenericStruct*>> old_by_key;
  std::vector<const DrawGenericStruct*> old_order;
  for (const DrawGenericStruct* o = old_objects; o; o = o->next) {
    std::string key = Key(*o);
    if (key.empty()) continue;
    old_by_key[key].push_back(o);
    old_order.push_back(o);
  }
  std::unordered_map<std::string, size_t> taken;  // per key, how many old objects are paired
  std::unordered_map<const DrawGenericStruct*, bool> paired;
  PictureDiff diff;
  std::vector<const DrawGenericStruct*> added;
  for (const DrawGenericStruct* o = new_objects; o; o = o->next) {
    std::string key = Key(*o);
    if (key.empty()) continue;
    const auto found = old_by_key.find(key);
    size_t& used = taken[key];
    if (found != old_by_key.end() && used < found->second.size()) {
      paired[found->second[used]] = true;
      ++used;
      diff.items.push_back({o, PictureChange::kUnchanged});
    } else {
      added.push_back(o);
    }
  }
  // Parts only moved: an unpaired old part and an unpaired new one of the
  // same reference, chip and unit.
  std::unordered_map<std::string, int> removed_parts;
  for (const DrawGenericStruct* o : old_order) {
    if (paired.count(o)) continue;
    diff.items.push_back({o, PictureChange::kRemoved});
    ++diff.removed;
    if (o->kind == kKindLibItem) ++removed_parts[PartIdentity(static_cast<const DrawLibItemStruct&>(*o))];
  }
  for (const DrawGenericStruct* o : added) {
    diff.items.push_back({o, PictureChange::kAdded});
    ++diff.added;
    if (o->kind != kKindLibItem) continue;
    const auto part = removed_parts.find(PartIdentity(static_cast<const DrawLibItemStruct&>(*o)));
    if (part != removed_parts.end() && part->second > 0) --part->second, ++diff.moved;
  }
  return diff;
}
