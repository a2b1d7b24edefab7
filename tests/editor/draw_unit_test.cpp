// The rules under the Draw and Status commands: the horizontal-and-vertical
// rule, the growth of a polyline's points, the layer list and its mode
// changes, layer names, typed numbers and the help file reader.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "editor/draw_pick.h"
#include "editor/help.h"
#include "editor/layer_dialog.h"
#include "editor/status_commands.h"
#include "tests/common/temp_dir.h"

namespace {

TEST(DrawPick, HVRuleNearerAxisWinsEqualIsHorizontal) {
  const struct {
    int x, y, ex, ey;
  } cases[] = {
      {100, 40, 100, 0},   // mostly horizontal
      {30, 100, 0, 100},   // mostly vertical
      {50, 50, 50, 0},     // equal: horizontal
      {-50, 50, -50, 0},   // equal, leftwards
      {0, -10, 0, -10},    // straight up
  };
  for (const auto& c : cases) {
    int x = c.x, y = c.y;
    ApplyHVRule(0, 0, &x, &y);
    EXPECT_EQ(x, c.ex) << c.x << "," << c.y;
    EXPECT_EQ(y, c.ey) << c.x << "," << c.y;
  }
}

TEST(DrawPick, PointRoomDoublesFromFiveAndKeepsEveryPoint) {
  DrawPolylineStruct p;
  std::vector<size_t> rooms;
  for (int i = 0; i < 25; ++i) {
    PolylineAppend(p, i * 16, -i * 16);
    if (rooms.empty() || rooms.back() != p.points.capacity()) rooms.push_back(p.points.capacity());
  }
  EXPECT_EQ(rooms, (std::vector<size_t>{5, 10, 20, 40}));
  for (int i = 0; i < 25; ++i) EXPECT_EQ(p.points[static_cast<size_t>(i)], (DrawPoint{int16_t(i * 16), int16_t(-i * 16)}));
}

TEST(LayerDialog, ListLinesAndModeChanges) {
  LayerTableStruct t = CreateLayerTable();
  EXPECT_EQ(LayerListLine(t, 0), "    Wire  Use A");
  EXPECT_EQ(LayerListLine(t, 1), "     Bus   On  ");
  EXPECT_EQ(LayerListLine(t, 13), "  User13  N/A  ");
  // Off for the active layer: the next Use layer after it becomes active.
  LayerSetMode(t, 3, kLayerModeUse);
  LayerChangeMode(t, 0, kLayerModeOff, false);
  EXPECT_EQ(t.active_layer, 3);
  EXPECT_EQ(LayerGetMode(t, 0), kLayerModeOff);
  // Use and Active.
  LayerChangeMode(t, 5, kLayerModeUse, true);
  EXPECT_EQ(t.active_layer, 5);
  EXPECT_EQ(LayerGetMode(t, 5), kLayerModeUse);
  // On for another layer leaves the active one alone.
  LayerChangeMode(t, 3, kLayerModeOn, false);
  EXPECT_EQ(t.active_layer, 5);
}

TEST(LayerDialog, NamesTheFileCanHold) {
  for (const char* good : {"A", "Sig", "Power_1", "1234567"}) EXPECT_TRUE(LayerNameValid(good)) << good;
  for (const char* bad : {"", "12345678", "two w", " lead", "tab\t", "end\n"}) EXPECT_FALSE(LayerNameValid(bad)) << bad;
}

TEST(StatusCommands, TypedNumbersFollowPercentD) {
  const struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"16", true, 16}, {"  8", true, 8}, {"-3", true, -3}, {"8x", true, 8}, {"+7 ", true, 7},
      {"", false, 0},   {"x8", false, 0}, {"-", false, 0},  {"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    int v = 0;
    EXPECT_EQ(ParseTypedNumber(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(Help, FileReader) {
  TempDir dir;
  const struct {
    const char* text;
    bool ok;
    std::vector<std::string> lines;
  } cases[] = {
      {"3\na\nb\nc\nd\n", true, {"a", "b", "c"}},
      {"5\r\na\r\nb\r\n", true, {"a", "b"}},  // fewer than announced
      {"2 lines\nx\ny\n", true, {"x", "y"}},
      {"", false, {}},
      {"lines\nx\n", false, {}},
      {"0\nx\n", false, {}},
      {"-1\nx\n", false, {}},
  };
  for (const auto& c : cases) {
    WriteFile("h.hlp", c.text);
    std::vector<std::string> lines;
    int n = 0;
    EXPECT_EQ(ReadHelpFile("h.hlp", &lines, &n), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(lines, c.lines) << c.text;
    }
  }
  WriteFile("long.hlp", "1\n" + std::string(300, 'x') + "\n");
  std::vector<std::string> lines;
  int n = 0;
  ASSERT_TRUE(ReadHelpFile("long.hlp", &lines, &n));
  EXPECT_EQ(lines.at(0).size(), static_cast<size_t>(kHelpLineMax));
  EXPECT_FALSE(ReadHelpFile("missing.hlp", &lines, &n));
}

// The shipped help: its first line counts the lines that follow, each fits
// the help window's 80 columns, and it tells of the wheel, the grid, the
// Ctrl keys and Esc, in its quick start too.
TEST(ZandelHelp, ShippedFileCountsItsLinesAndTellsTheNewKeys) {
  const std::string path = std::string(EXAMPLES_DIR) + "/../editor/Zandel.hlp";
  std::vector<std::string> lines;
  int n = 0;
  ASSERT_TRUE(ReadHelpFile(path, &lines, &n));
  const std::string text = ReadFile(path);
  EXPECT_EQ(n, static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 1);
  ASSERT_EQ(lines.size(), static_cast<size_t>(n));
  std::string quick_start;
  bool in_quick_start = false;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 80u) << line;
    if (line == "QUICK START") in_quick_start = true;
    else if (!line.empty() && line[0] != ' ') in_quick_start = false;
    if (in_quick_start) quick_start += line + "\n";
  }
  for (const char* word : {"wheel", "grid", "Ctrl-Z", "Ctrl-Y", "Ctrl-S", "Ctrl-G", "Esc", "Ctrl-E", "double click", "\"Value:\"",
                           "junction dot", "r / R rotate", "x / y mirror"})
    EXPECT_NE(quick_start.find(word), std::string::npos) << word;
  for (const char* word : {"Wheel", "TglShowGrid", "ShowGrid", "Ctrl-D ModifyDelete", "Undo, Redo", "ModifyDrag",
                           "middle button", "repeats the last", "Ctrl-E EditPart", "DoubleClickEdit",
                           "Alt-H DrawSheet", "Alt-T DrawPort",
                           "Alt-G DrawGlobal", "Alt-E EnterSheet", "Alt-L LeaveSheet", "PlaceAtPointer"})
    EXPECT_NE(text.find(word), std::string::npos) << word;
}

}  // namespace
