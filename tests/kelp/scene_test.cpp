// The fixed scene of kelp_scene: its headless snapshot against the golden
// image, and the real SDL2 window under a virtual X display showing the same
// pixels scaled by a whole factor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/png_image.h"
#include "tests/kelp/child_process.h"

namespace {

namespace fs = std::filesystem;

fs::path TempDir() {
  fs::path dir = fs::temp_directory_path() / ("kelp_scene_" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir;
}

RgbImage Load(const fs::path& path) {
  RgbImage image;
  std::string error;
  EXPECT_TRUE(PngRead(path.string(), &image, &error)) << error;
  return image;
}

TEST(KelpScene, HeadlessSnapshotMatchesTheGoldenImage) {
  const fs::path out = TempDir() / "scene.png";
  ASSERT_EQ(child_process::Run({KELP_SCENE, out.string()}, {"KELP_DISPLAY=headless"}), 0);
  const RgbImage golden = Load(KELP_SCENE_GOLDEN), shot = Load(out);
  ASSERT_EQ(shot.width, golden.width);
  ASSERT_EQ(shot.height, golden.height);
  size_t differing = 0;
  for (size_t i = 0; i < shot.rgb.size(); i += 3)
    differing += shot.rgb[i] != golden.rgb[i] || shot.rgb[i + 1] != golden.rgb[i + 1] || shot.rgb[i + 2] != golden.rgb[i + 2];
  EXPECT_EQ(differing, 0u) << "pixels differ from " << KELP_SCENE_GOLDEN << "; the new image is " << out;
  if (!HasFailure()) fs::remove_all(out.parent_path());
}

TEST(KelpScene, WindowShowsTheScreenScaledByAWholeFactor) {
  if (!child_process::OnPath("import")) GTEST_SKIP() << "ImageMagick's import is not installed (scripts/install-deps.sh installs it)";
  child_process::VirtualDisplay display;
  std::string why;
  if (!display.Start("1600x1200x24", &why)) GTEST_SKIP() << "no virtual X display: " << why;

  const fs::path dir = TempDir();
  const fs::path snapshot = dir / "window_scene.png", ready = dir / "ready", screen = dir / "screen.png";
  fs::remove(ready);
  const pid_t scene = child_process::Start({KELP_SCENE, snapshot.string(), "8000", ready.string()},
                            {"KELP_DISPLAY=window", "DISPLAY=" + display.Name(), "WAYLAND_DISPLAY=", "KELP_INPUT=",
                             "SDL_AUDIODRIVER=dummy",
                             // the X and D-Bus client libraries keep memory until exit; not ours to report
                             "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_GT(scene, 0);
  ASSERT_TRUE(child_process::WaitForFile(ready, 20)) << "the scene never came up on " << display.Name();
  const int shot = child_process::Run({"import", "-display", display.Name(), "-window", "root", screen.string()}, {});
  fs::remove(ready);  // the scene closes its window and ends
  EXPECT_EQ(child_process::Wait(scene), 0);
  ASSERT_EQ(shot, 0) << "import could not take a screenshot";

  const RgbImage golden = Load(KELP_SCENE_GOLDEN), root = Load(screen);
  EXPECT_EQ(Load(snapshot).rgb, golden.rgb) << "the window's own snapshot differs from the headless one";
  ASSERT_EQ(root.width, 1600);
  // 640x480 on a 1600x1200 desktop: the largest whole factor that fits with a margin is 2.
  const int factor = 2, w = golden.width * factor, h = golden.height * factor;
  auto matches_at = [&](int ox, int oy, int step) {
    for (int y = 0; y < h; y += step)
      for (int x = 0; x < w; x += step) {
        const uint8_t* a = &root.rgb[(static_cast<size_t>(oy + y) * root.width + ox + x) * 3];
        const uint8_t* b = &golden.rgb[(static_cast<size_t>(y / factor) * golden.width + x / factor) * 3];
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) return false;
      }
    return true;
  };
  int found_x = -1;
  for (int oy = 0; oy + h <= root.height && found_x < 0; ++oy)
    for (int ox = 0; ox + w <= root.width; ++ox)
      if (matches_at(ox, oy, 37) && matches_at(ox, oy, 1)) {
        found_x = ox;
        break;
      }
  EXPECT_GE(found_x, 0) << "the screenshot " << screen << " does not show the scene scaled by " << factor;
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
