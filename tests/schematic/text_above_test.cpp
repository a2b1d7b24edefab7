// Texts placed above their anchor: the "J above" line read and written,
// skipped by readers that know only the records, drawn through the sink by
// the shared rule, and their reach for the redraw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schematic/drawing_file.h"
#include "schematic/render.h"
#include "schematic/render_bounds.h"
#include "tests/schematic/drawing_text.h"
#include "tests/schematic/recording_sink.h"

namespace {

const std::string& kHead = kDrawingHead;
const std::string kText = "T 11 300  220  0   \n+5V\n";
const std::string kWire = "P L  0 2\n\t0    0   \n\t64   0   \n";

std::vector<const DrawTextStruct*> Texts(const DrawingText& read) {
  std::vector<const DrawTextStruct*> texts;
  for (const DrawGenericStruct* o : read.Objects())
    if (o->kind == kKindText) texts.push_back(static_cast<const DrawTextStruct*>(o));
  return texts;
}

TEST(TextAboveFile, WrittenAfterTheRecordAndItsScopeLine) {
  const struct {
    uint8_t scope, placement;
    const char* after_text;  // the lines after the record's two
  } cases[] = {
      {kNameLocal, kTextCentred, ""},
      {kNameLocal, kTextAbove, "J above\n"},
      {kNamePort, kTextAbove, "M port\nJ above\n"},
      {kNameGlobal, kTextAbove, "M global\nJ above\n"},
      {kNameGlobal, kTextCentred, "M global\n"},
  };
  for (const auto& c : cases) {
    DrawTextStruct text;
    text.layer = kLayerNetNam;
    text.x = 300, text.y = 220;
    text.text = "+5V";
    text.name_scope = c.scope;
    text.placement = c.placement;
    std::string out;
    AppendDrawingRecord(out, text);
    EXPECT_EQ(out, kText + c.after_text) << c.after_text;
    // Read back whole.
    DrawingText read;
    ReadText(kHead + out, &read);
    ASSERT_EQ(read.result.status, DrawingReadStatus::kOk);
    ASSERT_EQ(Texts(read).size(), 1u);
    EXPECT_TRUE(*Texts(read)[0] == text) << c.after_text;
  }
}

// Which texts a file's J lines flag: only the text of the record right
// before (its M line may come between), only for the word "above"; any
// other J line is skipped without a word, as older readers skip it, and
// the records read are the same as without it.
TEST(TextAboveFile, ALineFlagsOnlyTheTextItFollows) {
  const struct {
    const char* what;
    std::string body;
    std::vector<uint8_t> placements;  // of the texts in order
    std::vector<uint8_t> scopes;
  } cases[] = {
      {"after the text", kText + "J above\n", {kTextAbove}, {kNameLocal}},
      {"after its M line", kText + "M port\nJ above\n", {kTextAbove}, {kNamePort}},
      {"before its M line", kText + "J above\nM global\n", {kTextAbove}, {kNameGlobal}},
      {"blanks, tabs and a DOS line end", kText + "J \t above \r\n", {kTextAbove}, {kNameLocal}},
      {"an unknown word", kText + "J below\n", {kTextCentred}, {kNameLocal}},
      {"a word that begins as it", kText + "J aboveX\n", {kTextCentred}, {kNameLocal}},
      {"two words", kText + "J above above\n", {kTextCentred}, {kNameLocal}},
      {"no word", kText + "J\n", {kTextCentred}, {kNameLocal}},
      {"at the start", "J above\n" + kText, {kTextCentred}, {kNameLocal}},
      {"after a wire", kText + kWire + "J above\n", {kTextCentred}, {kNameLocal}},
      {"of the second text", kText + kText + "J above\n", {kTextCentred, kTextAbove}, {kNameLocal, kNameLocal}},
      {"twice", kText + "J above\nJ above\n" + kText, {kTextAbove, kTextCentred}, {kNameLocal, kNameLocal}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingText read;
    ReadText(kHead + c.body, &read);
    ASSERT_EQ(read.result.status, DrawingReadStatus::kOk);
    EXPECT_EQ(read.result.bad_hierarchy_count, 0);
    const std::vector<const DrawTextStruct*> texts = Texts(read);
    ASSERT_EQ(texts.size(), c.placements.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i]->placement, c.placements[i]) << i;
      EXPECT_EQ(texts[i]->name_scope, c.scopes[i]) << i;
      EXPECT_EQ(texts[i]->text, "+5V");
    }
    // Without the J lines the same records, the flags aside.
    std::string plain;
    size_t start = 0;
    while (start < c.body.size()) {
      const size_t end = c.body.find('\n', start);
      const std::string line = c.body.substr(start, end - start + 1);
      if (line[0] != 'J') plain += line;
      start = end + 1;
    }
    DrawingText without;
    ReadText(kHead + plain, &without);
    const std::vector<const DrawGenericStruct*> a = read.Objects(), b = without.Objects();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i]->kind != kKindText) {
        EXPECT_TRUE(SameStruct(*a[i], *b[i])) << i;
        continue;
      }
      DrawTextStruct centred = *static_cast<const DrawTextStruct*>(a[i]);
      centred.placement = kTextCentred;
      EXPECT_TRUE(centred == *static_cast<const DrawTextStruct*>(b[i])) << i;
    }
  }
}

TEST(TextAboveFile, CopiedAndComparedWithItsPlacement) {
  DrawTextStruct text;
  text.text = "N1";
  text.placement = kTextAbove;
  DrawGenericStruct* copy = CopyStruct(text);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(SameStruct(*copy, text));
  static_cast<DrawTextStruct*>(copy)->placement = kTextCentred;
  EXPECT_FALSE(SameStruct(*copy, text));
  FreeStruct(copy);
}

// The calls of one text drawn alone.
std::vector<std::string> Drawn(const DrawTextStruct& text, RecordingSink& sink) {
  const LayerTableStruct layers = CreateLayerTable();
  const LibraryList libraries;
  const RenderContext context{sink, layers, libraries, [](const std::string&) {}};
  DrawStruct(context, text);
  return sink.calls;
}

// The recording sink keeps the default gap, two device units (8 drawing
// units); a sink may give its own.
class GapSink : public RecordingSink {
 public:
  explicit GapSink(int gap) : gap_(gap) {}
  int TextAboveGap() override { return gap_; }

 private:
  int gap_;
};

TEST(TextAboveRender, AboveAHorizontalWireBesideAVerticalOne) {
  const struct {
    int orientation, size, gap;
    uint8_t placement;
    std::vector<std::string> calls;
  } cases[] = {
      // Centred both ways on the anchor, as always.
      {0, 1, 8, kTextCentred, {"Style 0 1 1 1", "MoveTo 300 220", "Text OUT", "Style 0 1 1 1"}},
      // Bottom-justified the gap above; right-justified the gap to the left.
      {0, 1, 8, kTextAbove, {"Style 0 1 1 0", "MoveTo 300 212", "Text OUT", "Style 0 1 1 1"}},
      {1, 1, 8, kTextAbove, {"Style 1 1 2 1", "MoveTo 292 220", "Text OUT", "Style 0 1 1 1"}},
      {0, 3, 8, kTextAbove, {"Style 0 3 1 0", "MoveTo 300 212", "Text OUT", "Style 0 1 1 1"}},
      {0, 1, 3, kTextAbove, {"Style 0 1 1 0", "MoveTo 300 217", "Text OUT", "Style 0 1 1 1"}},
      {1, 2, 1, kTextAbove, {"Style 1 2 2 1", "MoveTo 299 220", "Text OUT", "Style 0 1 1 1"}},
      // A direction the sinks draw as horizontal.
      {5, 1, 8, kTextAbove, {"Style 5 1 1 0", "MoveTo 300 212", "Text OUT", "Style 0 1 1 1"}},
  };
  for (const auto& c : cases) {
    DrawTextStruct text;
    text.layer = kLayerNetNam;
    text.x = 300, text.y = 220;
    text.orientation = static_cast<int16_t>(c.orientation);
    text.size = static_cast<int16_t>(c.size);
    text.text = "OUT";
    text.placement = c.placement;
    GapSink sink(c.gap);
    EXPECT_EQ(Drawn(text, sink), c.calls) << c.orientation << " " << c.size << " " << c.gap;
  }
}

TEST(TextAboveRender, TheDefaultGapIsTwoDeviceUnits) {
  DrawTextStruct text;
  text.layer = kLayerNetNam;
  text.x = 3, text.y = 3;  // between device rows: the cells still clear the wire's row
  text.text = "A";
  text.placement = kTextAbove;
  RecordingSink sink;
  Drawn(text, sink);
  const std::vector<std::string> moves = sink.Only("MoveTo");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], "MoveTo 3 -5");
  EXPECT_LT(DrawingSink::ToDeviceY(-5), DrawingSink::ToDeviceY(3));
}

// The reach covers the cell and the gap on the flagged side, on the axis
// across the text; along it, what a centred text reaches.
TEST(TextAboveBounds, ReachAcrossCoversTheCellAndTheGap) {
  const LibraryList libraries;
  RenderBoundsCache cache(libraries, DrawingSink::kAutoBoxMinWidth);
  const struct {
    int orientation;
    uint8_t placement;
    int64_t reach_x, reach_y;
  } cases[] = {
      {0, kTextCentred, 5, 1},
      {1, kTextCentred, 1, 5},
      {0, kTextAbove, 5, 3},
      {1, kTextAbove, 3, 5},
      {7, kTextAbove, 5, 5},
  };
  for (const auto& c : cases) {
    DrawTextStruct text;
    text.x = 40, text.y = -40;
    text.orientation = static_cast<int16_t>(c.orientation);
    text.text = "CLOCK";
    text.placement = c.placement;
    const RenderBounds b = StructRenderBounds(text, cache);
    EXPECT_FALSE(b.always);
    EXPECT_EQ(b.x1, 40);
    EXPECT_EQ(b.y1, -40);
    EXPECT_EQ(b.text_reach_x, c.reach_x) << c.orientation << " " << int{c.placement};
    EXPECT_EQ(b.text_reach_y, c.reach_y) << c.orientation << " " << int{c.placement};
  }
}

}  // namespace
