#include "editor/undo.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/editor_ui.h"
#include "editor/screen_sink.h"

namespace {

// An unchanging copy of an object as it was at some time; shared by the
// history's picture of the drawing and by the steps that hold it.
using Snapshot = std::shared_ptr<const DrawGenericStruct>;

Snapshot SnapshotOf(const DrawGenericStruct& object) { return Snapshot(CopyStruct(object)); }

// One object of a drawing's list as the history last saw it.
struct ShadowEntry {
  DrawGenericStruct* live;  // the object in the list (compared by address only)
  Snapshot copy;            // its contents then
};

// A run of objects replaced by another: before the step the run `removed`
// starts at index old_at of the list, after it the run `inserted` starts
// at index new_at.
struct HunkStruct {
  size_t old_at = 0, new_at = 0;
  std::vector<Snapshot> removed, inserted;
};

struct StepStruct {
  std::vector<HunkStruct> hunks;  // in list order
  std::unique_ptr<LayerTableStruct> layers_before, layers_after;  // null: the table did not change
  // Only the order of objects changed (a move given up): undone and
  // redone together with the step before it.
  bool joins_previous = false;
  size_t bytes = 0;  // of the copies it holds, counted as if it held them alone
};

struct HistoryStruct {
  std::vector<ShadowEntry> shadow;  // the list after the last command, in list order
  LayerTableStruct layers;          // the layer table then
  std::deque<StepStruct> steps;
  size_t position = 0;  // steps[0 .. position) are done; the rest can be redone
  long saved = 0;       // the position that matches the drawing's file; -1: none reachable
  size_t bytes = 0;     // of all steps
  // Undo or redo left the picture matching the list: the command's end
  // need not compare them.
  bool in_step = false;
};

using HistoryMap = std::unordered_map<const DrawingWindowStruct*, std::unique_ptr<HistoryStruct>>;

HistoryMap& Histories() {
  static HistoryMap histories;
  return histories;
}

// Bytes an object's copy takes, roughly: the object, what it owns and the
// sharing's own record.
size_t BytesOf(const DrawGenericStruct& object) {
  constexpr size_t kSharing = 32;
  switch (object.kind) {
    case kKindPolyline: {
      const auto& p = static_cast<const DrawPolylineStruct&>(object);
      return kSharing + sizeof p + p.points.capacity() * sizeof(DrawPoint);
    }
    case kKindText: {
      const auto& t = static_cast<const DrawTextStruct&>(object);
      return kSharing + sizeof t + t.text.capacity();
    }
    case kKindLibItem: {
      const auto& i = static_cast<const DrawLibItemStruct&>(object);
      return kSharing + sizeof i + i.part_name.capacity() + i.chip_name.capacity();
    }
    default: return kSharing + sizeof(DrawConnectionStruct);
  }
}

void TakeBaseline(const DrawingWindowStruct& drawing, HistoryStruct& h) {
  h.shadow.clear();
  for (DrawGenericStruct* o = drawing.objects; o; o = o->next) h.shadow.push_back({o, SnapshotOf(*o)});
  h.layers = drawing.layers;
}

HistoryStruct& HistoryOf(DrawingWindowStruct& drawing) {
  std::unique_ptr<HistoryStruct>& slot = Histories()[&drawing];
  if (!slot) {
    slot = std::make_unique<HistoryStruct>();
    TakeBaseline(drawing, *slot);
    slot->saved = drawing.modified ? -1 : 0;
  }
  return *slot;
}

// The longest run of new objects kept unchanged in the same order as
// before: `match` gives for each new object the old index it was found at
// unchanged, or -1.  Marks the run in keep_new and keep_old (indices from
// new_begin and old_begin).
void KeepLongestRun(const std::vector<long>& match, size_t old_begin, std::vector<char>& keep_new,
                    std::vector<char>& keep_old) {
  std::vector<size_t> tails;  // by length - 1: the new index ending the best run of that length
  std::vector<long> before(match.size(), -1);
  for (size_t j = 0; j < match.size(); ++j) {
    if (match[j] < 0) continue;
    const auto at = std::lower_bound(tails.begin(), tails.end(), match[j],
                                     [&](size_t t, long v) { return match[t] < v; });
    if (at != tails.begin()) before[j] = static_cast<long>(*(at - 1));
    if (at == tails.end())
      tails.push_back(j);
    else
      *at = j;
  }
  if (tails.empty()) return;
  for (long j = static_cast<long>(tails.back()); j >= 0; j = before[static_cast<size_t>(j)]) {
    keep_new[static_cast<size_t>(j)] = 1;
    keep_old[static_cast<size_t>(match[static_cast<size_t>(j)]) - old_begin] = 1;
  }
}

// What changed since the history's picture: the step, the new picture,
// and whether only the order of objects changed; the objects now listed
// and, for each, its index in the picture if it is unchanged, else -1.
// False when nothing changed.
bool Difference(const DrawingWindowStruct& drawing, const HistoryStruct& h, StepStruct& step,
                std::vector<ShadowEntry>& shadow, bool* order_only, std::vector<DrawGenericStruct*>& now,
                std::vector<long>& from_old) {
  now.clear();
  now.reserve(h.shadow.size() + 1);
  for (DrawGenericStruct* o = drawing.objects; o; o = o->next) now.push_back(o);
  const std::vector<ShadowEntry>& old = h.shadow;
  const size_t n_old = old.size(), n_new = now.size();
  auto same = [&](size_t i, size_t j) { return old[i].live == now[j] && SameStruct(*old[i].copy, *now[j]); };
  size_t p = 0;
  while (p < n_old && p < n_new && same(p, p)) ++p;
  size_t s = 0;
  while (s < n_old - p && s < n_new - p && same(n_old - 1 - s, n_new - 1 - s)) ++s;
  const bool layers_changed = !(drawing.layers == h.layers);
  const size_t ob = p, oe = n_old - s, nb = p, ne = n_new - s;
  if (ob == oe && nb == ne && !layers_changed) return false;

  // Within the changed stretch, objects kept unchanged are found by address.
  std::unordered_map<const DrawGenericStruct*, size_t> old_index;
  old_index.reserve(oe - ob);
  for (size_t i = ob; i < oe; ++i) old_index.emplace(old[i].live, i);
  std::vector<long> match(ne - nb, -1);
  for (size_t j = nb; j < ne; ++j) {
    const auto it = old_index.find(now[j]);
    if (it != old_index.end() && SameStruct(*old[it->second].copy, *now[j])) match[j - nb] = static_cast<long>(it->second);
  }
  std::vector<char> keep_new(ne - nb, 0), keep_old(oe - ob, 0);
  KeepLongestRun(match, ob, keep_new, keep_old);

  shadow.clear();
  shadow.reserve(n_new);
  from_old.assign(n_new, -1);
  for (size_t i = 0; i < p; ++i) {
    shadow.push_back(old[i]);
    from_old[i] = static_cast<long>(i);
  }
  size_t fresh = 0, removed = 0, inserted = 0;
  long open = -1;  // the hunk being filled
  size_t i = ob, j = nb;
  while (i < oe || j < ne) {
    if (i < oe && j < ne && keep_old[i - ob] && keep_new[j - nb]) {
      shadow.push_back({now[j], old[i].copy});
      from_old[j] = static_cast<long>(i);
      open = -1;
      ++i, ++j;
      continue;
    }
    if (open < 0) {
      step.hunks.emplace_back();
      step.hunks.back().old_at = i, step.hunks.back().new_at = j;
      open = static_cast<long>(step.hunks.size()) - 1;
    }
    HunkStruct& hunk = step.hunks[static_cast<size_t>(open)];
    if (i < oe && !keep_old[i - ob]) {
      hunk.removed.push_back(old[i].copy);
      step.bytes += BytesOf(*old[i].copy);
      ++removed, ++i;
      continue;
    }
    // An object moved unchanged shares its copy.
    const long was = match[j - nb];
    from_old[j] = was;
    Snapshot copy = was >= 0 ? old[static_cast<size_t>(was)].copy : SnapshotOf(*now[j]);
    if (was < 0) ++fresh;
    step.bytes += BytesOf(*copy);
    hunk.inserted.push_back(copy);
    shadow.push_back({now[j], std::move(copy)});
    ++inserted, ++j;
  }
  for (size_t k = oe; k < n_old; ++k) {
    from_old[shadow.size()] = static_cast<long>(k);
    shadow.push_back(old[k]);
  }
  if (layers_changed) {
    step.layers_before = std::make_unique<LayerTableStruct>(h.layers);
    step.layers_after = std::make_unique<LayerTableStruct>(drawing.layers);
    step.bytes += 2 * sizeof(LayerTableStruct);
  }
  *order_only = !layers_changed && fresh == 0 && removed == inserted;
  return true;
}

void DropRedoSteps(HistoryStruct& h) {
  while (h.steps.size() > h.position) {
    h.bytes -= h.steps.back().bytes;
    h.steps.pop_back();
  }
  if (h.saved > static_cast<long>(h.position)) h.saved = -1;
}

void DropOldSteps(HistoryStruct& h) {
  while (h.steps.size() > 1 && (h.steps.size() > kUndoMaxSteps || h.bytes > kUndoBudgetBytes)) {
    h.bytes -= h.steps.front().bytes;
    h.steps.pop_front();
    --h.position;
    h.saved = h.saved >= 1 ? h.saved - 1 : -1;
  }
}

// Records what the drawing's last command changed.
void Record(DrawingWindowStruct& drawing, HistoryStruct& h) {
  StepStruct step;
  std::vector<ShadowEntry> shadow;
  bool order_only = false;
  std::vector<DrawGenericStruct*> now;
  std::vector<long> from_old;
  const DrawGenericStruct* old_head = h.shadow.empty() ? nullptr : h.shadow.front().live;
  if (!Difference(drawing, h, step, shadow, &order_only, now, from_old)) {
    ScreenListUnchanged(drawing.objects, Editor().libraries);
    return;
  }
  ScreenListChanged(old_head, now, from_old, Editor().libraries);
  h.shadow = std::move(shadow);
  h.layers = drawing.layers;
  DropRedoSteps(h);
  // A change of order alone with nothing before it to join becomes the
  // state undo stops at.
  if (order_only && h.position == 0) return;
  step.joins_previous = order_only;
  // Objects that changed make the drawing differ from its file, whatever
  // the command reported.
  if (!order_only && !step.hunks.empty()) drawing.modified = 1;
  h.bytes += step.bytes;
  h.steps.push_back(std::move(step));
  h.position = h.steps.size();
  DropOldSteps(h);
}

// Takes a step back (forward false) or makes it again, in the list and on
// the screen: the objects that go are erased first, then the list is
// changed with no wait in between, then what they covered and what comes
// are drawn.
void Apply(DrawingWindowStruct& drawing, HistoryStruct& h, const StepStruct& step, bool forward) {
  const LibraryList& libraries = Editor().libraries;
  const bool shown = drawing.window >= 0 && &drawing == Editor().current;
  ScreenErasure erasure(drawing.layers, libraries);
  std::vector<ShadowEntry>& old = h.shadow;
  if (shown) {
    for (const HunkStruct& hunk : step.hunks) {
      const size_t at = forward ? hunk.old_at : hunk.new_at;
      const size_t drop = forward ? hunk.removed.size() : hunk.inserted.size();
      for (size_t k = at; k < at + drop && k < old.size(); ++k) erasure.Erase(old[k].live);
    }
  }
  std::vector<ShadowEntry> out;
  out.reserve(old.size() + 8);
  std::vector<long> from_old;  // for each of `out`, its index in `old` if it stays, else -1
  from_old.reserve(old.size() + 8);
  const DrawGenericStruct* old_head = old.empty() ? nullptr : old.front().live;
  std::vector<const DrawGenericStruct*> coming;
  size_t src = 0;
  auto keep = [&](size_t k) {
    from_old.push_back(static_cast<long>(k));
    out.push_back(std::move(old[k]));
  };
  for (const HunkStruct& hunk : step.hunks) {
    const size_t at = std::min(forward ? hunk.old_at : hunk.new_at, old.size());
    const size_t drop = forward ? hunk.removed.size() : hunk.inserted.size();
    const std::vector<Snapshot>& add = forward ? hunk.inserted : hunk.removed;
    for (; src < at; ++src) keep(src);
    for (size_t k = 0; k < drop && src < old.size(); ++k, ++src) FreeStruct(old[src].live);
    for (const Snapshot& copy : add) {
      DrawGenericStruct* live = CopyStruct(*copy);
      out.push_back({live, copy});
      from_old.push_back(-1);
      coming.push_back(live);
    }
  }
  for (; src < old.size(); ++src) keep(src);
  for (size_t k = 0; k + 1 < out.size(); ++k) out[k].live->next = out[k + 1].live;
  if (!out.empty()) out.back().live->next = nullptr;
  drawing.objects = out.empty() ? nullptr : out.front().live;
  std::vector<DrawGenericStruct*> now;
  now.reserve(out.size());
  for (const ShadowEntry& entry : out) now.push_back(entry.live);
  ScreenListChanged(old_head, now, from_old, libraries);
  h.shadow = std::move(out);
  const LayerTableStruct* layers = forward ? step.layers_after.get() : step.layers_before.get();
  if (layers) drawing.layers = *layers;
  h.layers = drawing.layers;
  if (!shown) return;
  if (layers) {
    DrawingRefresh(drawing);
    return;
  }
  if (!erasure.Repaint(drawing.objects)) return;
  for (const DrawGenericStruct* object : coming) DrawStructOnScreen(drawing.layers, libraries, *object, kScreenCopy, ScreenForeColour());
}

// Whether the history's picture is the drawing's list, object for object.
bool InStep(const DrawingWindowStruct& drawing, const HistoryStruct& h) {
  size_t k = 0;
  for (const DrawGenericStruct* o = drawing.objects; o; o = o->next, ++k)
    if (k >= h.shadow.size() || h.shadow[k].live != o) return false;
  return k == h.shadow.size();
}

void AfterMove(DrawingWindowStruct& drawing, const HistoryStruct& h) {
  drawing.modified = static_cast<long>(h.position) == h.saved ? 0 : 1;
  DrawingStatusRefresh(drawing, true);
}

}  // namespace

void UndoCommandBegin() {
  for (DrawingWindowStruct* d = Editor().drawings; d; d = d->next) HistoryOf(*d).in_step = false;
}

void UndoCommandEnd() {
  HistoryMap& histories = Histories();
  // Histories of drawings gone without a word are dropped first: their
  // addresses may come back with another drawing.
  for (auto it = histories.begin(); it != histories.end();) {
    bool open = false;
    for (const DrawingWindowStruct* d = Editor().drawings; d && !open; d = d->next) open = d == it->first;
    it = open ? std::next(it) : histories.erase(it);
  }
  for (DrawingWindowStruct* d = Editor().drawings; d; d = d->next) {
    const auto it = histories.find(d);
    if (it == histories.end()) {
      HistoryOf(*d);  // opened by the command: it starts here
      continue;
    }
    if (!it->second->in_step) Record(*d, *it->second);
    it->second->in_step = false;
    if (!d->modified) it->second->saved = static_cast<long>(it->second->position);
  }
}

void UndoForget(const DrawingWindowStruct* drawing) { Histories().erase(drawing); }

CommandResult Undo() {
  DrawingWindowStruct* drawing = Editor().current;
  if (!drawing) return {};
  HistoryStruct& h = HistoryOf(*drawing);
  // Every command's changes were recorded at its end; a list that does not
  // match the picture object for object was changed outside any command,
  // and that change becomes a step of its own first.
  if (!InStep(*drawing, h)) Record(*drawing, h);
  if (h.position == 0) {
    EditorInform(kNothingToUndo);
    return {};
  }
  do {
    --h.position;
    Apply(*drawing, h, h.steps[h.position], false);
  } while (h.position > 0 && h.steps[h.position].joins_previous);
  AfterMove(*drawing, h);
  h.in_step = true;
  return {};
}

CommandResult Redo() {
  DrawingWindowStruct* drawing = Editor().current;
  if (!drawing) return {};
  HistoryStruct& h = HistoryOf(*drawing);
  // Every command's changes were recorded at its end; a list that does not
  // match the picture object for object was changed outside any command,
  // and that change becomes a step of its own first.
  if (!InStep(*drawing, h)) Record(*drawing, h);
  if (h.position == h.steps.size()) {
    EditorInform(kNothingToRedo);
    return {};
  }
  do {
    Apply(*drawing, h, h.steps[h.position], true);
    ++h.position;
  } while (h.position < h.steps.size() && h.steps[h.position].joins_previous);
  AfterMove(*drawing, h);
  h.in_step = true;
  return {};
}

size_t UndoStepsBack(const DrawingWindowStruct& drawing) {
  const auto it = Histories().find(&drawing);
  return it == Histories().end() ? 0 : it->second->position;
}

size_t UndoStepsForward(const DrawingWindowStruct& drawing) {
  const auto it = Histories().find(&drawing);
  return it == Histories().end() ? 0 : it->second->steps.size() - it->second->position;
}

size_t UndoStepBytes(const DrawingWindowStruct& drawing) {
  const auto it = Histories().find(&drawing);
  return it == Histories().end() ? 0 : it->second->bytes;
}

void UndoClearAll() { Histories().clear(); }
