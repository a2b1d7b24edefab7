// Drawing placed parts: a definition's primitives through the item's
// transform, pins with their bubbles, names and numbers, the automatic box
// of definitions without a drawing, and the item's chip and part names.
#pragma once

#include "schematic/part_geometry.h"
#include "schematic/render.h"

// Message when a lib item names a part no library defines ("%s": the chip name).
constexpr const char* kMissingPartFormat = "Failed to find part \"%s\" in library";

// The missing-part message for `chip_name`.
std::string MissingPartMessage(const std::string& chip_name);

// The show name query: whether the definition called `chip_name` shows its
// chip name on placed items.  A missing definition goes to `missing_part`
// (when set) and answers no.
bool PartShowsName(const LibraryList& libraries, const std::string& chip_name,
                   const std::function<void(const std::string& message)>& missing_part);
// The same for a placed item's own definition (FindItemPart).
bool PartShowsName(const LibraryList& libraries, const DrawLibItemStruct& item,
                   const std::function<void(const std::string& message)>& missing_part);

// Finds the item's definition and draws it, then its names; a missing
// definition goes to context.missing_part and nothing is drawn.
void DrawLibItem(const RenderContext& context, const DrawLibItemStruct& item);

// As DrawLibItem with the definition already found (null when missing), for
// a caller that looks the chip names up once per redraw.
void DrawLibItemFound(const RenderContext& context, const DrawLibItemStruct& item, const LibraryEntryStruct* entry);

// Draws a definition at a placement: its DRAW primitives (each only on a
// shown layer), or the automatic box.
void DrawLibraryEntry(const RenderContext& context, const LibraryEntryStruct& entry,
                      const PartPlacement& at);

// The chip name (when the definition shows it and its orientation is not
// -1) and the part name (orientation not -1), at their absolute positions,
// then the shown fields.
void DrawLibItemNames(const RenderContext& context, const DrawLibItemStruct& item,
                      const LibraryEntryStruct& entry);

// The shown fields of an item, each its value centred on its position, on
// the Attr layer (drawn, as the names, whatever that layer's mode).
void DrawLibItemFields(const RenderContext& context, const DrawLibItemStruct& item);

// The name and number of one pin from its body end B to its outer end E
// (drawing units, after the transform), placed by the pin text table.
void DrawPinTexts(const RenderContext& context, const LibraryEntryStruct& entry, PlacedPoint body,
                  PlacedPoint outer, const PinLabel& label, bool draw_name, bool draw_number);
