// Times struct picking and the Modify commands' own steps on a generated
// drawing, headless at 1024x768 in a window at zoom factor 1: one
// FindNearestStruct, a rubber-box selection of the whole sheet, and
// deleting and undeleting one struct (erased and drawn alone, no redraw).
//   modify_pick_bench EXAMPLES_DIR [OBJECTS]
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "bench/common/editor_bench_parts.h"
#include "bench/common/headless_editor.h"
#include "editor/drawing_window.h"
#include "editor/editor_state.h"
#include "editor/libraries.h"
#include "editor/modify_commands.h"
#include "editor/pick.h"
#include "generate.h"
#include "kelp/graphics.h"
#include "kelp/windows.h"
#include "platform/dos_services.h"

namespace {

DrawGenericStruct* LastOf(DrawGenericStruct* head) {
  while (head && head->next) head = head->next;
  return head;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: modify_pick_bench EXAMPLES_DIR [OBJECTS]\n");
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
  BenchOpenDrawing(d);

  std::printf("Picking and Modify steps, %dx%d headless, %ld objects\n", ScreenMaxX + 1, ScreenMaxY + 1, count);

  // Nearest struct at points spread over the sheet, found or not.
  constexpr int kPicks = 400;
  TimingStruct nearest;
  int found = 0;
  for (int i = 0; i < kPicks; ++i) {
    int x = (i * 997) % kSheetWidth, y = (i * 613) % kSheetHeight;
    nearest.Begin();
    found += FindNearestStruct(&x, &y, false, CurrentPickScope(), nullptr) != nullptr;
    nearest.End();
  }
  char note[64];
  std::snprintf(note, sizeof note, "(%d of %d points near a struct)", found, kPicks);
  nearest.Print("FindNearestStruct", note);

  // A rubber box around the whole sheet.
  constexpr int kBoxes = 5;
  TimingStruct box_timing;
  int gathered = 0;
  for (int i = 0; i < kBoxes; ++i) {
    box_timing.Begin();
    DrawGenericStruct* box = SelectInBox(BoxCornersStruct{0, 0, kSheetWidth, kSheetHeight}, d->objects, e.libraries);
    box_timing.End();
    gathered = CountStructs(box);
    BoxFreeEntries(box);
  }
  std::snprintf(note, sizeof note, "(%d structs gathered)", gathered);
  box_timing.Print("rubber box, whole sheet", note);

  // Delete and undelete the struct at the end of the list (the longest
  // walk to unlink it); it comes back at the head.
  constexpr int kRounds = 50;
  TimingStruct round_trip;
  for (int i = 0; i < kRounds; ++i) {
    DrawGenericStruct* last = LastOf(d->objects);
    round_trip.Begin();
    DeleteItem(*d, last, BoxCornersStruct{});
    UndeleteInto(*d);
    round_trip.End();
  }
  round_trip.Print("delete + undelete one", "(the last struct of the list)");

  e.drawings = e.current = nullptr;
  e.current_window = -1;
  delete d;
  KelpSuspend();
  return 0;
}
