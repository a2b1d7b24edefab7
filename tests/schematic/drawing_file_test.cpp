// The drawing file reader and writer: record grammar, formats, line numbers
// of record errors, and the faults the reader must survive.
#include "schematic/drawing_file.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "schematic/line_reader.h"
#include "temp_dir.h"

namespace {

// printf into a string: the writer's formats serve as the oracle.
std::string Format(const char* format, ...) {
  // Output longer than 511 characters is cut by vsnprintf; every format used below yields far
  // less.
  char buf[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

const std::string kHead = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\nZANLAYER 12  0\nZANLAYER END\n";

// Holds everything one read produced. It owns the list head and frees it on destruction, so the
// pointers in objects stay valid only while the outcome lives.
struct ReadOutcome {
  DrawingReadResult result;
  std::vector<const DrawGenericStruct*> objects;
  std::string libraries;  // what the library hook received
  int hook_calls = 0;
  DrawGenericStruct* head = nullptr;
  // Starts from the default table; the layer section of the read text overwrites it.
  LayerTableStruct layers = CreateLayerTable();
  ~ReadOutcome() { FreeStructList(head); }
};

// Runs ReadDrawing on text held in memory. The library hook keeps the text after "LIBS:" and
// counts its calls. The resulting list is flattened into objects in list order, which the tests
// take as file order.
void ReadText(const std::string& text, ReadOutcome* out) {
  MemoryFile file(text);
  out->result = ReadDrawing(file.get(), &out->head, &out->layers, [out](std::string_view libs) {
    out->libraries = std::string(libs);
    ++out->hook_calls;
  });
  for (const DrawGenericStruct* o = out->head; o != nullptr; o = o->next) out->objects.push_back(o);
}

// Writes the drawing to out.zdl by relative name inside a TempDir and returns the bytes found on
// disk.
std::string WriteText(const DrawGenericStruct* objects, const LayerTableStruct& layers,
                      const std::vector<std::string>& libs) {
  TempDir dir;
  std::FILE* f = std::fopen("out.zdl", "w");
  // EXPECT, not ASSERT, so a failed write still closes the file and the partial text is returned
  // for comparison.
  EXPECT_TRUE(WriteDrawing(f, objects, layers, libs));
  std::fclose(f);
  return ReadFile("out.zdl");
}

// One record's text exactly as the writer appends it, with no head or layer section.
std::string RecordText(const DrawGenericStruct& object) {
  std::string out;
  AppendDrawingRecord(out, object);
  return out;
}

// The expected strings use the same printf formats as the writer. For the wire, "P %c %2d %d" with
// L, 0 and 2 gives "P L  0 2". Each point is two left-justified fields of width 4, so 100, 200
// becomes "100  200 ".
TEST(DrawingWriter, RecordsUseTheFileFormats) {
  DrawPolylineStruct wire;
  wire.layer = 0;
  // 40000 - 65536 = -25536, the value 40000 takes in a signed 16-bit field; a negative coordinate
  // must keep its sign.
  wire.points = {{100, 200}, {-30, 40000 - 65536}};
  EXPECT_EQ(RecordText(wire), Format("P %c %2d %d\n", 'L', 0, 2) + Format("\t%-4d %-4d\n", 100, 200) +
                                  Format("\t%-4d %-4d\n", -30, 40000 - 65536));

  DrawPolylineStruct bus;
  bus.layer = 1;
  bus.width = 7;  // any width but 1 is stored as a bus
  // A bus with no points writes only its head line, with a count of 0 and no point lines.
  EXPECT_EQ(RecordText(bus), Format("P %c %2d %d\n", 'B', 1, 0));

  DrawConnectionStruct dot;
  dot.layer = 0;
  dot.x = 100;
  dot.y = -5;
  EXPECT_EQ(RecordText(dot), Format("C %2d %-4d %-4d\n", 0, 100, -5));

  DrawTextStruct small;
  small.layer = 10;
  small.x = 5;
  small.y = -7;
  small.orientation = 1;
  small.text = "hello world";
  // At the default size 1 the text record has four numbers; the size field appears only when it
  // differs, as the size 3 case shows with a fifth number.
  EXPECT_EQ(RecordText(small), Format("T %2d %-4d %-4d %-4d\n%s\n", 10, 5, -7, 1, "hello world"));
  small.size = 3;
  EXPECT_EQ(RecordText(small), Format("T %2d %-4d %-4d %-4d %-4d\n%s\n", 10, 5, -7, 1, 3, "hello world"));

  DrawLibItemStruct item;
  item.chip_name = "7400";
  item.part_name = "U 1";
  item.chip_name_orient = 0;
  item.part_name_orient = 1;
  item.chip_name_x = 10;
  item.chip_name_y = 20;
  item.part_name_x = 30;
  item.part_name_y = 40;
  item.unit = 2;
  item.x = 100;
  item.y = 200;
  item.bbox_x1 = 90;
  item.bbox_x2 = 110;
  item.bbox_y1 = 190;
  item.bbox_y2 = 230;
  item.transform[0][0] = 0;
  item.transform[0][1] = -1;
  item.transform[1][0] = 1;
  item.transform[1][1] = 0;
  // Line one holds the encoded chip and part names padded to 10, the orientations as letters (0
  // gives H, 1 gives V) and the two name positions. Line two holds unit, x, y and the box in x1,
  // y1, x2, y2 order, although the fields are set in x1, x2, y1, y2 order. Line three holds the
  // transform row by row.
  EXPECT_EQ(RecordText(item),
            Format("L %-10s %-10s %c %c %-3d %-3d %-3d %-3d\n", "7400", "U~1", 'H', 'V', 10, 20, 30, 40) +
                Format("\t%-4d %-4d %-4d %-4d %-4d %-4d %-4d\n", 2, 100, 200, 90, 190, 110, 230) +
                Format("\t%-4d %-4d %-4d %-4d\n", 0, -1, 1, 0));
}

TEST(DrawingWriter, AbsentAndHiddenNames) {
  DrawLibItemStruct item;
  item.chip_name = "74LS00";
  item.chip_name_orient = -1;  // hidden by the user
  item.part_name_orient = -1;  // absent name
  // With orientation -1 the chip's orientation field is written as the word Hidden. The part,
  // whose name is empty, is written as _NONAME_ with a plain H. The four position fields are the
  // item's zero defaults.
  std::string text = RecordText(item);
  // The hidden name's field begins with H, as readers that know only V and H
  // require; this reader keeps the name hidden.
  EXPECT_EQ(text.substr(0, text.find('\n')), Format("L %-10s %-10s %s %c %-3d %-3d %-3d %-3d", "74LS00",
                                                    "_NONAME_", "Hidden", 'H', 0, 0, 0, 0));

  ReadOutcome read;
  // On reading back, the empty part name alone yields orientation -1 even though its field says H,
  // and Hidden restores -1 for the chip name.
  ReadText(kHead + text, &read);
  ASSERT_EQ(read.objects.size(), 1u);
  auto* back = static_cast<const DrawLibItemStruct*>(read.objects[0]);
  EXPECT_EQ(back->chip_name, "74LS00");
  EXPECT_EQ(back->chip_name_orient, -1);
  EXPECT_EQ(back->part_name, "");
  EXPECT_EQ(back->part_name_orient, -1);

  // A hidden part name keeps its text and stays hidden; an H or V field of
  // any length is read by its first letter as before.
  ReadOutcome hidden;
  // Here Hx is read as H (orientation 0). Hidden gives -1 for a part name that has text, and that
  // text is kept.
  ReadText(kHead + "L 7400 U1 Hx Hidden 1 2 3 4\n\t1 0 0 0 0 0 0\n\t1 0 0 -1\n", &hidden);
  ASSERT_EQ(hidden.objects.size(), 1u);
  back = static_cast<const DrawLibItemStruct*>(hidden.objects[0]);
  EXPECT_EQ(back->chip_name_orient, 0);
  EXPECT_EQ(back->part_name, "U1");
  EXPECT_EQ(back->part_name_orient, -1);
}

// Blanks, tabs and control bytes become ~, and an empty name becomes _NONAME_. Decoding turns
// every ~ back into a blank, so names holding ~ or control bytes do not come back unchanged.
TEST(DrawingWriter, NameEncodingTable) {
  struct Case {
    std::string name, encoded, decoded;
  } cases[] = {
      {"U 1", "U~1", "U 1"},
      {"", "_NONAME_", ""},
      {"A\tB\x01", "A~B~", "A B "},
      {"caf\xe9", "caf\xe9", "caf\xe9"},  // codes above 127 are kept
      {"~x", "~x", " x"},                 // a "~" of the name reads back as a blank
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeLibItemName(c.name), c.encoded) << c.name;
    EXPECT_EQ(DecodeLibItemName(c.encoded), c.decoded) << c.name;
  }
}

// The text holds a line end followed by what looks like a polyline head. Reading the written
// record must give one text object holding only the part before the line end, so the rest never
// reaches the reader as a record.
TEST(DrawingWriter, TextWithLineEndKeepsTheFileIntact) {
  DrawTextStruct text;
  text.text = "first\nP L 0 1";
  ReadOutcome read;
  ReadText(kHead + RecordText(text), &read);
  ASSERT_EQ(read.objects.size(), 1u);
  EXPECT_EQ(static_cast<const DrawTextStruct*>(read.objects[0])->text, "first");
}

// A drawing with every record kind, in the writer's own format.
std::string EveryKindDrawing() {
  // Five records: a connection, a three-point bus on layer 1, a text at the default size, a size-2
  // text with an empty text line, and a lib item whose V and H read back as orientations 1 and 0.
  return "Zandel ZANDEL PROGRAM Version 2.4\n"
         "LIBS:ttl,cmos\n" +
         [] {
           std::string s;
           // This is the default table's section in the writer's own format, so rewriting the read
           // drawing can reproduce these bytes.
           AppendLayerSection(s, CreateLayerTable());
           return s;
         }() +
         Format("C %2d %-4d %-4d\n", 0, 500, 600) + Format("P %c %2d %d\n", 'B', 1, 3) +
         Format("\t%-4d %-4d\n", 0, 0) + Format("\t%-4d %-4d\n", 100, 0) + Format("\t%-4d %-4d\n", 100, 100) +
         Format("T %2d %-4d %-4d %-4d\n%s\n", 10, 1, 2, 0, "a (note)") +
         Format("T %2d %-4d %-4d %-4d %-4d\n%s\n", 13, 1, 2, 1, 2, "") +
         Format("L %-10s %-10s %c %c %-3d %-3d %-3d %-3d\n", "7400", "U~1", 'V', 'H', 1, 2, 3, 4) +
         Format("\t%-4d %-4d %-4d %-4d %-4d %-4d %-4d\n", 1, 1000, 800, 900, 700, 1100, 900) +
         Format("\t%-4d %-4d %-4d %-4d\n", 1, 0, 0, 1);
}

TEST(DrawingFile, RoundTripOfEveryRecordKindKeepsFileOrder) {
  std::string original = EveryKindDrawing();
  ReadOutcome read;
  ReadText(original, &read);
  ASSERT_EQ(read.result.status, DrawingReadStatus::kOk);
  EXPECT_EQ(read.libraries, "ttl,cmos");
  // The hook runs exactly once, with the list after "LIBS:" as written.
  EXPECT_EQ(read.hook_calls, 1);
  ASSERT_EQ(read.objects.size(), 5u);
  EXPECT_EQ(read.objects[0]->kind, kKindConnection);
  EXPECT_EQ(read.objects[1]->kind, kKindPolyline);
  EXPECT_EQ(read.objects[2]->kind, kKindText);
  EXPECT_EQ(read.objects[4]->kind, kKindLibItem);

  auto* bus = static_cast<const DrawPolylineStruct*>(read.objects[1]);
  EXPECT_EQ(bus->width, 3);
  EXPECT_EQ(bus->layer, 1);
  EXPECT_EQ(bus->points, (std::vector<DrawPoint>{{0, 0}, {100, 0}, {100, 100}}));
  auto* text = static_cast<const DrawTextStruct*>(read.objects[2]);
  EXPECT_EQ(text->size, 1);
  EXPECT_EQ(text->text, "a (note)");
  auto* empty_text = static_cast<const DrawTextStruct*>(read.objects[3]);
  EXPECT_EQ(empty_text->size, 2);
  EXPECT_EQ(empty_text->text, "");
  auto* item = static_cast<const DrawLibItemStruct*>(read.objects[4]);
  EXPECT_EQ(item->part_name, "U 1");
  EXPECT_EQ(item->chip_name_orient, 1);
  EXPECT_EQ(item->part_name_orient, 0);
  // The second item line lists the box as x1, y1, x2, y2: 900, 700, 1100, 900.
  EXPECT_EQ(item->bbox_x1, 900);
  EXPECT_EQ(item->bbox_y1, 700);
  EXPECT_EQ(item->bbox_x2, 1100);
  EXPECT_EQ(item->bbox_y2, 900);

  // Writing back with the same library list must give the original byte for byte. That needs list
  // order to equal file order and every field, the empty text line included, to be kept.
  EXPECT_EQ(WriteText(read.head, read.layers, {"ttl", "cmos"}), original);
}

TEST(DrawingFile, WriterLibraryLineTakesTheCallersList) {
  // The LIBS line joins the caller's names with commas; an empty list leaves nothing after the
  // colon.
  std::string text = WriteText(nullptr, CreateLayerTable(), {"a", "b", "c"});
  EXPECT_EQ(text.substr(0, text.find("ZANLAYER")), "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:a,b,c\n");
  text = WriteText(nullptr, CreateLayerTable(), {});
  EXPECT_EQ(text.substr(0, text.find("ZANLAYER")), "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n");
}

TEST(DrawingFile, WriteFailureIsReported) {
  // On Linux every write to /dev/full fails for lack of space. The result is checked before this
  // test's fclose, so the false must come from WriteDrawing itself and not from closing.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(WriteDrawing(full, nullptr, CreateLayerTable(), {}));
  std::fclose(full);
}

// One bad record placed after kHead, with the kind and line the reader must report and the number
// of objects already linked.
struct ErrorCase {
  const char* name;
  std::string records;  // after the four head lines (lines 1..4)
  DrawKind kind;
  int line;
  size_t kept;  // objects read before the bad record
};

TEST(DrawingReader, RecordErrorsNameTheKindAndLine) {
  const ErrorCase cases[] = {
      {"polyline count beyond its points", "C 0 1 1\nP L 0 3\n1 2\n3 4\n", kKindPolyline, 9, 1},
      {"polyline point line is another record", "P L 0 3\n1 2\n3 4\nC 0 1 1\n", kKindPolyline, 8, 0},
      {"polyline negative count", "C 0 1 1\nP L 0 -2\n1 2\n", kKindPolyline, 6, 1},
      {"polyline absurd count", "P L 0 2147483647\n1 2\n", kKindPolyline, 5, 0},
      {"polyline count beyond 16 bits", "P B 0 40000\n", kKindPolyline, 5, 0},
      {"polyline width letter", "P X 0 1\n1 2\n", kKindPolyline, 5, 0},
      {"polyline too few fields", "P L 0\n", kKindPolyline, 5, 0},
      {"polyline point with one number", "P L 0 2\n1 2\n3\n", kKindPolyline, 7, 0},
      {"connection fields", "C 0 1\n", kKindConnection, 5, 0},
      {"connection not a number", "C 0 x 1\n", kKindConnection, 5, 0},
      {"text fields", "T 1 2 3\nhello\n", kKindText, 5, 0},
      {"text line missing", "C 0 1 1\nT 1 2 3 0", kKindText, 7, 1},
      {"lib item orientation letter", "L a b X H 1 2 3 4\n1 2 3 4 5 6 7\n1 0 0 1\n", kKindLibItem, 5, 0},
      {"lib item line 1 numbers", "L a b V H 1 2 3\n1 2 3 4 5 6 7\n1 0 0 1\n", kKindLibItem, 5, 0},
      {"lib item line 2", "L a b V H 1 2 3 4\n1 2 3 4 5 6\n1 0 0 1\n", kKindLibItem, 6, 0},
      {"lib item line 3", "L a b V H 1 2 3 4\n1 2 3 4 5 6 7\n1 0 0\n", kKindLibItem, 7, 0},
      {"lib item ends early", "L a b V H 1 2 3 4\n1 2 3 4 5 6 7\n", kKindLibItem, 7, 0},
  };
  for (const ErrorCase& c : cases) {
    ReadOutcome read;
    ReadText(kHead + c.records, &read);
    EXPECT_EQ(read.result.status, DrawingReadStatus::kRecordError) << c.name;
    EXPECT_EQ(read.result.record_kind, c.kind) << c.name;
    EXPECT_EQ(read.result.line, c.line) << c.name;
    // Objects read before the bad record stay linked in the list the caller receives.
    EXPECT_EQ(read.objects.size(), c.kept) << c.name;
  }
}

TEST(DrawingReader, RecordErrorMessages) {
  EXPECT_EQ(RecordErrorMessage(kKindPolyline, 9), "Zandel file polyline struct error at line 9, aborted");
  EXPECT_EQ(RecordErrorMessage(kKindConnection, 1), "Zandel file connection struct error at line 1, aborted");
  EXPECT_EQ(RecordErrorMessage(kKindText, 22), "Zandel file text struct error at line 22, aborted");
  EXPECT_EQ(RecordErrorMessage(kKindLibItem, 3), "Zandel file lib item struct error at line 3, aborted");
  DrawingReadResult not_zandel;
  not_zandel.status = DrawingReadStatus::kNotZandel;
  EXPECT_EQ(OutputReadMessage(not_zandel), "Given file is NOT Zandel file");
  // Only the editor's form names the file, in double quotes.
  EXPECT_EQ(EditorReadMessage(not_zandel, "a.zdl"), "\"a.zdl\" is NOT Zandel file");
  DrawingReadResult cannot_open;
  cannot_open.status = DrawingReadStatus::kCannotOpen;
  EXPECT_EQ(EditorReadMessage(cannot_open, "a.zdl"), "Failed to open \"a.zdl\"");
}

TEST(DrawingReader, ObjectsAfterARecordErrorAreNotRead) {
  ReadOutcome read;
  ReadText(kHead + "C 0 1 1\nC 0 x\nC 0 2 2\n", &read);
  EXPECT_EQ(read.result.line, 6);
  ASSERT_EQ(read.objects.size(), 1u);
  EXPECT_EQ(static_cast<const DrawConnectionStruct*>(read.objects[0])->x, 1);
}

TEST(DrawingReader, OtherLinesAreSkipped) {
  ReadOutcome read;
  // Passed over without error: an empty line, a comment, a lower-case c, a connection indented by
  // two blanks, and XYZ, whose X is no record letter. Only the last connection is read.
  ReadText(kHead + "\n# a comment\nc 0 1 1\n  C 0 1 1\nXYZ\nC 0 7 8\n", &read);
  EXPECT_EQ(read.result.status, DrawingReadStatus::kOk);
  ASSERT_EQ(read.objects.size(), 1u);
  EXPECT_EQ(static_cast<const DrawConnectionStruct*>(read.objects[0])->x, 7);
}

TEST(DrawingReader, FieldsAsScanfReadsThem) {
  ReadOutcome read;
  // Any white space between fields; text after the last field is ignored;
  // the kind letter may touch the first field; layers keep their low 8 bits.
  ReadText(kHead + "C\t 3   -10\t+20 trailing\nPL 300 2\n 1 2 x\n\t3\t4\nC 0 70000 1\n", &read);
  ASSERT_EQ(read.result.status, DrawingReadStatus::kOk);
  ASSERT_EQ(read.objects.size(), 3u);
  auto* dot = static_cast<const DrawConnectionStruct*>(read.objects[0]);
  EXPECT_EQ(dot->layer, 3);
  EXPECT_EQ(dot->x, -10);
  EXPECT_EQ(dot->y, 20);
  auto* line = static_cast<const DrawPolylineStruct*>(read.objects[1]);
  EXPECT_EQ(line->layer, 300 & 0xff);
  EXPECT_EQ(line->points, (std::vector<DrawPoint>{{1, 2}, {3, 4}}));
  EXPECT_EQ(static_cast<const DrawConnectionStruct*>(read.objects[2])->x, static_cast<int16_t>(70000));
}

TEST(DrawingReader, PolylinesWithFewerThanTwoPointsAreKept) {
  ReadOutcome read;
  // A head with count 0 takes no point line, so the next line is read as the next head; count 1
  // takes one. Both polylines are kept and the connection after them is read.
  ReadText(kHead + "P L 0 0\nP L 0 1\n5 6\nC 0 1 1\n", &read);
  ASSERT_EQ(read.result.status, DrawingReadStatus::kOk);
  ASSERT_EQ(read.objects.size(), 3u);
  EXPECT_EQ(static_cast<const DrawPolylineStruct*>(read.objects[0])->Count(), 0);
  EXPECT_EQ(static_cast<const DrawPolylineStruct*>(read.objects[1])->Count(), 1);
}

TEST(DrawingReader, LongLinesAreReadWhole) {
  std::string long_text(1000, 'x');
  // A "C" at column 254 would have become a record of its own in a
  // reader of 253-character pieces.
  std::string tricky = std::string(253, 'y') + "C 0 1 1";
  ReadOutcome read;
  // Each text record takes the whole next line as its text. So the 260-character line of 253 y's
  // followed by C 0 1 1 is one text, not a connection.
  ReadText(kHead + "T 0 1 2 0\n" + long_text + "\nT 0 1 2 0\n" + tricky + "\n", &read);
  ASSERT_EQ(read.result.status, DrawingReadStatus::kOk);
  ASSERT_EQ(read.objects.size(), 2u);
  EXPECT_EQ(static_cast<const DrawTextStruct*>(read.objects[0])->text, long_text);
  EXPECT_EQ(static_cast<const DrawTextStruct*>(read.objects[1])->text, tricky);
}

TEST(DrawingReader, DosLineEndsAreAccepted) {
  // Every \n becomes \r\n, so each record line and each text line carries a trailing \r.
  std::string dos;
  for (char c : EveryKindDrawing()) {
    if (c == '\n') dos += '\r';
    dos += c;
  }
  ReadOutcome unix_read, dos_read;
  ReadText(EveryKindDrawing(), &unix_read);
  ReadText(dos, &dos_read);
  ASSERT_EQ(dos_read.result.status, DrawingReadStatus::kOk);
  EXPECT_EQ(dos_read.libraries, "ttl,cmos");
  // Comparing the rewritten output, rather than the objects, shows the \r never reaches any field,
  // name or text.
  EXPECT_EQ(WriteText(dos_read.head, dos_read.layers, {"ttl", "cmos"}),
            WriteText(unix_read.head, unix_read.layers, {"ttl", "cmos"}));
}

TEST(DrawingReader, NotAZandelFile) {
  // The cases are empty input, a lower-case header, only five letters, a header with no second
  // line, LIB: instead of LIBS:, and a blank line before LIBS:. The library hook must not run for
  // any of them.
  const std::string cases[] = {
      "",
      "zandel ZANDEL PROGRAM Version 2.4\nLIBS:\n",
      "Zande\nLIBS:\n",
      "Zandel\n",
      "Zandel ZANDEL PROGRAM Version 2.4\nLIB:\n",
      "Zandel ZANDEL PROGRAM Version 2.4\n\nLIBS:\n",
  };
  for (const std::string& text : cases) {
    ReadOutcome read;
    ReadText(text, &read);
    EXPECT_EQ(read.result.status, DrawingReadStatus::kNotZandel) << text;
    EXPECT_EQ(read.hook_calls, 0) << text;
  }
  // Only the first six characters of the header count here.
  ReadOutcome read;
  ReadText("Zandel whatever\nLIBS:x\n", &read);
  EXPECT_EQ(read.result.status, DrawingReadStatus::kOk);
  EXPECT_EQ(read.libraries, "x");
}

TEST(DrawingReader, LayerSectionIsReadIntoTheTable) {
  ReadOutcome read;
  // The head ZANLAYER 13  5 gives last layer 13 and active layer 5, and 14 layer lines follow, for
  // layers 0 through 13.
  ReadText("Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\nZANLAYER 13  5\n" + [] {
    std::string lines;
    // Each line holds a name, the layer number, a constant 2 and i. LayerGetColour(7) returning 7
    // ties the colour to that last field.
    for (int i = 0; i <= 13; ++i) lines += Format("%8s %4d %2d %2d\n", ("L" + std::to_string(i)).c_str(), i, 2, i);
    return lines;
  }() + "ZANLAYER END\nC 0 1 1\n", &read);
  EXPECT_EQ(read.layers.last_layer, 13);
  EXPECT_EQ(read.layers.active_layer, 5);
  EXPECT_STREQ(LayerGetName(read.layers, 13), "L13");
  EXPECT_EQ(LayerGetColour(read.layers, 7), 7);
  // The connection after ZANLAYER END is read as a normal record.
  EXPECT_EQ(read.objects.size(), 1u);
}

TEST(DrawingHeader, VersionDecidesConversion) {
  // The older flag depends on the header's length as well as its numbers. The 34-character headers
  // count as older even where the numbers parse as 2.10 or 1.9. At 33 characters, 1.9 and 3.0 are
  // current while 2.3 and 1.0 are older. A header with no version parses as 0.0 and counts as
  // older.
  struct Case {
    const char* header;
    int major, minor;
    bool older;
  } cases[] = {
      {"Zandel ZANDEL PROGRAM Version 2.4", 2, 4, false},
      {"Zandel ZANDEL PROGRAM Version 2.3", 2, 3, true},
      {"Zandel ZANDEL PROGRAM Version 1.0", 1, 0, true},
      {"Zandel ZANDEL PROGRAM Version 2.10", 2, 10, true},  // 34 characters
      {"Zandel ZANDEL PROGRAM Version 1.9", 1, 9, false},   // 33 characters, minor above 3
      {"Zandel ZANDEL PROGRAM Version  1.9", 1, 9, true},   // 34 characters
      {"Zandel ZANDEL PROGRAM Version 3.0", 3, 0, false},
      {"Zandel", 0, 0, true},
      {"Zandel something else entirely!!!", 0, 0, true},    // 33 characters, no version
  };
  for (const Case& c : cases) {
    DrawingVersion v = ParseDrawingVersion(c.header);
    EXPECT_EQ(v.major, c.major) << c.header;
    EXPECT_EQ(v.minor, c.minor) << c.header;
    EXPECT_EQ(v.older, c.older) << c.header;
  }
  // The six letters must open the line in this case; a leading blank fails.
  EXPECT_TRUE(IsDrawingHeader("Zandel"));
  EXPECT_FALSE(IsDrawingHeader("Zande"));
  EXPECT_FALSE(IsDrawingHeader(" Zandel"));
}

TEST(LineReaderTest, LinesEndsAndCounts) {
  // The explicit length 27 keeps the embedded NUL in the string. Expected: \r\n ends a line, a
  // lone \r inside a line is kept, an empty line is returned, the NUL cuts fi\0ve to fi, and the
  // unended last line is still returned, six lines in all.
  MemoryFile file(std::string("one\r\ntwo\n\nfour\rx\nfi\0ve\nlast", 27));
  LineReader lines(file.get());
  std::vector<std::string> got;
  std::string_view line;
  while (lines.Next(&line)) got.emplace_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "", "four\rx", "fi", "last"}));
  EXPECT_EQ(lines.line_number(), 6);
}

TEST(LineReaderTest, LinesLongerThanTheReadChunk) {
  // Lines far longer than one read chunk come back whole; the second has no line end and is one
  // byte longer.
  std::string big(200000, 'a');
  MemoryFile file(big + "\n" + big + "b");
  LineReader lines(file.get());
  std::string_view line;
  ASSERT_TRUE(lines.Next(&line));
  EXPECT_EQ(line.size(), big.size());
  ASSERT_TRUE(lines.Next(&line));
  EXPECT_EQ(line.size(), big.size() + 1);
  EXPECT_FALSE(lines.Next(&line));
}

// A NUL byte ends its line's text wherever it lies: in short lines, twice in
// one line, in a line read over several chunks and in the chunk after, and
// in a line handed out again after Unread.
TEST(LineReaderTest, NulBytesEndTheirLinesAcrossChunks) {
  // The explicit lengths 16, 6 and 2 keep the NULs. The lines are x, plain, z, big cut at its NUL
  // so that tail is dropped, big followed by b, and q.
  const std::string big(70000, 'a');
  const std::string text = std::string("x\0y\nplain\nz\0\0w\r\n", 16) + big + std::string("\0tail\n", 6) +
                           big + "b\n" + std::string("q\0", 2);
  MemoryFile file(text);
  LineReader lines(file.get());
  std::vector<std::string> got;
  std::string_view line;
  ASSERT_TRUE(lines.Next(&line));
  EXPECT_EQ(line, "x");
  lines.Unread();  // the same line again, still cut at its NUL
  while (lines.Next(&line)) {
    got.emplace_back(line);
    // Unread after the second and fourth lines must hand out the same cut text again; the fourth,
    // 70001 bytes long, is the long case.
    if (got.size() == 2 || got.size() == 4) {
      lines.Unread();
      ASSERT_TRUE(lines.Next(&line));
      EXPECT_EQ(std::string(line), got.back());
    }
  }
  EXPECT_EQ(got, (std::vector<std::string>{"x", "plain", "z", big, big + "b", "q"}));
  // Unread and the repeated Next leave the count at 6, so a line handed out again is not counted
  // twice.
  EXPECT_EQ(lines.line_number(), 6);
}

TEST(FieldScannerTest, IntegersAsPercentD) {
  // Int follows %d. Leading white space, including \v and \f, is skipped. A sign must touch its
  // digits, reading stops at the first non-digit and leading zeros are allowed. Values past the
  // int range clamp to 2147483647 or -2147483648 instead of failing. / and : are the characters on
  // either side of the digits in ASCII, so they test both ends of the digit range.
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"42", true, 42},         {"  -7x", true, -7},           {"+3", true, 3},
      {"- 3", false, 0},        {"", false, 0},                {"abc", false, 0},
      {"99999999999", true, 2147483647}, {"-99999999999", true, -2147483647 - 1},
      {"2147483647", true, 2147483647}, {"2147483648", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1}, {"-2147483649", true, -2147483647 - 1},
      {"\t\n\v\f\r 12", true, 12}, {"\x01" "5", false, 0}, {"/5", false, 0}, {":5", false, 0},
      {"00012", true, 12}, {"-0", true, 0}, {"7:", true, 7}, {"0099999999999999999999", true, 2147483647},
  };
  for (const Case& c : cases) {
    int v = 0;
    EXPECT_EQ(FieldScanner(c.text).Int(&v), c.ok) << c.text;
    // The value is checked only on success; after a failure v is not examined.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// Probe lines ("W NAME"): one word of printable characters each, kept once
// in file order wherever they stand; the records around them read as
// without them, and a reader that does not ask for probes skips them.
TEST(DrawingProbes, ReadWrittenAndSkipped) {
  // This is exactly the writer's text for a two-point wire on layer 0, so every case also checks
  // that probe lines leave the records around them undisturbed.
  const std::string wire = "P L  0 2\n\t0    0   \n\t100  0   \n";
  const struct {
    const char* what;
    std::string lines;
    std::vector<std::string> probes;
  } cases[] = {
      {"two", "W OUT\nW i(v1)\n", {"OUT", "i(v1)"}},
      {"blanks and a carriage return", "W   MID  \r\n", {"MID"}},
      {"twice", "W OUT\nW OUT\n", {"OUT"}},
      {"no name", "W\nW   \n", {}},
      {"two words", "W two words\n", {}},
      {"a control character", "W a\x01" "b\n", {}},
      {"too long", "W " + std::string(65, 'n') + "\n", {}},
      {"the longest", "W " + std::string(64, 'n') + "\n", {std::string(64, 'n')}},
      {"before a record", "W IN\n" + wire, {"IN"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The probe lines follow the wire. In the last case W IN comes before a second copy of the
    // wire, which gives two objects.
    const std::string text = kHead + wire + c.lines;
    MemoryFile file(text);
    LineReader lines(file.get());
    std::string_view header;
    // ReadDrawingBody starts after the header, so the test reads that line itself.
    ASSERT_TRUE(lines.Next(&header));
    DrawGenericStruct* objects = nullptr;
    LayerTableStruct layers = CreateLayerTable();
    std::vector<std::string> probes;
    // Passing a probe vector asks for probes; ReadText below passes none and must read the same
    // records.
    const DrawingReadResult result = ReadDrawingBody(lines, &objects, &layers, [](std::string_view) {}, &probes);
    EXPECT_EQ(result.status, DrawingReadStatus::kOk);
    EXPECT_EQ(probes, c.probes);
    size_t count = 0;
    for (const DrawGenericStruct* o = objects; o; o = o->next) ++count;
    EXPECT_EQ(count, text.find("W IN\n") != std::string::npos ? 2u : 1u);
    // Written after the records, one a line.
    std::string expected;
    for (const std::string& p : c.probes) expected += "W " + p + "\n";
    {
      TempDir dir;
      std::FILE* f = std::fopen("out.zdl", "w");
      ASSERT_NE(f, nullptr);
      // The probes go last, one W line each; with none, no W line is written at all.
      EXPECT_TRUE(WriteDrawing(f, objects, layers, {}, probes));
      std::fclose(f);
      const std::string written = ReadFile("out.zdl");
      ASSERT_GE(written.size(), expected.size());
      EXPECT_EQ(written.substr(written.size() - expected.size()), expected);
      EXPECT_EQ(written.find("\nW ") == std::string::npos, c.probes.empty());
    }
    FreeStructList(objects);
    // A reader that does not ask for the probes reads the same records.
    ReadOutcome plain;
    ReadText(text, &plain);
    EXPECT_EQ(plain.result.status, DrawingReadStatus::kOk);
    EXPECT_EQ(plain.objects.size(), count);
  }
  // A drawing keeps at most 64 probes.
  std::string many = kHead;
  // Of the 70 probes n0 to n69 only the first 64 are kept, so the last one is n63.
  for (int i = 0; i < 70; ++i) many += "W n" + std::to_string(i) + "\n";
  MemoryFile file(many);
  LineReader lines(file.get());
  std::string_view header;
  ASSERT_TRUE(lines.Next(&header));
  DrawGenericStruct* objects = nullptr;
  LayerTableStruct layers = CreateLayerTable();
  std::vector<std::string> probes;
  ReadDrawingBody(lines, &objects, &layers, [](std::string_view) {}, &probes);
  ASSERT_EQ(probes.size(), 64u);
  EXPECT_EQ(probes.back(), "n63");
  FreeStructList(objects);
}

}  // namespace
