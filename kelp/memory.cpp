// A registry of live blocks, each followed by a guard word that must still
// be intact when the block is released.
#include "kelp/memory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "kelp/graphics.h"

namespace {

constexpr uint64_t kGuard = 0x4B454C50C0FFEE55ull;  // written after every block's last byte
constexpr size_t kDiagnosticSize = 128;

struct HeapRegistry {
  std::unordered_map<void*, size_t> live;  // block -> size asked for
  std::unordered_set<void*> freed;         // released and not handed out again
};

HeapRegistry& Registry() {
  static HeapRegistry registry;
  return registry;
}

[[noreturn]] void FreeFailed(const char* text, void* block) {
  char line[kDiagnosticSize];
  std::snprintf(line, sizeof line, "%s, Ptr = %p\n", text, block);
  KelpFatal(line);
}

}  // namespace

void* KelpMalloc(size_t size) {
  void* block = size > SIZE_MAX - sizeof kGuard ? nullptr : std::malloc(size + sizeof kGuard);
  if (!block) KelpFatal("Not enough memory, exit.");
  std::memcpy(static_cast<char*>(block) + size, &kGuard, sizeof kGuard);
  HeapRegistry& r = Registry();
  r.live[block] = size;
  r.freed.erase(block);
  return block;
}

void KelpFree(void* block) {
  HeapRegistry& r = Registry();
  const auto it = r.live.find(block);
  if (it == r.live.end()) FreeFailed(r.freed.count(block) ? kFreeTwice : kFreeBogus, block);
  uint64_t guard;
  std::memcpy(&guard, static_cast<char*>(block) + it->second, sizeof guard);
  if (guard != kGuard) FreeFailed(kHeapCorrupted, block);
  r.live.erase(it);
  r.freed.insert(block);
  std::free(block);
}
