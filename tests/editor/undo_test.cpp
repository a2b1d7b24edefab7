// The undo history on the real routines, without a screen: random
// commands (objects added, deleted, moved to the head, changed in place,
// the layer table changed, several at once, everything cleared) recorded
// at the command boundary, then undone to the start and redone to the end;
// the dragged wires' geometry.  The test build's leak checker fails these
// tests when a copy is released twice or never.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "editor/drag_command.h"
#include "editor/editor_state.h"
#include "editor/undo.h"

namespace {

// A drawing's contents, for comparing.
struct StateStruct {
  std::vector<std::unique_ptr<DrawGenericStruct>> objects;
  LayerTableStruct layers;
  bool operator==(const StateStruct& other) const {
    if (objects.size() != other.objects.size() || !(layers == other.layers)) return false;
    for (size_t i = 0; i < objects.size(); ++i)
      if (!SameStruct(*objects[i], *other.objects[i])) return false;
    return true;
  }
};

StateStruct StateOf(const DrawingWindowStruct& d) {
  StateStruct s;
  for (const DrawGenericStruct* o = d.objects; o; o = o->next) s.objects.emplace_back(CopyStruct(*o));
  s.layers = d.layers;
  return s;
}

class RandomEditor {
 public:
  explicit RandomEditor(unsigned seed) : rng_(seed) {}
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  DrawGenericStruct* NewObject() {
    switch (Below(4)) {
      case 0: {
        auto* p = new DrawPolylineStruct;
        for (int n = 2 + Below(3); n > 0; --n) p->points.push_back({static_cast<int16_t>(Below(4000)), static_cast<int16_t>(Below(2560))});
        return p;
      }
      case 1: {
        auto* c = new DrawConnectionStruct;
        c->x = static_cast<int16_t>(Below(4000)), c->y = static_cast<int16_t>(Below(2560));
        return c;
      }
      case 2: {
        auto* t = new DrawTextStruct;
        t->text = "T" + std::to_string(Below(1000));
        t->x = static_cast<int16_t>(Below(4000));
        return t;
      }
      default: {
        auto* i = new DrawLibItemStruct;
        i->chip_name = "R";
        i->part_name = "R" + std::to_string(Below(100));
        i->x = static_cast<int16_t>(Below(4000));
        return i;
      }
    }
  }

  // The address of the k-th link of the list.
  static DrawGenericStruct** LinkAt(DrawingWindowStruct& d, int k) {
    DrawGenericStruct** link = &d.objects;
    while (k-- > 0 && *link) link = &(*link)->next;
    return link;
  }

  void OneChange(DrawingWindowStruct& d) {
    const int n = CountStructs(d.objects);
    const int what = n == 0 ? 0 : Below(6);
    DrawGenericStruct** link = LinkAt(d, n ? Below(n) : 0);
    DrawGenericStruct* o = *link;
    switch (what) {
      case 0: {  // a new object at the head, or somewhere in the list
        DrawGenericStruct** at = Below(2) ? &d.objects : LinkAt(d, Below(n + 1));
        DrawGenericStruct* fresh = NewObject();
        fresh->next = *at;
        *at = fresh;
        break;
      }
      case 1:  // deleted
        *link = o->next;
        FreeStruct(o);
        break;
      case 2:  // to the head, unchanged (a move given up) or changed (a move)
        *link = o->next;
        o->next = d.objects;
        d.objects = o;
        if (Below(2)) Change(o);
        break;
      case 3:  // changed in place
        Change(o);
        break;
      case 4:  // replaced by a copy
        *link = CopyStruct(*o);
        (*link)->next = o->next;
        FreeStruct(o);
        break;
      default:  // the layer table
        d.layers.colours[Below(kMaxLayers)] = static_cast<int16_t>(Below(16));
        break;
    }
  }

  void Change(DrawGenericStruct* o) {
    switch (o->kind) {
      case kKindPolyline: static_cast<DrawPolylineStruct*>(o)->points.push_back({1, 2}); break;
      case kKindConnection: static_cast<DrawConnectionStruct*>(o)->x += 16; break;
      case kKindText: static_cast<DrawTextStruct*>(o)->text += "X"; break;
      default: static_cast<DrawLibItemStruct*>(o)->part_name += "Y"; break;
    }
  }

  void Command(DrawingWindowStruct& d) {
    if (Below(20) == 0) {  // everything cleared
      FreeStructList(d.objects);
      d.objects = nullptr;
      return;
    }
    for (int changes = 1 + (Below(4) == 0 ? Below(3) : 0); changes > 0; --changes) OneChange(d);
  }

 private:
  std::mt19937 rng_;
};

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drawing_ = new DrawingWindowStruct;
    Editor().drawings = Editor().current = drawing_;
  }
  void TearDown() override {
    UndoClearAll();
    Editor().drawings = Editor().current = nullptr;
    delete drawing_;
  }
  DrawingWindowStruct* drawing_ = nullptr;
};

TEST_F(UndoTest, RandomCommandsUndoneToTheStartAndRedoneToTheEnd) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    UndoClearAll();
    FreeStructList(drawing_->objects);
    drawing_->objects = nullptr;
    RandomEditor editor(seed);
    for (int i = 0; i < 30; ++i) {
      DrawGenericStruct* o = editor.NewObject();
      o->next = drawing_->objects;
      drawing_->objects = o;
    }
    UndoCommandBegin();
    const StateStruct start = StateOf(*drawing_);
    // The first command adds something: a change of order alone at the
    // start of the history would be where undo stops.
    std::vector<StateStruct> states;
    states.push_back(StateOf(*drawing_));
    for (int i = 0; i < 150; ++i) {
      UndoCommandBegin();
      if (i == 0) {
        DrawGenericStruct* o = editor.NewObject();
        o->next = drawing_->objects;
        drawing_->objects = o;
      } else {
        editor.Command(*drawing_);
      }
      UndoCommandEnd();
      states.push_back(StateOf(*drawing_));
    }
    const StateStruct end = StateOf(*drawing_);
    // Every undo lands on a state the commands left, earlier each time.
    size_t at = states.size() - 1;
    int undos = 0;
    while (UndoStepsBack(*drawing_) > 0 && undos <= 150) {
      Undo();
      ++undos;
      const StateStruct now = StateOf(*drawing_);
      size_t found = at;
      while (found > 0 && !(states[found - 1] == now)) --found;
      ASSERT_GT(found, 0u) << "undo " << undos << " gave a state no command left";
      at = found - 1;
    }
    EXPECT_GE(undos, 100);
    EXPECT_TRUE(StateOf(*drawing_) == start);
    while (UndoStepsForward(*drawing_) > 0) Redo();
    EXPECT_TRUE(StateOf(*drawing_) == end);
    // Undone halfway and changed: the redo steps are gone.
    for (int i = 0; i < 10; ++i) Undo();
    UndoCommandBegin();
    DrawGenericStruct* o = editor.NewObject();
    o->next = drawing_->objects;
    drawing_->objects = o;
    UndoCommandEnd();
    EXPECT_EQ(UndoStepsForward(*drawing_), 0u);
  }
}

TEST_F(UndoTest, ModifiedFlagFollowsTheSavedPositionAndContentChangesMarkIt) {
  UndoCommandBegin();
  auto* dot = new DrawConnectionStruct;
  drawing_->objects = dot;
  UndoCommandEnd();
  // A change the command did not report still marks the drawing.
  EXPECT_EQ(drawing_->modified, 1);
  drawing_->modified = 0;  // saved
  UndoCommandBegin();
  UndoCommandEnd();
  UndoCommandBegin();
  static_cast<DrawConnectionStruct*>(drawing_->objects)->x = 48;
  UndoCommandEnd();
  EXPECT_EQ(drawing_->modified, 1);
  Undo();
  EXPECT_EQ(drawing_->modified, 0);
  Undo();
  EXPECT_EQ(drawing_->modified, 1);
  EXPECT_EQ(drawing_->objects, nullptr);
  Redo();
  Redo();
  EXPECT_EQ(drawing_->modified, 1);
  EXPECT_EQ(static_cast<DrawConnectionStruct*>(drawing_->objects)->x, 48);
}

TEST_F(UndoTest, SingleObjectEditsTakeLittleMemoryAndTheOldestStepsGo) {
  RandomEditor editor(7);
  for (int i = 0; i < 2000; ++i) {
    DrawGenericStruct* o = editor.NewObject();
    o->next = drawing_->objects;
    drawing_->objects = o;
  }
  UndoCommandBegin();
  for (size_t i = 0; i < kUndoMaxSteps + 5; ++i) {
    UndoCommandBegin();
    DrawGenericStruct** link = RandomEditor::LinkAt(*drawing_, editor.Below(2000));
    editor.Change(*link);
    UndoCommandEnd();
  }
  EXPECT_EQ(UndoStepsBack(*drawing_), kUndoMaxSteps);
  EXPECT_LT(UndoStepBytes(*drawing_), kUndoMaxSteps * 1024);
}

TEST(DraggedPoints, WiresKeepHorizontalAndVerticalSegments) {
  using P = std::vector<DrawPoint>;
  const struct {
    P points;
    bool first, last;
    int dx, dy;
    P expected;
  } cases[] = {
      // A straight wire gains a corner; moved along itself it only stretches.
      {{{0, 0}, {100, 0}}, false, true, 16, 32, {{0, 0}, {116, 0}, {116, 32}}},
      {{{0, 0}, {100, 0}}, false, true, 16, 0, {{0, 0}, {116, 0}}},
      {{{0, 0}, {0, 100}}, false, true, 16, 32, {{0, 0}, {0, 132}, {16, 132}}},
      // The corner before the end slides along its segment.
      {{{0, 0}, {0, 100}, {100, 100}}, false, true, 16, 32, {{0, 0}, {0, 132}, {116, 132}}},
      // The first end, the same way round.
      {{{100, 100}, {0, 100}, {0, 0}}, true, false, 16, 32, {{116, 132}, {0, 132}, {0, 0}}},
      // Both ends follow: the whole wire moves.
      {{{0, 0}, {100, 0}}, true, true, 16, 32, {{16, 32}, {116, 32}}},
      // A slanting end segment just moves its end.
      {{{0, 0}, {100, 50}}, false, true, 16, 32, {{0, 0}, {116, 82}}},
      // A corner that comes to lie on the end is taken out.
      {{{0, 0}, {100, 0}}, false, true, -100, 32, {{0, 0}, {0, 32}}},
  };
  for (const auto& c : cases) {
    DrawPolylineStruct wire;
    DraggedWireStruct w{&wire, c.first, c.last, c.points};
    EXPECT_EQ(DraggedPoints(w, c.dx, c.dy), c.expected);
  }
}

}  // namespace
