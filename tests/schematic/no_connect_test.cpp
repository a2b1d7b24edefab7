// The no-connect mark: its "N x y" line read and written back, skipped by a
// reader that knows only the P, C, T and L records, copied, compared, drawn
// through the sink, and its reach for the redraw.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "schematic/drawing_file.h"
#include "schematic/render.h"
#include "schematic/render_bounds.h"
#include "tests/schematic/recording_sink.h"
#include "tests/schematic/drawing_text.h"
#include "tests/schematic/temp_dir.h"

namespace {

const std::string& kHead = kDrawingHead;
const std::string kItem =
    "L RES        R1         H H 0   0   0   0  \n\t1    0    0    -32  -64  32   64  \n\t1    0    0    -1  \n";

std::string Records(const DrawGenericStruct* objects) {
  std::string out;
  for (const DrawGenericStruct* o = objects; o; o = o->next) AppendDrawingRecord(out, *o);
  return out;
}

// The records as a reader that follows the format and knows only P, C, T
// and L takes them: each record with the lines it owns (a polyline its
// point lines, a text its text line, a lib item two more lines), every
// line with another first character skipped.
std::vector<std::string> RecordsAsAnOlderReaderTakesThem(const std::string& body) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    lines.push_back(body.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> records;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    size_t owned = 0;
    switch (line[0]) {
      case 'P': {
        int count = 0;
        char width = 0;
        int layer = 0;
        if (std::sscanf(line.c_str() + 1, " %c %d %d", &width, &layer, &count) == 3) owned = count;
        break;
      }
      case 'C': owned = 0; break;
      case 'T': owned = 1; break;
      case 'L': owned = 2; break;
      default: continue;
    }
    std::string record = line;
    for (size_t k = 0; k < owned && i + 1 < lines.size(); ++k) record += "\n" + lines[++i];
    records.push_back(record);
  }
  return records;
}

TEST(NoConnectFile, WrittenAsItsOwnLine) {
  DrawNoConnectStruct mark;
  mark.x = 160;
  mark.y = -48;
  std::string out;
  AppendDrawingRecord(out, mark);
  char expected[64];
  std::snprintf(expected, sizeof expected, "N %-4d %-4d\n", 160, -48);
  EXPECT_EQ(out, expected);
}

TEST(NoConnectFile, RoundTripKeepsMarksInFileOrderAmongTheRecords) {
  const std::string body = "N 16   32  \n" + kItem + "B lib\nF 0    0    0 0 Value 1k\nN -32  64  \n" +
                           "P L  0 2\n\t0    0   \n\t64   0   \nC  0 64   0   \nN 64   0   \n";
  DrawingText read;
  ReadText(kHead + body, &read);
  ASSERT_EQ(read.result.status, DrawingReadStatus::kOk);
  const std::vector<const DrawGenericStruct*> objects = read.Objects();
  ASSERT_EQ(objects.size(), 6u);
  const DrawKind kinds[] = {kKindNoConnect, kKindLibItem, kKindNoConnect, kKindPolyline, kKindConnection,
                            kKindNoConnect};
  for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]->kind, kinds[i]) << i;
  const auto& second = *static_cast<const DrawNoConnectStruct*>(objects[2]);
  EXPECT_EQ(second.x, -32);
  EXPECT_EQ(second.y, 64);
  EXPECT_EQ(static_cast<const DrawLibItemStruct*>(objects[1])->fields.size(), 1u);
  EXPECT_EQ(Records(read.head), body);

  // Copied whole, compared by contents.
  DrawGenericStruct* copy = CopyStruct(*objects[2]);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->next, nullptr);
  EXPECT_TRUE(SameStruct(*copy, *objects[2]));
  EXPECT_FALSE(SameStruct(*copy, *objects[0]));
  static_cast<DrawNoConnectStruct*>(copy)->y = 0;
  EXPECT_FALSE(SameStruct(*copy, *objects[2]));
  FreeStruct(copy);
}

// Whatever marks a file holds, sound or damaged, the records around them
// are the same to this reader as to one that knows only the records, and
// the same as without the marks; a damaged mark is skipped, as such a
// reader skips it, and never stops the reading.
TEST(NoConnectFile, OlderReadersAndThisOneTakeTheSameRecords) {
  const std::string wire = "P L  0 2\n\t0    0   \n\t64   0   \n";
  const std::string text = "T 10 5    5    0   \nN is no mark here\n";
  const struct {
    const char* what;
    std::string marks_at_start, marks_between, marks_at_end;
    int marks_read;
  } cases[] = {
      {"sound marks everywhere", "N 0 0\n", "N 64 0\n", "N 1 2", 3},
      {"a mark line with a DOS line end", "", "N 16 16\r\n", "", 1},
      {"no numbers", "N\n", "N \n", "N\r\n", 0},
      {"one number", "N 16\n", "", "", 0},
      {"not numbers", "", "N x y\n", "N 1 y\n", 0},
      {"the letter alone at the end of the file", "", "", "N", 0},
      {"numbers beyond 16 bits keep their low bits", "N 65552 -65520\n", "", "", 1},
  };
  for (const auto& c : cases) {
    const std::string body = c.marks_at_start + wire + c.marks_between + kItem + text + c.marks_at_end;
    const std::string without = wire + kItem + text;
    DrawingText with_marks, plain;
    ReadText(kHead + body, &with_marks);
    ReadText(kHead + without, &plain);
    EXPECT_EQ(with_marks.result.status, DrawingReadStatus::kOk) << c.what;
    int marks = 0;
    std::string records;
    for (const DrawGenericStruct* o : with_marks.Objects()) {
      if (o->kind == kKindNoConnect) ++marks;
      else AppendDrawingRecord(records, *o);
    }
    EXPECT_EQ(marks, c.marks_read) << c.what;
    EXPECT_EQ(records, Records(plain.head)) << c.what;
    EXPECT_EQ(RecordsAsAnOlderReaderTakesThem(body), RecordsAsAnOlderReaderTakesThem(without)) << c.what;
    // The text line that begins with N belongs to its text record.
    ASSERT_EQ(with_marks.Objects().size(), static_cast<size_t>(3 + marks)) << c.what;
  }
  DrawingText wrapped;
  ReadText(kHead + "N 65552 -65520\n", &wrapped);
  ASSERT_EQ(wrapped.Objects().size(), 1u);
  EXPECT_EQ(static_cast<const DrawNoConnectStruct*>(wrapped.head)->x, 16);
  EXPECT_EQ(static_cast<const DrawNoConnectStruct*>(wrapped.head)->y, 16);
}

// A field or binding line after a mark still belongs to the item before
// the mark, as it does for a reader that skips the mark.
TEST(NoConnectFile, AMarkAfterAnItemLeavesItsFieldLinesToIt) {
  DrawingText read;
  ReadText(kHead + kItem + "N 32 -64\nB lib\nF 0 0 0 0 Value 1k\n", &read);
  ASSERT_EQ(read.Objects().size(), 2u);
  const auto& item = *static_cast<const DrawLibItemStruct*>(read.head);
  EXPECT_EQ(item.library, "lib");
  ASSERT_EQ(item.fields.size(), 1u);
  EXPECT_EQ(item.fields[0].value, "1k");
}

class NoConnectRender : public ::testing::Test {
 protected:
  RenderContext Context() { return RenderContext{sink_, layers_, libraries_, {}}; }
  RecordingSink sink_;
  LayerTableStruct layers_ = CreateLayerTable();
  LibraryList libraries_;
};

TEST_F(NoConnectRender, ACrossOnTheWireLayerThatTheLayerModeHides) {
  DrawNoConnectStruct mark;
  mark.x = 400;
  mark.y = 200;
  sink_.record_layers = true;
  DrawStruct(Context(), mark);
  EXPECT_EQ(sink_.calls, (std::vector<std::string>{"Layer 0 1", "MoveTo 388 188", "LineTo 412 212",
                                                   "MoveTo 388 212", "LineTo 412 188"}));
  // As a selection entry it draws the same.
  sink_.calls.clear();
  DrawBoxRefStruct entry(&mark);
  DrawStruct(Context(), entry);
  EXPECT_EQ(sink_.calls.size(), 5u);

  sink_.calls.clear();
  LayerSetMode(layers_, kLayerWire, kLayerModeOff);
  DrawStruct(Context(), mark);
  EXPECT_TRUE(sink_.calls.empty());
  // The other layers do not matter to it.
  LayerSetMode(layers_, kLayerWire, kLayerModeOn);
  LayerSetMode(layers_, kLayerNotes, kLayerModeOff);
  DrawStruct(Context(), mark);
  EXPECT_EQ(sink_.calls.size(), 5u);
}

TEST_F(NoConnectRender, BoundsHoldEveryPointDrawn) {
  DrawNoConnectStruct mark;
  mark.x = -100;
  mark.y = 50;
  DrawStruct(Context(), mark);
  RenderBoundsCache cache(libraries_, 0);
  const RenderBounds b = StructRenderBounds(mark, cache);
  EXPECT_FALSE(b.always);
  for (const std::string& call : sink_.calls) {
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(call.c_str(), "%*s %d %d", &x, &y), 2) << call;
    EXPECT_TRUE(x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2) << call;
  }
  EXPECT_EQ(b.x2 - b.x1, 2 * kNoConnectHalfSide);
}

}  // namespace
