#include "editor/screen_reach.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

KeptReachState& Kept() {
  static KeptReachState state;
  return state;
}

bool KeptIsCurrent(const KeptReach& k, const LibraryList& libraries) {
  return k.valid && k.reach_changes == Kept().reach_changes && k.libraries == &libraries &&
         k.library_changes == libraries.changes;
}

KeptReach* FindKept(const DrawGenericStruct* head, const LibraryList& libraries) {
  for (KeptReach& k : Kept().lists)
    if (k.head == head && KeptIsCurrent(k, libraries)) return &k;
  return nullptr;
}


namespace {

// The address of what the reach of an object is worked out from beyond
// the object itself (a polyline's points), or 0.
uintptr_t PrefetchHint(const DrawGenericStruct& object) {
  if (object.kind == kKindPolyline)
    return reinterpret_cast<uintptr_t>(static_cast<const DrawPolylineStruct&>(object).points.data());
  return 0;
}

// How many objects ahead the reach pass asks for the memory it will read.
constexpr size_t kFetchAhead = 16;

// Finds the reach of each object of the list, in list order; with `shown`,
// also the objects that may show at this redraw's zoom.
//
// A large list is not in the processor's caches, and its objects are met
// one through the other: each would wait for the memory in turn.  The
// addresses that the pass before met (the objects and their points), most
// of them still those of this list, are asked for a few objects ahead, so
// that the waits overlap; an address no longer in use only costs a fetch.
void CollectReach(const DrawGenericStruct* head, const ScreenCullWindow& window, RenderBoundsCache& bounds,
                  KeptReach& kept, std::vector<const DrawGenericStruct*>* shown) {
  kept.aspect_num = window.Measures().aspect_num, kept.aspect_den = window.Measures().aspect_den;
  kept.objects_before.swap(kept.objects);
  kept.data_before.swap(kept.data);
  kept.objects.clear();
  kept.data.clear();
  kept.reach.clear();
  const std::vector<const DrawGenericStruct*>& before = kept.objects_before;
  const std::vector<uintptr_t>& before_data = kept.data_before;
  const size_t predicted = std::min(before.size(), before_data.size());
  // The reach at a zoom is worked out when a redraw that finds nothing new needs it.
  kept.measured = false;
  size_t i = 0;
  for (const DrawGenericStruct* object = head; object; object = object->next, ++i) {
    if (i + kFetchAhead < predicted) {
      // The object's first two cache lines (what the pass reads of all but
      // a lib item), and its points.
      const uintptr_t ahead = reinterpret_cast<uintptr_t>(before[i + kFetchAhead]);
      __builtin_prefetch(reinterpret_cast<const void*>(ahead));
      __builtin_prefetch(reinterpret_cast<const void*>(ahead + 64));
      if (const uintptr_t data = before_data[i + kFetchAhead]) __builtin_prefetch(reinterpret_cast<const void*>(data));
    }
    const ReachEntry reach = window.Reach(StructRenderBounds(*object, bounds));
    if (shown && window.Meets(window.AtZoom(reach))) shown->push_back(object);
    kept.objects.push_back(object);
    kept.data.push_back(PrefetchHint(*object));
    kept.reach.push_back(reach);
  }
}

}  // namespace

void MeasureKept(KeptReach& kept, const ScreenCullWindow& window) {
  if (kept.measured && kept.measures == window.Measures()) return;
  kept.at_zoom.resize(kept.reach.size());
  for (size_t i = 0; i < kept.reach.size(); ++i) kept.at_zoom[i] = window.AtZoom(kept.reach[i]);
  kept.measures = window.Measures();
  kept.measured = true;
}

#ifndef NDEBUG
void CheckKept(const KeptReach& kept, const DrawGenericStruct* head,
               const std::vector<const DrawGenericStruct*>& unlinked, const ScreenCullWindow& window,
               RenderBoundsCache& bounds) {
  KeptReach fresh;
  CollectReach(head, window, bounds, fresh, nullptr);
  KeptReach listed;
  for (size_t i = 0; i < kept.objects.size(); ++i) {
    if (std::binary_search(unlinked.begin(), unlinked.end(), kept.objects[i])) continue;
    listed.objects.push_back(kept.objects[i]);
    listed.reach.push_back(kept.reach[i]);
  }
  if (listed.reach != fresh.reach || listed.objects != fresh.objects) {
    std::fputs("zandel: the kept reach of the drawing's objects is stale\n", stderr);
    // stderr may have been given a buffer (reopened on a file and back):
    // the message must not die with the process.
    std::fflush(stderr);
    std::abort();
  }
}
#endif

void KeptShown(const DrawGenericStruct* head, const LibraryList& libraries, const ScreenCullWindow& window,
               RenderBoundsCache& bounds, std::vector<const DrawGenericStruct*>& shown) {
  KeptReachState& state = Kept();
  KeptReach* slot = FindKept(head, libraries);
  const ScreenMeasures& measures = window.Measures();
  if (!slot || slot->aspect_num != measures.aspect_num || slot->aspect_den != measures.aspect_den) {
    if (!slot) {
      // Preferably the list's own, whose addresses the pass then fetches ahead.
      for (KeptReach& k : state.lists)
        if (!KeptIsCurrent(k, libraries) && (!slot || k.head == head)) slot = &k;
      if (!slot) slot = &state.lists.emplace_back();
    }
    slot->head = head;
    slot->valid = true;
    slot->reach_changes = state.reach_changes, slot->confirmed = state.commands;
    slot->libraries = &libraries, slot->library_changes = libraries.changes;
    CollectReach(head, window, bounds, *slot, &shown);
    return;
  }
  KeptReach& kept = *slot;
#ifndef NDEBUG
  CheckKept(kept, head, {}, window, bounds);
#endif
  MeasureKept(kept, window);
  for (size_t i = 0; i < kept.at_zoom.size(); ++i)
    if (window.Meets(kept.at_zoom[i])) shown.push_back(kept.objects[i]);
}

void ScreenReachChanged() {
  ++Kept().generation;
  ++Kept().reach_changes;
}

void ScreenListUnchanged(const DrawGenericStruct* head, const LibraryList& libraries) {
  if (KeptReach* kept = FindKept(head, libraries)) kept->confirmed = Kept().commands;
}

void ScreenListChanged(const DrawGenericStruct* old_head, const std::vector<DrawGenericStruct*>& now,
                       const std::vector<long>& from_old, const LibraryList& libraries) {
  KeptReach* kept = FindKept(old_head, libraries);
  if (!kept) return;
  kept->valid = false;
  if (from_old.size() != now.size()) return;
  // The new objects' reach is worked out with the measures the table was
  // found with: nothing is drawn or measured on the screen here.
  ScreenMeasures measures = kept->measured ? kept->measures : ScreenMeasures{};
  measures.aspect_num = kept->aspect_num, measures.aspect_den = kept->aspect_den;
  const ScreenCullWindow window(measures);
  RenderBoundsCache bounds(libraries, DrawingSink::kAutoBoxMinWidth);
  // The objects that stay where they were at the front, and at the same
  // distance from the end at the back; the stretch between is replaced.
  const size_t n_old = kept->objects.size(), n_new = now.size();
  size_t lead = 0, trail = 0;
  while (lead < n_old && lead < n_new && from_old[lead] == static_cast<long>(lead) && kept->objects[lead] == now[lead])
    ++lead;
  while (trail < n_old - lead && trail < n_new - lead &&
         from_old[n_new - 1 - trail] == static_cast<long>(n_old - 1 - trail) &&
         kept->objects[n_old - 1 - trail] == now[n_new - 1 - trail])
    ++trail;
  // The reach at the latest redraw's zoom goes along.
  const bool zoomed = kept->measured;
  std::vector<const DrawGenericStruct*> objects;
  std::vector<ReachEntry> reach;
  std::vector<uintptr_t> data;
  std::vector<CullEntry> at_zoom;
  for (size_t j = lead; j < n_new - trail; ++j) {
    const long was = from_old[j];
    objects.push_back(now[j]);
    data.push_back(PrefetchHint(*now[j]));
    if (was < 0) {
      reach.push_back(window.Reach(StructRenderBounds(*now[j], bounds)));
      if (zoomed) at_zoom.push_back(window.AtZoom(reach.back()));
      continue;
    }
    // An object kept unchanged is where the table had it, or the table
    // was not of this list.
    if (static_cast<size_t>(was) >= n_old || kept->objects[static_cast<size_t>(was)] != now[j]) return;
    reach.push_back(kept->reach[static_cast<size_t>(was)]);
    if (zoomed) at_zoom.push_back(kept->at_zoom[static_cast<size_t>(was)]);
  }
  auto splice = [lead, gone = n_old - lead - trail](auto& into, const auto& from) {
    const auto at = into.begin() + static_cast<std::ptrdiff_t>(lead);
    into.insert(into.erase(at, at + static_cast<std::ptrdiff_t>(gone)), from.begin(), from.end());
  };
  splice(kept->objects, objects);
  splice(kept->reach, reach);
  if (kept->data.size() == n_old)
    splice(kept->data, data);
  else
    kept->data.clear();
  if (zoomed) splice(kept->at_zoom, at_zoom);
  kept->measured = zoomed;
  kept->head = now.empty() ? nullptr : now.front();
  kept->confirmed = Kept().commands;
  kept->valid = true;
}

ScreenEditScope::ScreenEditScope() {
  KeptReachState& state = Kept();
  ++state.editing;
  ++state.generation;
  state.running.push_back(++state.commands);
}

ScreenEditScope::~ScreenEditScope() {
  KeptReachState& state = Kept();
  --state.editing;
  ++state.generation;
  // What the command's end did not report on may have changed under it.
  const uint64_t started = state.running.empty() ? 0 : state.running.back();
  if (!state.running.empty()) state.running.pop_back();
  for (KeptReach& k : state.lists)
    if (k.confirmed < started) k.valid = false;
}
