// The commands of the Draw menu (part placement aside): lines, wires,
// buses, junction dots, no-connect marks and texts, the Layers dialog and the one-colour
// mode of the current drawing.
#pragma once

#include "editor/menus.h"

CommandResult DrawLine();
CommandResult DrawWire();
CommandResult DrawBus();
CommandResult DrawConnect();
CommandResult DrawText();
CommandResult ChangeLayer();
CommandResult TglOneColor();
CommandResult SetOneColor();
// A no-connect mark on a pin end, placed where the user selects.
CommandResult DrawNoConnect();
