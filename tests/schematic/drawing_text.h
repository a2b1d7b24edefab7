// Drawings read from and written to text in memory, for the tests of the
// drawing file's lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "schematic/drawing_file.h"
#include "temp_dir.h"

// The lines before the objects: the header, an empty library line and a
// layer section.
inline const std::string kDrawingHead = "Zandel ZANDEL PROGRAM Version 2.4\nLIBS:\nZANLAYER 12  0\nZANLAYER END\n";

// A drawing read from text; owns its objects.
struct DrawingText {
  DrawingReadResult result;
  DrawGenericStruct* head = nullptr;
  LayerTableStruct layers = CreateLayerTable();
  DrawingText() = default;
  DrawingText(const DrawingText&) = delete;
  DrawingText& operator=(const DrawingText&) = delete;
  ~DrawingText() { FreeStructList(head); }
  std::vector<const DrawGenericStruct*> Objects() const {
    std::vector<const DrawGenericStruct*> list;
    for (const DrawGenericStruct* o = head; o; o = o->next) list.push_back(o);
    return list;
  }
  // The n-th lib item (from 0) in list order.
  DrawLibItemStruct& Item(size_t n = 0) {
    DrawGenericStruct* o = head;
    for (; o != nullptr; o = o->next)
      if (o->kind == kKindLibItem && n-- == 0) break;
    EXPECT_NE(o, nullptr);
    return *static_cast<DrawLibItemStruct*>(o);
  }
};

// Reads `text` as a drawing file into `out`.
inline void ReadText(const std::string& text, DrawingText* out) {
  MemoryFile file(text);
  out->result = ReadDrawing(file.get(), &out->head, &out->layers, {});
}

// The drawing file the writer makes of `objects`, with a fresh layer table
// and no libraries.
inline std::string WriteText(const DrawGenericStruct* objects) {
  char* buffer = nullptr;
  size_t length = 0;
  std::FILE* f = ::open_memstream(&buffer, &length);
  EXPECT_TRUE(WriteDrawing(f, objects, CreateLayerTable(), {}));
  std::fclose(f);
  std::string text(buffer, length);
  std::free(buffer);
  return text;
}
