// Fields of placed parts: their lines in the drawing file (read back
// exactly by our reader, skipped by a reader that knows only the records),
// damaged field lines, library default fields, and their drawing.
#include "schematic/fields.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "recording_sink.h"
#include "schematic/drawing_file.h"
#include "schematic/part_render.h"
#include "drawing_text.h"
#include "temp_dir.h"

namespace {

const std::string& kHead = kDrawingHead;

// Returns a heap lib item that the caller frees with FreeStruct or FreeStructList; transform[1][1]
// = -1 is what gives the "1 0 0 -1" transform line in the expected record, and 400,320 is the
// position the field tests check.
DrawLibItemStruct* Resistor(const std::string& reference) {
  auto* item = new DrawLibItemStruct;
  item->chip_name = "R";
  item->part_name = reference;
  item->x = 400, item->y = 320;
  item->transform[1][1] = -1;
  return item;
}

// Every kind of field the model can hold.
std::vector<LibItemFieldStruct> AwkwardFields() {
  std::vector<LibItemFieldStruct> fields;
  // Coordinates and orientation are narrowed to int16_t as the field stores them, so the Footprint
  // entry's -32768 and 32767 test both ends of that range.
  auto add = [&](std::string name, std::string value, int x, int y, int o, bool shown) {
    LibItemFieldStruct f;
    f.name = std::move(name), f.value = std::move(value);
    f.x = static_cast<int16_t>(x), f.y = static_cast<int16_t>(y), f.orientation = static_cast<int16_t>(o);
    f.shown = shown;
    fields.push_back(f);
  };
  add("Value", "4k7", 430, 320, 0, true);
  add("Footprint", "Resistor_SMD:R_0805_2012Metric", -32768, 32767, 1, false);
  add("Datasheet", "", 0, 0, 0, false);
  // Blanks at both ends, quotes, commas, a tilde and a percent sign followed by hex digits must
  // all come back unchanged after a write and a read.
  add("Part Number", "  blanks, \"quotes\", commas ~ and %25 stay  ", 1, 2, 1, true);
  add("~tilde%", "P\xc3\xa9rez \xe2\x84\xa6 tab\there", 3, 4, 0, false);
  // Split into two literals so the \x01 escape stops there; written as one, the hex escape would
  // also take the following 'c' as a digit.
  add("Spice_Model", "Lower line\x01" "control", 5, 6, 0, true);
  // A name and a value exactly at their limits, so the check below shows that nothing at the limit
  // is cut.
  add(std::string(kFieldNameMax, 'N'), std::string(kFieldValueMax, 'v'), 7, 8, 1, true);
  return fields;
}

TEST(FieldLines, EveryKindOfFieldReadsBackIdentical) {
  DrawLibItemStruct* item = Resistor("R1");
  for (const LibItemFieldStruct& f : AwkwardFields()) {
    // SetField takes only a name and a value and returns the stored field, so position,
    // orientation and shown are copied onto it afterwards.
    LibItemFieldStruct& set = SetField(*item, f.name, f.value);
    set.x = f.x, set.y = f.y, set.orientation = f.orientation, set.shown = f.shown;
  }
  ASSERT_EQ(item->fields, AwkwardFields());  // nothing cut: all within the limits
  // A record after the item, so the reader must find where the item's field lines end and the next
  // object begins.
  auto* dot = new DrawConnectionStruct;
  item->next = dot;
  const std::string text = WriteText(item);
  // Each complete line, without its newline, must fit kFieldLineMax; a line starting at 10 whose
  // newline is at 40 is 30 characters long.
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, kFieldLineMax) << text.substr(start, end - start);

  DrawingText read;
  ReadText(text, &read);
  EXPECT_EQ(read.result.status, DrawingReadStatus::kOk);
  EXPECT_EQ(read.result.bad_field_line, 0);
  ASSERT_EQ(read.Objects().size(), 2u);
  const auto& back = static_cast<const DrawLibItemStruct&>(*read.head);
  EXPECT_EQ(back.fields, AwkwardFields());
  // Writing the objects read back must give the same bytes, so write and read are exact inverses
  // for every field here.
  EXPECT_EQ(WriteText(read.head), text);

  // A copy carries the fields; the copy is its own.
  DrawGenericStruct* copy = CopyStruct(back);
  EXPECT_EQ(static_cast<DrawLibItemStruct*>(copy)->fields, AwkwardFields());
  FreeStruct(copy);
  // Frees the item and the dot linked after it.
  FreeStructList(item);
}

TEST(FieldLines, ItemWithoutFieldsIsWrittenAsItsThreeLines) {
  DrawLibItemStruct* item = Resistor("R1");
  std::string record;
  AppendDrawingRecord(record, *item);
  EXPECT_EQ(record,
            "L R          R1         H H 0   0   0   0  \n\t1    400  320  0    0    0    0   \n"
            "\t1    0    0    -1  \n");
  // The new field is written on one F line after the three, at the part's 400,320.
  SetField(*item, "Value", "10k");
  std::string with;
  AppendDrawingRecord(with, *item);
  EXPECT_EQ(with, record + "F 400  320  0 0 Value 10k\n");
  FreeStruct(item);
}

TEST(FieldLines, ValuesAreCutToWhatALineHolds) {
  DrawLibItemStruct* item = Resistor("R1");
  bool cut = false;
  EXPECT_EQ(FieldValueFitted("Value", std::string(500, 'x'), &cut), std::string(kFieldValueMax, 'x'));
  EXPECT_TRUE(cut);
  // A value stops at its first newline, so a field can never start a line of its own.
  EXPECT_EQ(FieldValueFitted("Value", "first\nsecond", &cut), "first");
  EXPECT_TRUE(cut);
  EXPECT_EQ(FieldNameFitted(std::string(40, 'n'), &cut), std::string(kFieldNameMax, 'n'));
  // Bytes written as "%XX" take three characters: the value gets shorter.
  const std::string escaped = FieldValueFitted(std::string(kFieldNameMax, '%'), std::string(200, '%'));
  EXPECT_LT(escaped.size(), 100u);
  SetField(*item, std::string(kFieldNameMax, '%'), std::string(200, '%'));
  std::string record;
  AppendDrawingRecord(record, *item);
  // The last line is the F line. rfind from size()-2 skips the final newline and finds the one
  // before it, and the -2 removes both newlines: with size 100 and the earlier newline at 60, the
  // line is 100-60-2 = 38 characters.
  EXPECT_LE(record.size() - record.rfind('\n', record.size() - 2) - 2, kFieldLineMax);
  FreeStruct(item);
}

// A reader that follows the record rules alone: lines read in pieces of
// at most 253 characters, a record begins with P, C, T or L, everything
// else is skipped.  It lists what it read, one line per object.
std::vector<std::string> RecordRulesReader(const std::string& text) {
  std::vector<std::string> objects;
  MemoryFile file(text);
  // fgets keeps one byte for the terminating zero, so each call returns at most 253 characters. A
  // longer line comes back in pieces, and each later piece is handled as a line of its own.
  char line[254];
  auto next = [&]() { return std::fgets(line, sizeof line, file.get()) != nullptr; };
  // Skips the header and LIBS lines, then everything up to and including ZANLAYER END.
  next(), next();  // header and libraries
  while (next() && std::strncmp(line, "ZANLAYER END", 12) != 0) {
  }
  while (next()) {
    int a, b, c, d, e, f, g;
    char w[254], v[254], o1[254], o2[254];
    switch (line[0]) {
      case 'P': {
        // A polyline header gives its layer word and a point count b, and the next b lines are its
        // points; "P L 0 2" gives w "L", a 0, b 2.
        if (std::sscanf(line + 1, "%s %d %d", w, &a, &b) != 3) return objects;
        std::string points;
        for (int i = 0; i < b && next(); ++i) {
          std::sscanf(line, "%d %d", &c, &d);
          points += " " + std::to_string(c) + "," + std::to_string(d);
        }
        objects.push_back("P " + std::string(w) + " " + std::to_string(a) + points);
        break;
      }
      case 'C':
        std::sscanf(line + 1, "%d %d %d", &a, &b, &c);
        objects.push_back("C " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
        break;
      // A text record is followed by one line holding the text itself, which is taken whole
      // whatever it begins with.
      case 'T': {
        std::sscanf(line + 1, "%d %d %d %d", &a, &b, &c, &d);
        next();
        objects.push_back("T " + std::to_string(b) + " " + std::to_string(c) + " " + line);
        break;
      }
      case 'L': {
        // A lib item spans three lines. The name line gives names and the first letters of two
        // words; from the second line the first three numbers are kept, and from the transform
        // line all four numbers are run together, so "1 0 0 -1" becomes "100-1".
        if (std::sscanf(line + 1, "%s %s %s %s %d %d %d %d", w, v, o1, o2, &a, &b, &c, &d) != 8) return objects;
        std::string item = "L " + std::string(w) + " " + v + " " + o1[0] + o2[0];
        next();
        std::sscanf(line, "%d %d %d %d %d %d %d", &a, &b, &c, &d, &e, &f, &g);
        item += " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
        next();
        std::sscanf(line, "%d %d %d %d", &a, &b, &c, &d);
        item += " " + std::to_string(a) + std::to_string(b) + std::to_string(c) + std::to_string(d);
        objects.push_back(item);
        break;
      }
      default:
        // F lines fall through here, which is how a reader that knows only the records passes over
        // fields.
        break;  // not a record
    }
  }
  return objects;
}

TEST(FieldLines, RecordRulesReaderReadsTheSameObjectsWithAndWithoutFields) {
  // Every kind of object, parts with fields between them.
  auto* wire = new DrawPolylineStruct;
  wire->points = {{100, 100}, {300, 100}};
  auto* text = new DrawTextStruct;
  text->text = "LOAD";
  text->layer = kLayerNetNam;
  text->x = 200, text->y = 100;
  DrawLibItemStruct* r1 = Resistor("R1");
  DrawLibItemStruct* r2 = Resistor("R2");
  auto* dot = new DrawConnectionStruct;
  wire->next = r1, r1->next = text, text->next = r2, r2->next = dot;
  // Written before any field is set, so `plain` holds the same five objects with no F lines.
  const std::string plain = WriteText(wire);
  for (DrawLibItemStruct* r : {r1, r2})
    for (const LibItemFieldStruct& f : AwkwardFields()) {
      LibItemFieldStruct& set = SetField(*r, f.name, f.value);
      set.shown = f.shown;
    }
  // Values that begin like records must not start a line.
  SetField(*r1, "Ptrap", "P L 0 2");
  SetField(*r2, "L", "L _NONAME_");
  const std::string with = WriteText(wire);
  ASSERT_NE(plain, with);
  EXPECT_EQ(RecordRulesReader(with), RecordRulesReader(plain));
  // Wire, two parts, text and dot.
  EXPECT_EQ(RecordRulesReader(plain).size(), 5u);
  FreeStructList(wire);
}

// One damaged input: the records appended to kHead and what reading them must give.
struct DamagedCase {
  const char* what;
  std::string records;
  int bad_line;       // the first bad field line
  size_t objects;     // all of them kept
  size_t fields_kept; // on the first lib item
};

TEST(FieldLines, DamagedFieldLinesAreReportedAndTheObjectsKept) {
  const std::string item = "L R R1 H H 0 0 0 0\n\t1 400 320 0 0 0 0\n\t1 0 0 -1\n";
  const std::string good = "F 400 320 0 1 Value 10k\n";
  // The records begin on line 5.
  const std::vector<DamagedCase> cases = {
      {"no part before it", good + "C 0 1 2\n" + item, 5, 2, 0},
      {"after a polyline", "P L 0 2\n\t0 0\n\t10 0\n" + good + item, 8, 2, 0},
      {"bad number", item + "F 400 x 0 1 Value 10k\n" + good, 8, 1, 1},
      {"orientation 2", item + "F 400 320 2 1 Value 10k\n", 8, 1, 0},
      {"no name", item + "F 400 320 0 1\n", 8, 1, 0},
      {"broken escape", item + "F 400 320 0 1 Val%2 10k\n", 8, 1, 0},
      {"value longer than a field holds", item + "F 1 2 0 1 V " + std::string(kFieldValueMax + 1, 'x') + "\n", 8, 1, 0},
      {"twice the same name", item + good + good + "C 0 1 2\n", 9, 2, 1},
      {"after a text", "T 0 1 2 0\nF 1 2 0 0 V v\n" + item, 0, 2, 0},  // the text's own line
      {"after a comment line", item + "# note\n" + good, 0, 1, 1},
  };
  for (const DamagedCase& c : cases) {
    DrawingText read;
    ReadText(kHead + c.records, &read);
    EXPECT_EQ(read.result.status, DrawingReadStatus::kOk) << c.what;
    EXPECT_EQ(read.result.bad_field_line, c.bad_line) << c.what;
    EXPECT_EQ(read.Objects().size(), c.objects) << c.what;
    for (const DrawGenericStruct* o : read.Objects())
      if (o->kind == kKindLibItem) {
        EXPECT_EQ(static_cast<const DrawLibItemStruct*>(o)->fields.size(), c.fields_kept) << c.what;
        break;
      }
  }
  DrawingReadResult result;
  result.bad_field_line = 7;
  // The warning names the first bad line and the file as given.
  EXPECT_EQ(FieldLineWarning(result, "a.zdl"), "Field line 7 of \"a.zdl\" is damaged or has no part; it was left out");
  // A default result has bad_field_line 0 and gives no warning.
  EXPECT_EQ(FieldLineWarning(DrawingReadResult{}, "a.zdl"), "");
}

TEST(LibraryDefaults, FieldLinesAfterDefAreTheDefaults) {
  const std::string body =
      "PINS\n~\n~\nENDPINS\nDRAW\nS 2 -2 -5 2 5\nL 12 0 5 0 9\nL 12 0 -5 0 -9\nENDDRAW\nENDDEF\n";
  // Each #FIELD line between DEF and the first section adds a default. Blanks around a value are
  // dropped, "Part~Number" reads as "Part Number" while the ~ inside the value stays, and
  // "#FIELDX" and a bare "#FIELD" add nothing, as the three defaults checked below show.
  const std::string with = "ZANDEL-LIB Version 1\nDEF R R 2 0 0 0\n#FIELD Value 10k\n#FIELD Footprint  R_0805 \n"
                           "# a comment\n#FIELD Part~Number  A, \"B\" ~ C  \n#FIELDX no\n#FIELD\n" + body +
                           "DEF C C 2 0 0 0\nPINS\n#FIELD Value late\n~\n~\nENDPINS\nDRAW\nL 12 0 1 0 6\nENDDRAW\nENDDEF\n";
  std::string without;
  // Drops every line starting with "#FIELD", which includes "#FIELDX" and C's late line inside
  // PINS.
  for (size_t start = 0, end; (end = with.find('\n', start)) != std::string::npos; start = end + 1)
    if (with.compare(start, 6, "#FIELD") != 0) without += with.substr(start, end - start + 1);
  auto load = [](const std::string& text, LibraryList& libraries) {
    MemoryFile file(text);
    std::vector<std::string> reports;
    LibraryReadResult read = ReadLibraryFile(file.get(), [&](const std::string& m) { reports.push_back(m); });
    // Neither the malformed #FIELD lines nor the late one raise a report.
    EXPECT_EQ(reports, std::vector<std::string>{});
    auto* library = new LibraryStruct;
    library->name = "lib";
    library->index = std::move(read.tree);
    LinkLibrary(libraries, library);
  };
  LibraryList a, b;
  load(with, a);
  load(without, b);
  const LibraryEntryStruct* r = FindPart(a, "R");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->default_fields.size(), 3u);
  EXPECT_EQ(r->default_fields[0].name, "Value");
  EXPECT_EQ(r->default_fields[0].value, "10k");
  EXPECT_EQ(r->default_fields[1].value, "R_0805");
  EXPECT_EQ(r->default_fields[2].name, "Part Number");
  EXPECT_EQ(r->default_fields[2].value, "A, \"B\" ~ C");
  // Only between DEF and the first section; the rest of the part is as a
  // loader that skips "#" lines reads it.
  EXPECT_TRUE(FindPart(a, "C")->default_fields.empty());
  // With and without the #FIELD lines each part reads the same pins, drawing and bounding box, so
  // the lines change nothing else.
  for (const char* name : {"R", "C"}) {
    const LibraryEntryStruct* x = FindPart(a, name);
    const LibraryEntryStruct* y = FindPart(b, name);
    EXPECT_EQ(x->pins_text, y->pins_text);
    EXPECT_EQ(x->draw_list.size(), y->draw_list.size());
    EXPECT_EQ(x->bbox_x2, y->bbox_x2);
  }

  // Placing copies them, hidden, at the part.
  DrawLibItemStruct* item = Resistor("R1");
  CopyDefaultFields(*item, *r);
  ASSERT_EQ(item->fields.size(), 3u);
  EXPECT_EQ(FieldValue(*item, "Footprint"), "R_0805");
  EXPECT_FALSE(item->fields[0].shown);
  EXPECT_EQ(item->fields[0].x, 400);
  FreeStruct(item);
}

TEST(FieldDrawing, ShownFieldsAreDrawnOnTheAttrLayer) {
  LibraryList libraries;
  {
    MemoryFile file("ZANDEL-LIB\nDEF R R 2 0 0 0\nPINS\n~\n~\nENDPINS\nDRAW\nL 12 0 3 0 6\nENDDRAW\nENDDEF\n");
    LibraryReadResult read = ReadLibraryFile(file.get(), {});
    auto* library = new LibraryStruct;
    library->name = "lib";
    library->index = std::move(read.tree);
    LinkLibrary(libraries, library);
  }
  LayerTableStruct layers = CreateLayerTable();
  RecordingSink sink;
  sink.record_layers = true;
  RenderContext context{sink, layers, libraries, {}};
  DrawLibItemStruct* item = Resistor("R1");
  // Set to -1 so that, as the check below expects, the only text drawn is a field's.
  item->part_name_orient = -1, item->chip_name_orient = -1;
  LibItemFieldStruct& value = SetField(*item, "Value", "4k7");
  value.shown = true, value.x = 440, value.y = 300, value.orientation = 1;
  SetField(*item, "Footprint", "R_0805");  // hidden
  // Shown but empty, and like the hidden Footprint it must not be drawn.
  SetField(*item, "Empty", "").shown = true;
  DrawLibItem(context, *item);
  EXPECT_EQ(sink.Only("Text "), std::vector<std::string>{"Text 4k7"});
  const auto& calls = sink.calls;
  size_t at = 0;
  while (at < calls.size() && calls[at] != "Text 4k7") ++at;
  ASSERT_GE(at, 3u);
  EXPECT_EQ(calls[at - 3], "Layer 8 1");
  EXPECT_EQ(calls[at - 2], "Style 1 1 1 1");
  EXPECT_EQ(calls[at - 1], "MoveTo 440 300");
  FreeStruct(item);
}

}  // namespace
