// Pop-up menus (size, placement, choosing by mouse and keys, the beep for a
// select on no item, the screen put back) and the status message.
#include "kelp/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/message.h"
#include "toolkit_fixture.h"

namespace {

using MenusTest = ToolkitTest;

// The longest name, "Thirteen", has 8 characters, and it sets the full menu's width.
const char* const kThirteen[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven",
                                 "Eight", "Nine", "Ten", "Eleven", "Twelve", "Thirteen"};

// A stride of 0 means items is an array of string pointers. Otherwise it is a block of fixed
// fields, each stride bytes long. Colours and the arrow cursor are fixed for every test.
MenuStruct* Create(const char* title, const void* items, int stride, int count, int frameWidth = 4) {
  CursorShape arrow;
  arrow.Kind = CursorArrow;
  return MenuCreate(title, items, stride, count, ColorBlue, ColorWhite, ColorBlack, ColorYellow, frameWidth, &arrow);
}

TEST_F(MenusTest, SizeFollowsTheWidestItemOrTheStride) {
  // Two 10-byte fields, "abc" and "defghij", padded with NULs.
  static const char block[] = "abc\0\0\0\0\0\0\0defghij\0\0\0";
  struct Case {
    const void* items;
    int stride, count, width, height;
  };
  // The width is 8 pixels per character of the widest item, plus 20. For the first three items,
  // "Three" gives 5 * 8 + 20 = 60. With a stride, the stride counts instead: 100, though the
  // widest text has 7 characters. The height is 12 per item plus 20.
  const Case cases[] = {
      {kThirteen, 0, 13, 8 * 8 + 20, 13 * 12 + 20},
      {kThirteen, 0, 3, 5 * 8 + 20, 3 * 12 + 20},
      {block, 10, 2, 10 * 8 + 20, 2 * 12 + 20},
  };
  for (const Case& c : cases) {
    MenuStruct* m = Create(nullptr, c.items, c.stride, c.count);
    EXPECT_EQ(m->PixelWidth, c.width);
    EXPECT_EQ(m->PixelHeight, c.height);
    MenuFree(m);
  }
  // Index 1 with stride 10 reads the field that starts at byte 10.
  EXPECT_EQ(MenuItemText(block, 10, 1), "defghij");
  EXPECT_EQ(MenuItemText(kThirteen, 0, 12), "Thirteen");
}

TEST_F(MenusTest, PlacementCentresOnScreenHalvesOrWindowAndStaysInside) {
  // A frame of 6 gives the same 84 x 176 as a frame of 4, so the frame width does not change the
  // size.
  MenuStruct* m = Create(nullptr, kThirteen, 0, 13, 6);  // 84 x 176
  const int edge = WindowCreate(nullptr, 4, MakeWindowRect(560, 300, 639, 479), ColorBlue, ColorWhite, nullptr,
                                nullptr, nullptr);
  const int middle = WindowCreate(nullptr, 4, MakeWindowRect(100, 100, 300, 300), ColorBlue, ColorWhite, nullptr,
                                  nullptr, nullptr);
  struct Case {
    int where, x1, y1;
  };
  // Each box is centred on a point by taking off half its size (42, 88). The screen centre is
  // (319, 239), the halves' centres are x 159 and 478, and the middle window's centre is (200,
  // 200). Centred on the edge window, the box would cross 639 x 479, so it is moved until it ends
  // 6 pixels inside: x1 = 549.
  const Case cases[] = {
      {PlaceScreenCentre, 319 - 42, 239 - 88},
      {PlaceLeftHalf, 159 - 42, 239 - 88},
      {PlaceRightHalf, 478 - 42, 239 - 88},
      {middle, 200 - 42, 200 - 88},
      {edge, 639 - 6 - 84, 479 - 6 - 176},  // moved left and up: the frame stays 6 pixels inside
      {PlaceBelowBarCell, 319 - 42, 239 - 88},  // no cell clicked: as 0
  };
  for (const Case& c : cases) {
    int x1, y1, x2, y2;
    MenuPlace(m, c.where, &x1, &y1, &x2, &y2);
    EXPECT_EQ((std::vector<int>{x1, y1, x2 - x1, y2 - y1}), (std::vector<int>{c.x1, c.y1, 84, 176})) << c.where;
  }
  int x1 = -100, y1 = -5, x2 = -50, y2 = 20;
  // A 50 x 25 box partly off the top left is moved, not shrunk, to start 4 pixels inside: (4, 4)
  // to (54, 29).
  ClampBox(&x1, &y1, &x2, &y2, 4);
  EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{4, 4, 54, 29}));
  MenuFree(m);
}

// The screen centre menu of three items: box (319 - 34, 239 - 28) .. +68 x 56;
// item i's row starts at y1 + 10 + 12 i.
constexpr int kItemX = 319, kBoxTop = 239 - 28;
// The point 4 pixels into row i. For example, ItemY(1) = 211 + 10 + 12 + 4 = 237, on "Save".
int ItemY(int i) { return kBoxTop + 10 + 12 * i + 4; }

TEST_F(MenusTest, ChoosingByMouseOrKeysAndRefusingEmptySpace) {
  static const char* const items[] = {"Open", "Save", "Delete"};
  struct Case {
    std::string script;
    int result, chosen;
    std::vector<std::string> trace;
  };
  const Case cases[] = {
      {"click " + std::to_string(kItemX) + " " + std::to_string(ItemY(1)) + "\n", 1, 1, {"menu \"File\" \"Save\""}},
      // The cursor starts on the first item; "2" moves it 12 pixels down, to the next.
      {"key 2\nkey 2\nkey Enter\n", 1, 2, {"menu \"File\" \"Delete\""}},
      {"key Enter\n", 1, 0, {"menu \"File\" \"Open\""}},
      // Below the last item, inside the box: two tones, the menu stays; then abort.
      {"click " + std::to_string(kItemX) + " " + std::to_string(kBoxTop + 52) + "\nclick 10 10 right\n", 0, -1,
       {"beep 1500 100", "beep 500 200", "menu \"File\" none"}},
      // Abort with an item highlighted keeps it as the chosen one.
      {"key Space\n", 0, 0, {"menu \"File\" none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::filesystem::remove(dir_ / "trace");
    MenuStruct* m = Create("File", items, 0, 3);
    Play(c.script);
    EXPECT_EQ(MenuRun(m, PlaceScreenCentre), c.result);
    // Drain takes any events left over, so the next case starts empty.
    Drain();
    EXPECT_EQ(m->Chosen, c.chosen);
    EXPECT_EQ(Trace(), c.trace);
    // Every image, cursor, viewport and text-settings push made by the menu must have been popped.
    EXPECT_EQ(ImageDepth(), 0);
    EXPECT_EQ(CursorDepth(), 0);
    EXPECT_EQ(ViewportDepth(), 0);
    EXPECT_EQ(TextSettingsDepth(), 0);
    MenuFree(m);
  }
}

TEST_F(MenusTest, AnUntitledMenuIsTracedByItsFirstItem) {
  static const char* const items[] = {"Zoom in", "Zoom out"};
  MenuStruct* m = Create(nullptr, items, 0, 2);
  Play("key Enter\n");
  EXPECT_EQ(MenuRun(m, PlaceLeftHalf), 1);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"menu \"Zoom in\" \"Zoom in\""}));
  MenuFree(m);
}

TEST_F(MenusTest, TheScreenUnderAClosedMenuIsAsBeforeInMemoryAndOnDisk) {
  static const char* const items[] = {"Open", "Save", "Delete"};
  for (int method : {SaveBackMemory, SaveBackDisk}) {
    SCOPED_TRACE(method);
    // The trailing slash joins the save-back path to the file names used for disk saving.
    SaveBackSetPath((dir_.string() + "/").c_str());
    SaveBackSetMethod(method);
    const int id = WindowCreate("Under", 4, MakeWindowRect(150, 150, 500, 400), ColorGreen, ColorRed, nullptr,
                                nullptr, nullptr);
    WindowOpen(id, true, false);
    const std::vector<uint8_t> before = Screen();
    MenuStruct* m = Create("A long title for the box", items, 0, 3);
    Play("click " + std::to_string(kItemX) + " " + std::to_string(ItemY(2)) + "\n");
    EXPECT_EQ(MenuRun(m, PlaceScreenCentre), 1);
    Drain();
    EXPECT_EQ(Screen(), before);
    MenuFree(m);
    // Clears the window so that each save method starts from the same screen.
    WindowReset();
  }
}

TEST_F(MenusTest, MessageBoxHasItsShadowAndIsErasedWithoutATrace) {
  ColorSet(ColorGreen, 2);
  bgi::bar(0, 0, 200, 100);
  const std::vector<uint8_t> before = Screen();
  MessageDraw("Select window", ColorYellow, ColorBlue);
  EXPECT_TRUE(MessageShown());
  // "Select window" has 13 characters, so the box is 104 pixels wide for 8 tall.
  const int w = 13 * 8, h = 8;
  // The box fill at its right edge, on row 1.
  EXPECT_EQ(Pixel(w + 5 - 1, 1), ColorLookup(ColorBlue, 1));  // box
  // The shadow below the box changes shade from row to row: 1, then 0 three rows lower, then 3 at
  // seven rows.
  EXPECT_EQ(Pixel(3, h + 3), ColorLookup(ColorYellow, 1));    // shadow row 0
  EXPECT_EQ(Pixel(3, h + 3 + 3), ColorLookup(ColorYellow, 0));
  EXPECT_EQ(Pixel(3, h + 3 + 7), ColorLookup(ColorYellow, 3));
  EXPECT_EQ(Pixel(w + 5 + 7, 2), ColorLookup(ColorYellow, 3));  // right of the box
  // Beyond the shadow's right edge, the green bar must show through unchanged.
  EXPECT_EQ(Pixel(w + 14, 2), before[2 * 640 + w + 14]);        // beyond the shadow: untouched
  MessageErase();
  EXPECT_FALSE(MessageShown());
  EXPECT_EQ(Screen(), before);
  // The trace logs both the drawing and the erasing of the message.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"message \"Select window\"", "erase \"Select window\""}));
}

}  // namespace
