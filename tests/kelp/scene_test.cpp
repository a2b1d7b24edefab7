// The fixed scene of kelp_scene: its headless snapshot against the golden
// image, and the real SDL2 window under a virtual X display showing the same
// pixels scaled by a whole factor.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/png_image.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts `argv` with `overrides` ("NAME=value", or "NAME=" to unset) added to
// this process's environment; returns the child's id, or -1.
pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& o : overrides) replaced |= entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0;
    if (!replaced) env.push_back(entry);
  }
  for (const std::string& o : overrides)
    if (o.back() != '=') env.push_back(o);
  std::vector<char*> cargv, cenv;
  for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
  cargv.push_back(nullptr);
  cenv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, cargv[0], nullptr, nullptr, cargv.data(), cenv.data()) != 0) return -1;
  return pid;
}

int WaitProgram(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& overrides) {
  const pid_t pid = StartProgram(argv, overrides);
  return pid < 0 ? -1 : WaitProgram(pid);
}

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
  ASSERT_EQ(RunProgram({KELP_SCENE, out.string()}, {"KELP_DISPLAY=headless"}), 0);
  const RgbImage golden = Load(KELP_SCENE_GOLDEN), shot = Load(out);
  ASSERT_EQ(shot.width, golden.width);
  ASSERT_EQ(shot.height, golden.height);
  size_t differing = 0;
  for (size_t i = 0; i < shot.rgb.size(); i += 3)
    differing += shot.rgb[i] != golden.rgb[i] || shot.rgb[i + 1] != golden.rgb[i + 1] || shot.rgb[i + 2] != golden.rgb[i + 2];
  EXPECT_EQ(differing, 0u) << "pixels differ from " << KELP_SCENE_GOLDEN << "; the new image is " << out;
  if (!HasFailure()) fs::remove_all(out.parent_path());
}

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

bool WaitForFile(const fs::path& path, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A virtual X display on a free display number, stopped when it goes out of scope.
class VirtualDisplay {
 public:
  bool Start(std::string* why) {
    if (!OnPath("Xvfb")) return *why = "Xvfb is not installed", false;
    for (int n = 90; n < 140; ++n) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      pid_ = ::StartProgram({"Xvfb", ":" + std::to_string(n), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"}, {});
      if (pid_ < 0) break;
      if (WaitForFile(socket, 10)) {
        name_ = ":" + std::to_string(n);
        return true;
      }
      Stop();
    }
    *why = "Xvfb could not start a display";
    return false;
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      WaitProgram(pid_);
      pid_ = -1;
    }
  }
  ~VirtualDisplay() { Stop(); }
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

TEST(KelpScene, WindowShowsTheScreenScaledByAWholeFactor) {
  if (!OnPath("import")) GTEST_SKIP() << "ImageMagick's import is not installed (scripts/install-deps.sh installs it)";
  VirtualDisplay display;
  std::string why;
  if (!display.Start(&why)) GTEST_SKIP() << "no virtual X display: " << why;

  const fs::path dir = TempDir();
  const fs::path snapshot = dir / "window_scene.png", ready = dir / "ready", screen = dir / "screen.png";
  fs::remove(ready);
  const pid_t scene = StartProgram({KELP_SCENE, snapshot.string(), "8000", ready.string()},
                            {"KELP_DISPLAY=window", "DISPLAY=" + display.Name(), "WAYLAND_DISPLAY=", "KELP_INPUT=",
                             "SDL_AUDIODRIVER=dummy",
                             // the X and D-Bus client libraries keep memory until exit; not ours to report
                             "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_GT(scene, 0);
  ASSERT_TRUE(WaitForFile(ready, 20)) << "the scene never came up on " << display.Name();
  const int shot = RunProgram({"import", "-display", display.Name(), "-window", "root", screen.string()}, {});
  fs::remove(ready);  // the scene closes its window and ends
  EXPECT_EQ(WaitProgram(scene), 0);
  ASSERT_EQ(shot, 0) << "import could not take a screenshot";

  const RgbImage golden = Load(KELP_SCENE_GOLDEN), root = Load(screen);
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
