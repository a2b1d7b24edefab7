// Designs of many drawings in the editor: sheets placed and followed,
// ports and global names, walking into a sheet's child and back, and the
// numbering of a whole design.
#pragma once

#include <string>
#include <vector>

#include "editor/menus.h"
#include "schematic/drawing.h"

struct DesignStruct;

// The questions and messages of these commands.
constexpr const char* kPickSheetCornerMessage = "Pick sheet corner:";
constexpr const char* kSheetFileQuestion = "Sheet file:";
constexpr const char* kSheetInstanceQuestion = "Instance name:";
constexpr const char* kPortNameQuestion = "Port name:";
constexpr const char* kGlobalNameQuestion = "Global name:";
constexpr const char* kPickSheetMessage = "Pick sheet to enter:";
constexpr const char* kNoSheetThere = "No sheet there";
constexpr const char* kNotInSheet = "This drawing was not entered from a sheet";
// Drawing units between two pins a new sheet gives its child's ports.
constexpr int kSheetPinPitch = 64;

// The Draw menu's entries.
CommandResult DrawSheetCommand();
CommandResult DrawPortCommand();
CommandResult DrawGlobalCommand();
CommandResult EnterSheetCommand();
CommandResult LeaveSheetCommand();

// Why a sheet's file name may not be followed ("" when it may): an
// absolute name, or one with a ".." step.
std::string SheetFileNameProblem(const std::string& file);

// The child of `sheet` in a drawing saved as `parent_file`: its path.
std::string SheetChildPath(const std::string& parent_file, const std::string& file);

// The port names of a child drawing, in list order: from the open drawing
// of that file when there is one, else read from the file.  False when the
// file cannot be read as a drawing (`ports` then empty).
bool SheetChildPorts(const std::string& path, std::vector<std::string>* ports);

// Brings the pins of each sheet of `drawing` in line with its child's
// ports: a new port gets a pin, a pin whose port is gone is flagged (and
// unflagged when the port comes back).  Returns the messages naming what
// changed, one a sheet ("Sheet ch1: pin OUT2 added; port OUT gone, its pin
// flagged").  Marks the drawing changed when pins were added.
std::vector<std::string> SheetPinsFollowChildren(DrawingWindowStruct& drawing);

// What a window's title shows for a drawing: its instance path before its
// file name while it is viewed as an instance, else its file name.
std::string SheetWindowTitle(const DrawingWindowStruct& drawing);

// The instance path a drawing is viewed as ("" when none).
std::string SheetInstancePath(const DrawingWindowStruct& drawing);

// The drawing is closed: it is no longer anyone's instance, and the
// drawings entered from it are seen as themselves again.
void SheetViewForget(const DrawingWindowStruct* drawing);

// A drawing viewed as an instance shows that instance's references in its
// parts (the r lines of the sheets it was entered through).  The menus'
// frame calls these around every command that may change drawings: at the
// end a reference edited in the child becomes the instance's reference in
// the sheet above (whose drawing is then modified), and a reference changed
// above is shown in the child; once the command's undo step is recorded,
// a child changed in nothing but shown names is no longer modified.
void SheetViewsCommandBegin();
void SheetViewsCommandEnd();
void SheetViewsCommandSettled();

// While it lives, a drawing viewed as an instance holds its own part names
// (what its file keeps); the instance's are shown again after.
class SheetOwnNamesScope {
 public:
  explicit SheetOwnNamesScope(DrawingWindowStruct& drawing);
  ~SheetOwnNamesScope();
  SheetOwnNamesScope(const SheetOwnNamesScope&) = delete;
  SheetOwnNamesScope& operator=(const SheetOwnNamesScope&) = delete;

 private:
  DrawingWindowStruct& drawing_;
};

// The design whose top is DRAWING, when it has sheets (false when it has
// none): each child read once, an open child taken as it stands in the
// editor (its parts given identities where they have none).
bool LoadDesignInEditor(DrawingWindowStruct& drawing, DesignStruct* design);

// AnnotateParts on a drawing with sheets: the whole design below it,
// without duplicates, the references kept in its sheets.  False when the
// drawing has no sheets (the plain numbering applies).
bool AnnotateDesignInEditor(DrawingWindowStruct& drawing, bool all, CommandResult* result);
