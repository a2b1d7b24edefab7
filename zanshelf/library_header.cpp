/*
 * Builds the text of a new library by joining a fixed table of pieces in order: the magic line, a
 * creator comment, and the standard layer table written as comment lines, ahead of any part.
 */
#include "zanshelf/library_header.h"

namespace {

// Written in this order; the first two join into "# Created by Zanshelf".
constexpr const char* kHeaderTexts[] = {
    "ZANDEL-LIB Version 1\n#\n#\n# ",
    "Created by Zanshelf\n#\n#\n#\n\n",
    "# Standard Layer Descriptions Follow\n#\n#\n",
    "#\t0) Wire\t\tWire Layer\n",
    "#\t1) Bus\t\tBus Layer\n",
    "#\t2) Gate\t\tGate Outline Layer\n",
    "#\t3) IEEE\t\tIEEE Outline Layer\n",
    "#\t4) PinFun\tin function Layer\n",
    "#\t5) PinNum\tPin Number Layer\n",
    "#\t6) PinNam\tPin Name Layer\n",
    "#\t7) RefDes\tReference Designator Layer\n",
    "#\t8) Attr\t\tAttribute Layer\n",
    "#\t9) Device\tDevice Name Layer\n",
    "#\t10) Notes\tUser Notes Layer\n",
    "#\t11) NetNam\tNetwork Name Layer\n",
    "#\t12) Pin\t\tDevice Pin Layer\n",
    "#\n#\n#\n",
};

}  // namespace

std::string EmptyLibraryText() {
  std::string text;
  // Each piece is appended as it stands and carries its own line ends, so the text ends with three
  // "#" lines.
  for (const char* piece : kHeaderTexts) text += piece;
  return text;
}
