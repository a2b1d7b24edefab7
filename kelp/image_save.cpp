// The save-back stack and its memory and disk methods.
#include "kelp/image_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "kelp/graphics.h"
#include "kelp/hotkeys.h"
#include "kelp/memory.h"
#include "platform/bgi.h"
#include "platform/ending_signals.h"

namespace {

struct SaveBackState {
  int method = SaveBackMemory;
  std::string path;
  bool allowAsync = true;  // "AllowAsyncEvents" is on unless configured off
  SavedImageStruct* stack[kImageStackSize] = {};
  int depth = 0;
  // Images that a suspend put back while their pop-ups stayed open (a shell
  // run by a hot key inside a pop-up): each pop-up's own restore after the
  // resume finds nothing to put back, the screen having been redrawn.
  int putBackBySuspend = 0;
  bool hotKeysConnected = false;
};

SaveBackState saveBack;

// The image files on disk, one slot per stack depth, so that they are
// removed when the program is ended by a signal or leaves through exit()
// without closing its pop-ups.
FilesRemovedAtEnd<kImageStackSize> imageFiles;
bool imageFileCleanupInstalled = false;

void ImageFileRegister(int depth, const std::string& name) { imageFiles.Keep(name, depth); }

void ImageFileForget(int depth) { imageFiles.Forget(depth); }

void RemoveImageFiles() { imageFiles.RemoveAll(); }

// Done when the first image goes to disk: the files go when the program
// leaves through exit or is ended by SIGTERM, SIGHUP or SIGINT.
void InstallImageFileCleanup() {
  if (imageFileCleanupInstalled) return;
  imageFileCleanupInstalled = true;
  std::atexit(RemoveImageFiles);
  AddEndingSignalCleanup(RemoveImageFiles);
}

// Saving and restoring work in absolute screen pixels whatever viewport the
// caller has set, and the image goes back exactly where it was taken.
class WholeScreen {
 public:
  WholeScreen() {
    bgi::getviewsettings(&saved_);
    bgi::setviewport(0, 0, ScreenMaxX, ScreenMaxY, 0);
  }
  ~WholeScreen() { bgi::setviewport(saved_.left, saved_.top, saved_.right, saved_.bottom, saved_.clip); }

 private:
  bgi::viewporttype saved_{};
};

// Pop-ups open: a suspend put their images back, but they stay open.
int SavedImageCount() { return saveBack.depth + saveBack.putBackBySuspend; }
bool AsyncAllowed() { return saveBack.allowAsync; }

// Hot keys and menu-bar clicks look at the stack, and the toolkit's suspend
// empties it; until the first save it is empty, which is what both assume
// while unconnected.
// What the toolkit's suspend runs: every image back on the screen, and the
// pop-ups that are still open remembered.
void RestoreAllForSuspend() {
  saveBack.putBackBySuspend += saveBack.depth;
  ImageRestoreAll();
}

void ConnectHotKeys() {
  if (saveBack.hotKeysConnected) return;
  HotKeySetImageState(SavedImageCount, AsyncAllowed);
  KelpSetImageRestoreAll(RestoreAllForSuspend);
  saveBack.hotKeysConnected = true;
}

void RefuseWhileSaved() {
  if (saveBack.depth > 0) KelpFatal("Can not change image save method while image saved.");
}

SavedImageStruct* NewNode(int x1, int y1, int x2, int y2) {
  auto* node = new SavedImageStruct;
  node->X1 = static_cast<int16_t>(x1);
  node->Y1 = static_cast<int16_t>(y1);
  node->X2 = static_cast<int16_t>(x2);
  node->Y2 = static_cast<int16_t>(y2);
  return node;
}

SavedImageStruct* MemoryNode(int x1, int y1, int x2, int y2) {
  SavedImageStruct* node = NewNode(x1, y1, x2, y2);
  node->Data = KelpMalloc(bgi::imagesize_bytes(x1, y1, x2, y2));
  bgi::getimage(x1, y1, x2, y2, node->Data);
  return node;
}

// One block when BGI can size it in 16 bits, else strips of at most 32767
// bytes of rows.  The choice follows imagesize itself, so a buffer is never
// smaller than the image taken into it.
SavedImageStruct* SaveToMemory(int x1, int y1, int x2, int y2) {
  if (bgi::imagesize(x1, y1, x2, y2) != 0xFFFF) return MemoryNode(x1, y1, x2, y2);
  const int row = static_cast<int>(bgi::imagesize(x1, 0, x2, 0));
  const int strip = std::max(1, kImageStripBytes / row);
  SavedImageStruct* first = nullptr;
  SavedImageStruct** link = &first;
  for (int y = y1; y < y2;) {
    const int end = std::min(y + strip, y2);
    *link = MemoryNode(x1, y, x2, end);
    link = &(*link)->NextPart;
    y = end;
  }
  return first;
}

SavedImageStruct* SaveToEms(int x1, int y1, int x2, int y2) {
  const int row = static_cast<int>(bgi::imagesize(x1, 0, x2, 0));
  const int rowsPerPage = std::max(1, kEmsPageBudget / row);
  const int handle = EmsAllocate((y2 - y1 + 1) / rowsPerPage + 1);
  if (handle == 0) KelpFatal("Fail to EMS allocate.");
  // EmsAllocate has no pages to give on this platform, so no image is ever
  // stored in expanded memory.
  EmsRelease(handle);
  KelpFatal("Fail to EMS Map.");
}

// The file as named from the current directory now: a command that changes
// directory while a pop-up is open must not lose the way back to its image.
std::string NameFromHere(const std::string& name) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(name, error);
  return error ? name : absolute.string();
}

// Each image file is new and private: a name of its own (the depth's name
// and six random characters), made by an exclusive create that follows no
// link, readable by this user only, and kept open until its restore, so
// that neither another program (a second editor in the same directory) nor
// a link planted under its name can touch it.
SavedImageStruct* SaveToDisk(int x1, int y1, int x2, int y2) {
  SavedImageStruct* node = NewNode(x1, y1, x2, y2);
  node->RowBytes = static_cast<int16_t>(bgi::imagesize(x1, 0, x2, 0));
  node->RowCount = static_cast<int16_t>(y2 - y1 + 1);
  std::string name = NameFromHere(ImageFileName(saveBack.depth) + kImageFileUnique);
  InstallImageFileCleanup();
  int fd = -1;
  {
    // No ending signal between the making and the recording.
    EndingSignalsHeld held;
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ImageFileRegister(saveBack.depth, name);
  }
  if (fd < 0) KelpFatal("Fail to open image disk file.");
  node->FileName = name;
  node->FileHandle = fd;
  std::vector<unsigned char> buffer(node->RowBytes);
  for (int y = y1; y <= y2; ++y) {
    bgi::getimage(x1, y, x2, y, buffer.data());
    if (::write(fd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size())) {
      ::close(fd);
      ::unlink(node->FileName.c_str());
      ImageFileForget(saveBack.depth);
      KelpFatal("Fail to write image disk file.");
    }
  }
  return node;
}

void RestoreFromMemory(SavedImageStruct* node) {
  while (node) {
    SavedImageStruct* next = node->NextPart;
    if (node->Data) {
      bgi::putimage(node->X1, node->Y1, node->Data, bgi::COPY_PUT);
      KelpFree(node->Data);
    }
    delete node;
    node = next;
  }
}

// `depth` is the stack depth the image was saved at.  The rows are read
// back through the handle kept since the save.
void RestoreFromDisk(SavedImageStruct* node, int depth) {
  const int fd = node->FileHandle;
  std::vector<unsigned char> buffer(node->RowBytes);
  off_t offset = 0;
  for (int y = node->Y1; y <= node->Y2; ++y) {
    if (::pread(fd, buffer.data(), buffer.size(), offset) != static_cast<ssize_t>(buffer.size())) {
      ::close(fd);
      ::unlink(node->FileName.c_str());
      ImageFileForget(depth);
      KelpFatal("Fail to read image disk file.");
    }
    offset += static_cast<off_t>(buffer.size());
    bgi::putimage(node->X1, y, buffer.data(), bgi::COPY_PUT);
  }
  ::close(fd);
  ::unlink(node->FileName.c_str());
  ImageFileForget(depth);
  delete node;
}

}  // namespace

void SaveBackSetMethod(int method) {
  RefuseWhileSaved();
  saveBack.method = method;
  if (method == SaveBackEms && !EmsDetect()) KelpFatal("EMS driver not detected.");
  if (method == SaveBackXms) KelpFatal("XMS not implemented.");
}

void SaveBackSetPath(const char* path) {
  RefuseWhileSaved();
  saveBack.path = path ? path : "";
}

void SaveBackSetAsync(bool allow) { saveBack.allowAsync = allow; }
int SaveBackGetMethod() { return saveBack.method; }
const std::string& SaveBackGetPath() { return saveBack.path; }
bool SaveBackGetAsync() { return saveBack.allowAsync; }

std::string ImageFileName(int depth) {
  std::string name = saveBack.path + kImageFileName;
  name.back() = static_cast<char>('A' + depth);
  return name;
}

void ImageSave(int x1, int y1, int x2, int y2) {
  ConnectHotKeys();
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, static_cast<int>(ScreenMaxX));
  y2 = std::min(y2, static_cast<int>(ScreenMaxY));
  if (saveBack.depth >= kImageStackSize) KelpFatal("Save image stack overflow.");
  WholeScreen screen;
  SavedImageStruct* node = nullptr;
  if (x1 > x2 || y1 > y2) {
    // Nothing of the rectangle lies on the screen: an empty entry keeps the
    // pushes and pops of the caller paired.
    node = new SavedImageStruct;
  } else if (saveBack.method == SaveBackDisk) {
    node = SaveToDisk(x1, y1, x2, y2);
  } else if (saveBack.method == SaveBackEms) {
    node = SaveToEms(x1, y1, x2, y2);
  } else {
    node = SaveToMemory(x1, y1, x2, y2);
  }
  saveBack.stack[saveBack.depth++] = node;
}

void ImageRestore() {
  if (saveBack.depth == 0 && saveBack.putBackBySuspend > 0) {
    --saveBack.putBackBySuspend;
    return;
  }
  if (saveBack.depth == 0) KelpFatal("Save image stack underflow.");
  SavedImageStruct* node = saveBack.stack[--saveBack.depth];
  saveBack.stack[saveBack.depth] = nullptr;
  WholeScreen screen;
  if (!node->FileName.empty()) {
    RestoreFromDisk(node, saveBack.depth);
  } else {
    RestoreFromMemory(node);
  }
}

void ImageRestoreAll() {
  while (saveBack.depth > 0) ImageRestore();
}

void ImageSaveReset() {
  ImageRestoreAll();
  saveBack.putBackBySuspend = 0;
}

int ImageDepth() { return saveBack.depth; }

const SavedImageStruct* ImageNewest() { return saveBack.depth > 0 ? saveBack.stack[saveBack.depth - 1] : nullptr; }

bool EmsDetect() { return false; }
int EmsAllocate(int) { return 0; }
void* EmsMap(int, int, int) { return nullptr; }
void EmsRelease(int) {}
