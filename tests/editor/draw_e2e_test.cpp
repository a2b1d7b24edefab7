// The Draw menu in the real editor: texts placed with the box cursor, wires,
// buses, lines and dots entered point by point, checked on the trace and on
// snapshots of the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/temp_dir.h"
#include "zandel_run.h"

namespace {

constexpr int kScriptExhausted = 3;

// The drawing window fills the drawing area: content from (16, 40) to
// (620, 440) or so; the view shows one pixel per 4 drawing units.
const char* const kPlaceWindow = "click 20 40\nclick 620 440\n";
const char* const kCursorAway = "move 630 470\n";
const char* const kBindings = "DrawText T 116\nDrawWire W 119\nDrawConnect C 99\nDrawLine L 108\nDrawBus B 98\n";

ZandelRun RunOnEmptyDrawing(const std::string& script) {
  WriteFile("empty.ZDL", "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n");
  WriteFile("Zandel.BND", kBindings);
  return RunZandel({"empty.ZDL"}, ZandelSetup{std::string(kPlaceWindow) + script});
}

std::vector<std::string> WithoutWindowPlacing(const std::vector<std::string>& trace) {
  std::vector<std::string> lines;
  for (const std::string& line : trace)
    if (line.find("corner") == std::string::npos) lines.push_back(line);
  return lines;
}

// The bounding box of the pixels that differ between two snapshots.
struct Changed {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
  int Width() const { return x2 - x1 + 1; }
  int Height() const { return y2 - y1 + 1; }
};
Changed ChangedArea(const RgbImage& a, const RgbImage& b) {
  Changed c;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (PixelAt(a, x, y) != PixelAt(b, x, y)) {
        c.x1 = std::min(c.x1, x), c.y1 = std::min(c.y1, y);
        c.x2 = std::max(c.x2, x), c.y2 = std::max(c.y2, y);
      }
  return c;
}

TEST(ZandelDrawText, VerticalTextPlacedWhereSelected) {
  TempDir dir;
  const ZandelRun run = RunOnEmptyDrawing(std::string(kCursorAway) + "snapshot before.png\nkey t\ntype HELLO\n" +
                                          "key Enter\nkey n\nclick 300 200\n" + kCursorAway + "snapshot after.png\n");
  EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
  EXPECT_EQ(WithoutWindowPlacing(run.trace),
            (std::vector<std::string>{"query \"Text:\" \"HELLO\"", "query \"Horizonal?\" \"No\"",
                                      "message \"Place \\\"HELLO\\\":\"", "erase \"Place \\\"HELLO\\\":\""}));
  // Five characters of 8 pixels, turned: taller than wide, centred on the pick.
  const Changed c = ChangedArea(LoadSnapshot("before.png"), LoadSnapshot("after.png"));
  EXPECT_GT(c.Height(), c.Width());
  EXPECT_NEAR(c.Height(), 40, 2);
  EXPECT_NEAR((c.x1 + c.x2) / 2.0, 300, 4);
  EXPECT_NEAR((c.y1 + c.y2) / 2.0, 200, 4);
}

TEST(ZandelDrawText, EmptyAnswerOrAbortAddsNothing) {
  const char* const scripts[] = {
      "key t\nkey Enter\n",                          // empty text: nothing more is asked
      "key t\ntype AB\nkey Enter\nkey y\nkey Space\n",  // placing aborted
  };
  for (const char* script : scripts) {
    TempDir dir;
    const ZandelRun run = RunOnEmptyDrawing(std::string(kCursorAway) + "snapshot before.png\n" + script +
                                            kCursorAway + "snapshot after.png\n");
    EXPECT_EQ(run.status, kScriptExhausted) << run.errors;
    EXPECT_TRUE(SameImage(LoadSnapshot("before.png"), LoadSnapshot("after.png"))) << script;
    EXPECT_EQ(TraceLines(run, "query \"Text:\"").size(), 1u);
    EXPECT_EQ(TraceLines(run, "query \"Horizonal?\"").size(), std::string(script).find("AB") != std::string::npos ? 1u : 0u);
  }
}

}  // namespace
