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
