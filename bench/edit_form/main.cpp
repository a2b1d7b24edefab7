// Times the part form as EditPart opens it, on the headless screen: the box
// opened over the screen (what lies under it saved), every row drawn, one
// key (Esc) read and the screen put back.  The whole round is an upper
// bound of the time from opening to the form being drawn, which the user
// waits for (target: under 20 ms).  Parts of 4 rows (reference, Value,
// Footprint, Datasheet), 12 and 60 (more than the screen shows at once).
//   edit_form_bench [ROUNDS]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/headless_editor.h"
#include "kelp/cursor.h"
#include "kelp/events.h"
#include "kelp/form.h"
#include "kelp/queries.h"
#include "platform/input_script.h"

namespace {

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::vector<FormRowStruct> Rows(int count) {
  std::vector<FormRowStruct> rows = {{"Reference", "R12", 15, 1},
                                     {"Value", "4k7", 160, 1},
                                     {"Footprint", "Resistor_SMD:R_0805_2012Metric", 160, 0},
                                     {"Datasheet", "", 160, 0}};
  for (int i = static_cast<int>(rows.size()); i < count; ++i)
    rows.push_back({"Field " + std::to_string(i), std::string(static_cast<size_t>(20 + i % 50), 'x'), 160, i % 2});
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  BenchHeadlessEditor();
  InputSetDevices(InputKeyboard | InputMouse);
  InputScriptHooks hooks = InputScriptGetHooks();
  hooks.snapshot = [](const std::string&, std::string*) { return true; };
  InputScriptSetHooks(hooks);
  CursorShape arrow;
  arrow.Kind = CursorArrow;
  std::printf("form rounds at %dx%d: open, drawn, Esc, closed (fastest and median of %d)\n", ScreenMaxX + 1,
              ScreenMaxY + 1, rounds);
  for (int count : {4, 12, 60}) {
    std::vector<double> wall, cpu;
    for (int r = 0; r < rounds; ++r) {
      std::vector<FormRowStruct> rows = Rows(count);
      InputScriptOpenText("key Esc\n", "bench");
      const double w0 = Seconds(CLOCK_MONOTONIC), c0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
      const bool accepted = QueryForm("Part properties", rows, 4, 5, 15, 14, 2, &arrow, PlaceRightHalf);
      wall.push_back(Seconds(CLOCK_MONOTONIC) - w0);
      cpu.push_back(Seconds(CLOCK_PROCESS_CPUTIME_ID) - c0);
      InputScriptClose();
      if (accepted) {
        std::fprintf(stderr, "the form took Esc as acceptance\n");
        return 1;
      }
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    const size_t mid = wall.size() / 2;
    std::printf("  %2d rows: clock %.3f ms (median %.3f), processor %.3f ms (median %.3f)%s\n", count,
                wall.front() * 1e3, wall[mid] * 1e3, cpu.front() * 1e3, cpu[mid] * 1e3,
                wall[mid] < 0.020 ? "" : "  over 20 ms");
  }
  return 0;
}
