// The fields of a placed part edited from EditLibItem: listed, their
// values changed, added and removed, shown, hidden and placed.
#pragma once

#include <functional>

#include "schematic/drawing.h"

// The list of fields, the field menu and the questions.
constexpr const char* kFieldsTitle = "Fields";
constexpr const char* kAddFieldEntry = "<add a field>";
constexpr const char* kFieldMenuTitle = "Field";
constexpr const char* kFieldNamePrompt = "Field name:";
constexpr const char* kFieldValuePrompt = "Field value:";
constexpr const char* kFieldNotShown = "Field is not shown";
constexpr const char* kFieldValueCutFormat = "Field value cut to %zu characters";

// Lists the fields of `item` until the list is cancelled; `side` places
// the questions clear of the part; `still_current` tells whether the
// drawing is still the current one (a wait may change that).  True when
// anything changed.
bool EditLibItemFields(DrawingWindowStruct& drawing, DrawLibItemStruct& item, int side,
                       const std::function<bool()>& still_current);
