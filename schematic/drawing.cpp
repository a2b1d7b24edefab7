#include "schematic/drawing.h"

void FreeStruct(DrawGenericStruct* object) { delete object; }

void FreeStructList(DrawGenericStruct* head) {
  while (head != nullptr) {
    DrawGenericStruct* next = head->next;
    delete head;
    head = next;
  }
}

DrawGenericStruct* ReverseStructList(DrawGenericStruct* head) {
  DrawGenericStruct* reversed = nullptr;
  while (head != nullptr) {
    DrawGenericStruct* next = head->next;
    head->next = reversed;
    reversed = head;
    head = next;
  }
  return reversed;
}

int CountStructs(const DrawGenericStruct* head) {
  int n = 0;
  for (; head != nullptr; head = head->next) ++n;
  return n;
}

DrawingWindowStruct::DrawingWindowStruct() : layers(CreateLayerTable()) {}

DrawingWindowStruct::~DrawingWindowStruct() { FreeStructList(objects); }

bool ClearDrawing(DrawingWindowStruct& drawing, const std::function<bool(const std::string&)>& ask) {
  if (!ask("Clear old data?")) return false;
  FreeStructList(drawing.objects);
  drawing.objects = nullptr;
  return true;
}
