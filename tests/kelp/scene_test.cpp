// The fixed scene of kelp_scene: its headless snapshot against the golden
// image, and the real SDL2 window under a virtual X display showing the same
// pixels scaled by a whole factor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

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

// True when `shot` shows `image` scaled by `factor` somewhere, pixel for pixel.
bool ShowsScaled(const RgbImage& shot, const RgbImage& image, int factor) {
  const int w = image.width * factor, h = image.height * factor;
  auto matches_at = [&](int ox, int oy, int step) {
    for (int y = 0; y < h; y += step)
      for (int x = 0; x < w; x += step) {
        const uint8_t* a = &shot.rgb[(static_cast<size_t>(oy + y) * shot.width + ox + x) * 3];
        const uint8_t* b = &image.rgb[(static_cast<size_t>(y / factor) * image.width + x / factor) * 3];
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) return false;
      }
    return true;
  };
  for (int oy = 0; oy + h <= shot.height; ++oy)
    for (int ox = 0; ox + w <= shot.width; ++ox)
      if (matches_at(ox, oy, 37) && matches_at(ox, oy, 1)) return true;
  return false;
}

TEST(KelpScene, WindowShowsTheScreenScaledByAWholeFactor) {
  if (!child_process::OnPath("import")) GTEST_SKIP() << "ImageMagick's import is not installed (scripts/install-deps.sh installs it)";
  child_process::VirtualDisplay display;
  std::string why;
  if (!display.Start("1600x1200x24", &why)) GTEST_SKIP() << "no virtual X display: " << why;

  const fs::path dir = TempDir();
  const fs::path snapshot = dir / "window_scene.png", ready = dir / "ready";
  fs::remove(ready);
  const pid_t scene = child_process::Start({KELP_SCENE, snapshot.string(), "20000", ready.string()},
                            {"KELP_DISPLAY=window", "DISPLAY=" + display.Name(), "WAYLAND_DISPLAY=", "KELP_INPUT=",
                             "SDL_AUDIODRIVER=dummy",
                             // the X and D-Bus client libraries keep memory until exit; not ours to report
                             "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_GT(scene, 0);
  ASSERT_TRUE(child_process::WaitForFile(ready, 20)) << "the scene never came up on " << display.Name();
  auto screenshot = [&](const char* name) {
    const fs::path file = dir / name;
    EXPECT_EQ(child_process::Run({"import", "-display", display.Name(), "-window", "root", file.string()}, {}), 0)
        << "import could not take a screenshot";
    return Load(file);
  };
  const RgbImage golden = Load(KELP_SCENE_GOLDEN);
  // 640x480 on a 1600x1200 desktop: the largest whole factor that fits with a margin is 2.
  EXPECT_TRUE(ShowsScaled(screenshot("start.png"), golden, 2)) << "no scene scaled by 2 in " << dir / "start.png";

  // Made smaller by the user, the window shows the screen at the largest
  // whole factor that still fits, here 1, with its shape kept.
  if (child_process::OnPath("xdotool")) {
    EXPECT_EQ(child_process::Run({"xdotool", "search", "--name", "^Zandel$", "windowsize", "1000", "1000"},
                                 {"DISPLAY=" + display.Name()}),
              0);
    bool shown = false;
    for (int attempt = 0; attempt < 20 && !shown; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      shown = ShowsScaled(screenshot("resized.png"), golden, 1);
    }
    EXPECT_TRUE(shown) << "no scene at its own size in " << dir / "resized.png";
  }

  fs::remove(ready);  // the scene closes its window and ends
  EXPECT_EQ(child_process::Wait(scene), 0);
  EXPECT_EQ(Load(snapshot).rgb, golden.rgb) << "the window's own snapshot differs from the headless one";
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
