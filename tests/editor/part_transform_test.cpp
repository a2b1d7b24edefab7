// Turning a placed part through the "Transform" menu (the routine the
// modify commands call), driven by an input script on the headless screen:
// the placed-item mirrors, the empty line, PlaceIt and a cancelled menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "editor/editor_state.h"
#include "editor/libraries.h"
#include "editor/part_placement.h"
#include "kelp/events.h"
#include "kelp/graphics.h"
#include "platform/dos_services.h"

namespace {

// Rows of the menu on the left half of the 640x480 screen: PlaceIt, the
// empty line, RotateR, RotateL, MirrorX, MirrorY.
const char* const kScript =
    "click 160 255\nclick 160 219\nclick 160 207\n"  // MirrorX, nothing, PlaceIt
    "click 160 231\nclick 160 267\nkey Space\n"      // RotateR, MirrorY, cancelled
    "click 160 207\n";                               // PlaceIt at once

std::vector<int> TransformOf(const DrawLibItemStruct& item) {
  return {item.transform[0][0], item.transform[0][1], item.transform[1][0], item.transform[1][1]};
}

TEST(LibItemTransform, PlacedItemMirrorsAndTheWaysOut) {
  const std::filesystem::path script = std::filesystem::temp_directory_path() /
                                       ("part_transform_" + std::to_string(getpid()) + ".txt");
  std::ofstream(script) << kScript;
  setenv("KELP_DISPLAY", "headless", 1);
  setenv("KELP_INPUT", script.c_str(), 1);
  GraphSetDriver(bgi::VGA);
  KelpResume();
  StdoutRestore(GraphDevice().SavedStdout);
  GraphDevice().SavedStdout = -1;
  InputSetDevices(InputKeyboard | InputMouse);
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(EXAMPLES_DIR);
  EditorLoadLibraries("parts");
  std::filesystem::current_path(back);

  DrawLibItemStruct item;
  item.chip_name = "R";
  item.x = 2000, item.y = 1280;
  item.transform[1][1] = -1;
  item.bbox_x1 = 1856, item.bbox_x2 = 2144, item.bbox_y1 = 1136, item.bbox_y2 = 1424;
  // MirrorX on a placed item negates the second column.
  EXPECT_TRUE(LibItemTransform(&item, PlaceLeftHalf));
  EXPECT_EQ(TransformOf(item), (std::vector<int>{1, 0, 0, 1}));
  // RotateR, then MirrorY negates the first column; the cancel keeps both.
  EXPECT_TRUE(LibItemTransform(&item, PlaceLeftHalf));
  EXPECT_EQ(TransformOf(item), (std::vector<int>{0, 1, 1, 0}));
  EXPECT_FALSE(LibItemTransform(&item, PlaceLeftHalf));
  EXPECT_EQ(TransformOf(item), (std::vector<int>{0, 1, 1, 0}));
  // The box stays as it was.
  EXPECT_EQ(item.bbox_x1, 1856);
  EXPECT_EQ(item.bbox_y2, 1424);
  KelpSuspend();
  std::filesystem::remove(script);
}

}  // namespace
