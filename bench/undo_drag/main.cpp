// Times undo and redo of one step, the repaint after an erase and a drag
// of a part with four attached wires on a generated drawing, headless at
// 1024x768 in a window at zoom factor 1, and gives the memory that 100
// steps of single-object edits hold.
//   undo_drag_bench EXAMPLES_DIR [OBJECTS]
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "bench/common/editor_bench_parts.h"
#include "bench/common/headless_editor.h"
#include "editor/drag_command.h"
#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/libraries.h"
#include "editor/modify_commands.h"
#include "editor/place_struct.h"
#include "editor/screen_sink.h"
#include "editor/undo.h"
#include "generate.h"
#include "kelp/graphics.h"
#include "kelp/windows.h"

namespace {

DrawGenericStruct* Nth(DrawGenericStruct* head, long n) {
  while (head && n-- > 0) head = head->next;
  return head;
}

DrawPolylineStruct* Wire(int x1, int y1, int x2, int y2) {
  auto* w = new DrawPolylineStruct;
  w->points = {{static_cast<int16_t>(x1), static_cast<int16_t>(y1)}, {static_cast<int16_t>(x2), static_cast<int16_t>(y2)}};
  return w;
}

// The point an object is placed by: a wire's first point, a part's origin.
void Anchor(const DrawGenericStruct& o, int* x, int* y) {
  switch (o.kind) {
    case kKindPolyline: {
      const auto& p = static_cast<const DrawPolylineStruct&>(o).points;
      if (!p.empty()) *x = p[0].x, *y = p[0].y;
      break;
    }
    case kKindConnection:
      *x = static_cast<const DrawConnectionStruct&>(o).x, *y = static_cast<const DrawConnectionStruct&>(o).y;
      break;
    case kKindText:
      *x = static_cast<const DrawTextStruct&>(o).x, *y = static_cast<const DrawTextStruct&>(o).y;
      break;
    case kKindLibItem:
      *x = static_cast<const DrawLibItemStruct&>(o).x, *y = static_cast<const DrawLibItemStruct&>(o).y;
      break;
    default:
      break;
  }
}

void LinkAtHead(DrawingWindowStruct& d, DrawGenericStruct* o) {
  o->next = d.objects;
  d.objects = o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: undo_drag_bench EXAMPLES_DIR [OBJECTS]\n");
    return 2;
  }
  const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 100000;
  if (chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  BenchHeadlessEditor();
  EditorStateStruct& e = Editor();
  EditorLoadLibraries("parts,logic");

  auto* d = new DrawingWindowStruct;
  d->objects = GenerateDrawing(count);
  PlaceKnownParts(d->objects, e.libraries);
  // A resistor upright at (2000, 1280) (pin ends at y 1136 and 1424) with
  // two wires on each pin end, in the middle of the list.
  auto* part = new DrawLibItemStruct;
  part->chip_name = "R";
  part->part_name = "R1";
  part->x = 2000, part->y = 1280;
  part->transform[1][1] = -1;
  part->bbox_x1 = 1856, part->bbox_x2 = 2144, part->bbox_y1 = 1136, part->bbox_y2 = 1424;
  DrawGenericStruct* middle = Nth(d->objects, count / 2);
  for (DrawGenericStruct* o : {static_cast<DrawGenericStruct*>(part), static_cast<DrawGenericStruct*>(Wire(2000, 1136, 2400, 1136)),
                               static_cast<DrawGenericStruct*>(Wire(1600, 1136, 2000, 1136)),
                               static_cast<DrawGenericStruct*>(Wire(2000, 1424, 2000, 1800)),
                               static_cast<DrawGenericStruct*>(Wire(2000, 1424, 2400, 1424))}) {
    if (middle) {
      o->next = middle->next;
      middle->next = o;
    } else {
      LinkAtHead(*d, o);
    }
  }
  BenchOpenDrawing(d);
  const long objects = CountStructs(d->objects);
  std::printf("Undo, redo, repaint and drag, %dx%d headless, %ld objects\n", ScreenMaxX + 1, ScreenMaxY + 1, objects);

  TimingStruct first;
  first.Begin();
  UndoCommandBegin();
  first.End();
  first.Print("history taken (first command)", "(a copy of every object)");

  // The frame's cost when a command changed nothing.
  TimingStruct idle;
  for (int i = 0; i < 20; ++i) {
    idle.Begin();
    UndoCommandBegin();
    UndoCommandEnd();
    idle.End();
  }
  idle.Print("command boundary, no change", "(every object compared)");

  // Delete one struct in the middle of the list: erased, repainted, and
  // recorded; then undone and redone.  At zoom factor 1 the whole sheet
  // shows; at 16 the struct is one near the window's centre.
  constexpr int kRounds = 20;
  auto time_deletes = [&](const char* layout, bool spread) {
    std::printf(" %s\n", layout);
    for (const int zoom : {kZoomNew, kZoomNew + 4}) {
      WindowSetZoom(d->window, zoom);
      WindowOpen(d->window, true, false);
      DrawingViewInstall();
      std::printf(" zoom factor %d\n", 1 << (zoom - kZoomNew));
      TimingStruct erase, record, undo, redo;
      double met = 0, redrawn = 0;
      UndoCommandBegin();
      long next = count / 3;
      for (int i = 0; i < kRounds; ++i) {
        DrawGenericStruct* victim = Nth(d->objects, next);
        if (zoom != kZoomNew) {
          // The next dot, with the window centred on it.
          while (victim && victim->kind != kKindConnection) victim = victim->next, ++next;
          if (!victim) break;
        }
        if (!victim) break;
        if (zoom != kZoomNew || spread) {
          int x = 0, y = 0;
          Anchor(*victim, &x, &y);
          WindowSetPan(d->window, x, y);
          WindowOpen(d->window, true, false);
          DrawingViewInstall();
        }
        next += 7;
        {
          // How many objects meet the erased struct (a repaint that knows
          // only its reach draws them all), and how many of them the
          // repaint after an erase draws, from the top down (both drawn
          // once more here, outside the timing, the struct still listed).
          ScreenErasure reach_only(d->layers, e.libraries);
          reach_only.Note(*victim);
          reach_only.Repaint(d->objects);
          met += static_cast<double>(reach_only.Redrawn());
          ScreenErasure after_erase(d->layers, e.libraries);
          after_erase.Erase(victim);
          after_erase.Repaint(d->objects);
          redrawn += static_cast<double>(after_erase.Redrawn());
        }
        // Each in the frame the menus run a command in.
        {
          ScreenEditScope command;
          UndoCommandBegin();
          erase.Begin();
          DeleteItem(*d, victim, BoxCornersStruct{});
          erase.End();
          record.Begin();
          UndoCommandEnd();
          record.End();
        }
        {
          ScreenEditScope command;
          undo.Begin();
          UndoCommandBegin();
          Undo();
          UndoCommandEnd();
          undo.End();
        }
        {
          ScreenEditScope command;
          redo.Begin();
          UndoCommandBegin();
          Redo();
          UndoCommandEnd();
          redo.End();
        }
      }
      if (erase.rounds == 0) continue;
      char note[128];
      std::snprintf(note, sizeof note, "(%.0f objects meet the erased struct, %.0f drawn again)", met / erase.rounds,
                    redrawn / erase.rounds);
      erase.Print("delete: erase and repaint", note);
      record.Print("delete: step recorded", "(at the command's end)");
      undo.Print("undo of one step", "(list, screen and the command's boundary)");
      redo.Print("redo of one step", "(list, screen and the command's boundary)");
    }
  };
  // The generated drawing crowds its objects on a diagonal of a 4,000-unit
  // square: thousands of them cross any spot.
  time_deletes("generated drawing, objects crowded on a diagonal", false);
  WindowSetZoom(d->window, kZoomNew);
  WindowSetPan(d->window, 2000, 1280);
  WindowOpen(d->window, true, false);
  DrawingViewInstall();

  // The repaint's own walk: an erased spot that no object meets (a dot
  // off the sheet, with the window centred on it), so that nothing is
  // drawn again.
  {
    DrawConnectionStruct far_away;
    far_away.x = -20000, far_away.y = -20000;
    WindowSetPan(d->window, far_away.x, far_away.y);
    WindowOpen(d->window, true, false);
    DrawingViewInstall();
    TimingStruct walk;
    for (int i = 0; i < kRounds; ++i) {
      ScreenErasure erasure(d->layers, e.libraries);
      erasure.Note(far_away);
      walk.Begin();
      erasure.Repaint(d->objects);
      walk.End();
    }
    walk.Print("repaint: the walk alone", "(every object's reach tested, nothing drawn)");
    WindowSetPan(d->window, 2000, 1280);
    WindowOpen(d->window, true, false);
    DrawingViewInstall();
  }

  // A move given up elsewhere in the list brings one object to the head:
  // recorded, undone and redone.
  TimingStruct move_record, move_undo;
  for (int i = 0; i < kRounds; ++i) {
    UndoCommandBegin();
    DrawGenericStruct** link = &d->objects;
    for (long k = 0; k < count / 2 + i && *link; ++k) link = &(*link)->next;
    DrawGenericStruct* o = *link;
    *link = o->next;
    LinkAtHead(*d, o);
    if (o->kind == kKindConnection) static_cast<DrawConnectionStruct*>(o)->x += 16;
    move_record.Begin();
    UndoCommandEnd();
    move_record.End();
    move_undo.Begin();
    UndoCommandBegin();
    Undo();
    UndoCommandEnd();
    move_undo.End();
    UndoCommandBegin();
    Redo();
    UndoCommandEnd();
  }
  move_record.Print("move to the head: recorded", "(from the middle of the list)");
  move_undo.Print("move to the head: undone", "");

  // Memory that 100 steps of single-object edits hold.
  UndoClearAll();
  UndoCommandBegin();
  const size_t before = UndoStepBytes(*d);
  for (int i = 0; i < 100; ++i) {
    UndoCommandBegin();
    DrawGenericStruct* o = Nth(d->objects, (i * 997) % count);
    MoveStruct(o, 16, 0);
    UndoCommandEnd();
  }
  std::printf("  %-30s %8.3f MB held by 100 steps of single-object moves\n", "history memory",
              (UndoStepBytes(*d) - before) / 1048576.0);
  UndoClearAll();
  UndoCommandBegin();
  for (int i = 0; i < 100; ++i) {
    UndoCommandBegin();
    DrawGenericStruct** link = &d->objects;
    for (long k = 0; k < (i * 997) % count && (*link)->next; ++k) link = &(*link)->next;
    DrawGenericStruct* o = *link;
    *link = o->next;
    LinkAtHead(*d, o);
    MoveStruct(o, 16, 0);
    UndoCommandEnd();
  }
  std::printf("  %-30s %8.3f MB held by 100 steps of moves to the head (as ModifyMove does)\n", "history memory",
              UndoStepBytes(*d) / 1048576.0);

  // The drag: the attached wires found once, then each cursor movement
  // draws the outline away and at its new place.
  TimingStruct find, movement;
  DragSetStruct set;
  for (int i = 0; i < 10; ++i) {
    find.Begin();
    set = DragSetFor(part, d->objects, e.libraries, 16);
    find.End();
  }
  char note[64];
  std::snprintf(note, sizeof note, "(%zu wires follow)", set.wires.size());
  find.Print("drag: attached wires found", note);
  bgi::setwritemode(bgi::XOR_PUT);
  for (int i = 0; i < 200; ++i) {
    movement.Begin();
    DragOutlineDraw(set, 16 * (i % 20), 16 * (i % 13));
    DragOutlineDraw(set, 16 * ((i + 1) % 20), 16 * ((i + 1) % 13));
    movement.End();
  }
  bgi::setwritemode(bgi::COPY_PUT);
  movement.Print("drag: one cursor movement", "(outline and wires erased and drawn)");

  // The same objects spread over the whole sheet, each in its own
  // 180-unit cell as parts and wires lie in a drawing people make.
  {
    long k = 0;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(objects))));
    for (DrawGenericStruct* o = d->objects; o; o = o->next, ++k) {
      int ax = 0, ay = 0;
      Anchor(*o, &ax, &ay);
      MoveStruct(o, -32000 + static_cast<int>(k % side) * 180 - ax, -32000 + static_cast<int>(k / side) * 180 - ay);
    }
    ScreenReachChanged();
    // Moved outside any command: the history starts again from here.
    UndoClearAll();
  }
  time_deletes("the same objects spread over the sheet", true);

  UndoClearAll();
  e.drawings = e.current = nullptr;
  e.current_window = -1;
  delete d;
  KelpSuspend();
  return 0;
}
