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

// Runs as a command nested in the wait: a status message shown is set
// aside and drawn again over what the redraw changed.
void Serve(int /*argument*/) {
  if (!WindowExists(wheel.window)) return;
  WindowStruct* w = WindowFind(wheel.window);
  if (w->Flags == WindowTextual && w->TextRecord) {
    WindowTextScroll(w->Id, -wheel.turn.Steps * kWheelLinesPerNotch);
  } else if (wheel.handler) {
    wheel.handler(wheel.turn, wheel.window);
  }
}

}  // namespace

void WheelSetHandler(WheelHandler handler) { wheel.handler = handler; }

void WheelServe(const WheelTurnStruct& turn) {
  // A pop-up's saved image would come back over whatever a redraw under
  // it drew: nothing under a pop-up is redrawn.
  if (turn.Steps == 0 || MenuDepth() > 0 || QueryDepth() > 0 || HotKeysSuspended()) return;
  const WindowStruct* w = WindowAtPoint(turn.X, turn.Y);
  if (!w) return;
  wheel.turn = turn;
  wheel.window = w->Id;
  HotKeyRunNested(Serve, 0);
}
