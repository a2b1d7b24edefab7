// Screen save-back: every pop-up saves the screen rectangle it will cover
// and puts it back when it closes.  The saved images form a stack of 20,
// kept in memory (in strips where one block would be too large) or in
// temporary disk files; expanded memory does not exist on this platform.
#pragma once

#include <cstdint>
#include <string>

// "SaveBackMethod".
enum SaveBackMethodCode : int {
  SaveBackMemory = 0,  // conventional memory (default)
  SaveBackEms = 1,     // expanded memory: needs an EMS driver
  SaveBackXms = 2,     // refused
  SaveBackDisk = 3,    // temporary files named after the stack depth, each of its own
};

// Images the stack holds.
constexpr int kImageStackSize = 20;
// The disk file name; its last character becomes 'A' + the stack depth.
constexpr const char* kImageFileName = "Kelp$Tmp.SM1";
// What follows that name in the file's own: six random characters, so that
// every file is new ("Kelp$Tmp.SMA-x3Qz9k").
constexpr const char* kImageFileUnique = "-XXXXXX";
// A memory strip holds at most this many bytes of rows.
constexpr int kImageStripBytes = 32767;
// EMS: bytes of rows stored in each 16384-byte page.
constexpr int kEmsPageBudget = 15000;

// One node of a saved image.  A memory image too large for one block is a
// chain of strips (consecutive strips share one row).
struct SavedImageStruct {
  SavedImageStruct* NextPart = nullptr;  // next strip of the same image (memory)
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // rectangle of this node (memory: the strip's top y in Y1)
  int16_t EmsHandle = 0;                 // EMS: handle of the allocated pages
  int16_t RowBytes = 0;                  // imagesize of one row of the rectangle
  int16_t RowCount = 0;                  // Y2 - Y1 + 1 (EMS and disk)
  int16_t RowsPerPage = 0;               // EMS: rows stored per page
  void* Data = nullptr;                  // memory: the getimage buffer; null when nothing lay on screen
  std::string FileName;                  // disk: the file holding the rows, named from the directory of the save
  int FileHandle = -1;                   // disk: that file, open since the save
};

// Configuration, before any image is saved.
void SaveBackSetMethod(int method);
void SaveBackSetPath(const char* path);
void SaveBackSetAsync(bool allow);
int SaveBackGetMethod();
const std::string& SaveBackGetPath();
bool SaveBackGetAsync();

// Saves the screen rectangle (absolute pixels, clipped to the screen).
void ImageSave(int x1, int y1, int x2, int y2);
// Puts the newest saved image back and releases it.
void ImageRestore();
// Restores every saved image, newest first (the toolkit's suspend).
void ImageRestoreAll();
// Restores every saved image and forgets the pop-ups that a suspend left
// open (their closing restores would find nothing to put back).
void ImageSaveReset();
// Images saved.
int ImageDepth();
// The newest saved image (its first node), or null.
const SavedImageStruct* ImageNewest();
// The start of the name of the disk file the image at `depth` (0 for the
// first) goes to: the path, then "Kelp$Tmp.SMA" for depth 0; the file's
// own name adds kImageFileUnique to it.
std::string ImageFileName(int depth);

// Expanded memory services: absent here, so detection fails and nothing can
// be allocated or mapped.
bool EmsDetect();
int EmsAllocate(int pages);
void* EmsMap(int handle, int logical, int physical);
void EmsRelease(int handle);
