// The headless screen and scripted input of input_fixture.h, with the
// window manager, the line editor's history and the save-back method back at
// their start state, and the trace written to a file of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "kelp/image_save.h"
#include "kelp/line_edit.h"
#include "kelp/windows.h"
#include "platform/graph_screen.h"
#include "platform/trace.h"

class ToolkitTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    WindowReset();
    LineEditReset();
    ImageSaveReset();
    SaveBackSetMethod(SaveBackMemory);
    SaveBackSetPath("");
    SaveBackSetAsync(true);
    dir_ = std::filesystem::temp_directory_path() /
           ("kelp_toolkit_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    TraceSetFile((dir_ / "trace").string());
  }

  void TearDown() override {
    TraceSetFile("");
    WindowReset();
    InputTest::TearDown();
    std::filesystem::remove_all(dir_);
  }

  // The trace lines written so far.
  std::vector<std::string> Trace() const {
    std::vector<std::string> lines;
    std::ifstream in(dir_ / "trace");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The screen's colour numbers.
  static std::vector<uint8_t> Screen() { return GraphScreen()->pixels; }
  static int Pixel(int x, int y) { return GraphScreen()->At(x, y); }

  // The next event of the script (throws ScriptEnded when it is exhausted).
  static int Next() {
    int a = 0, b = 0;
    return EventGet(&a, &b);
  }

  // Feeds the rest of the script to the devices (the release of a last
  // click, say), so that the next script starts with every button up.
  static void Drain() {
    try {
      for (;;) {
        int a = 0, b = 0;
        EventPoll(&a, &b);
      }
    } catch (const ScriptEnded&) {
    }
  }

  std::filesystem::path dir_;
};

// A regular expression that matches `text` literally.
inline std::string Literal(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string("\\.^$|()[]{}*+?").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}
