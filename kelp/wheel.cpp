// Serving the mouse wheel.
#include "kelp/wheel.h"

#include "kelp/hotkeys.h"
#include "kelp/menus.h"
#include "kelp/queries.h"
#include "kelp/text_window.h"
#include "kelp/windows.h"

namespace {

struct WheelState {
  WheelHandler handler = nullptr;
  WheelTurnStruct turn;  // the turn a nested handler serves
  int window = 0;
};

WheelState wheel;

void RunHandler(int /*argument*/) {
  if (wheel.handler) wheel.handler(wheel.turn, wheel.window);
}

}  // namespace

void WheelSetHandler(WheelHandler handler) { wheel.handler = handler; }

void WheelServe(const WheelTurnStruct& turn) {
  // A pop-up's saved image would come back over whatever a redraw under
  // it drew: nothing under a pop-up is redrawn.
  if (turn.Steps == 0 || MenuDepth() > 0 || QueryDepth() > 0 || HotKeysSuspended()) return;
  WindowStruct* w = WindowAtPoint(turn.X, turn.Y);
  if (!w) return;
  if (w->Flags == WindowTextual && w->TextRecord) {
    WindowTextScroll(w->Id, -turn.Steps * kWheelLinesPerNotch);
    return;
  }
  wheel.turn = turn;
  wheel.window = w->Id;
  HotKeyRunNested(RunHandler, 0);
}
