// The Layers dialog of a drawing: names, modes and colours of its layers,
// new user layers and the active layer; and the colour menu it shares with
// the one-colour command.
#pragma once

#include <string>

#include "schematic/layers.h"

// The dialog's texts.
constexpr const char* kLayersTitle = "Layers";
constexpr const char* kLayersQuit = "       Quit";
constexpr const char* kLayersNew = "  New Layer";
constexpr const char* kLayerDataTitle = "Change Layer Data";
constexpr const char* kLayerModeTitle = "Change Layer Mode";
constexpr const char* kColourDataTitle = "Change Color Data";
constexpr const char* kLayerNameQuestion = "Enter New Layer Name:";
// Refusals: a name the drawing file could not hold, a table that is full.
constexpr const char* kLayerNameRefused = "Layer name must be 1 to 7 characters without blanks, ignored";
constexpr const char* kNoLayerLeft = "No room for another layer (43 is the last), ignored";

// One line of the layer list: "%8s %4s A" for the active layer, else "%8s %4s  ".
std::string LayerListLine(const LayerTableStruct& table, int index);

// True for a name the layer section stores and reads back unchanged: 1 to
// 7 characters, none of them blank or a control character.
bool LayerNameValid(const std::string& name);

// Sets the mode of a layer as the mode menu does: a mode other than Use
// given to the active layer first moves the active layer to the next Use
// layer; `and_active` (the "Use and Active" entry) makes it the active one.
void LayerChangeMode(LayerTableStruct& table, int index, int mode, bool and_active);

// Runs the dialog on `table` until the user quits.
void LayerDialog(LayerTableStruct& table);

// The colour menu; the chosen colour number, or -1 when dismissed.
int ChooseLayerColour();
