// Numbering the parts of a whole design: the top's parts as a drawing's
// are numbered, and each instance below it gives the parts of its drawing
// numbers of their own, the instance's index times a step of 100 (1,000
// when a drawing numbers beyond 99, and so on) plus the part's number in
// its drawing: R1 of a channel is R101 in the first instance and R201 in
// the second.  A name without a number gets "_" and the index.  The
// references are kept in the top drawing's sheets (r and d lines), so that
// only the top drawing changes; a child's own names stay as they are.
#pragma once

#include <string>

#include "schematic/annotate.h"
#include "schematic/design.h"

// Gives every lib item of `objects` that has no identity the lowest
// numbers from 1 that no item of the list has, in list order; returns how
// many it gave.
int AssignPartIds(DrawGenericStruct* objects);

// Numbers the design in place: the top drawing's parts and its sheets'
// references.  With kNeeded an instance keeps the references it has,
// unless they end in "?" or are a bare prefix; kAll numbers afresh.
// Refused (`error` set; what was changed is not to be saved) when a part of
// a child drawing has no identity, or when the references kept would
// repeat one.
AnnotateResult AnnotateDesign(DesignStruct& design, const LibraryList& libraries, AnnotateScope scope);
