// A drawing file a session saved, as the drawing reader reads it: its layer
// table and its objects in file order.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "schematic/drawing_file.h"

struct SavedDrawing {
  LayerTableStruct layers = CreateLayerTable();
  std::vector<const DrawGenericStruct*> objects;  // in file order
  DrawGenericStruct* head = nullptr;
  SavedDrawing() = default;
  ~SavedDrawing() { FreeStructList(head); }
  SavedDrawing(const SavedDrawing&) = delete;
  SavedDrawing& operator=(const SavedDrawing&) = delete;
};

// Reads `path` into `saved`; false when it cannot be opened or is not read
// whole.
inline bool ReadSaved(const std::string& path, SavedDrawing* saved) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return false;
  const DrawingReadResult result = ReadDrawing(file, &saved->head, &saved->layers, nullptr);
  std::fclose(file);
  for (const DrawGenericStruct* o = saved->head; o; o = o->next) saved->objects.push_back(o);
  return result.status == DrawingReadStatus::kOk;
}
