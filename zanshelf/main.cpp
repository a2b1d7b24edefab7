// Zanshelf, the part library manager: one switch, one or two names.
#include <csignal>
#include <cstdio>
#include <string>

#include "schematic/standard_streams.h"
#include "zanshelf/commands.h"

namespace {

constexpr const char* kBanner = "Zanshelf, Library Manager,\tVersion 1.0";
constexpr const char* kUsage = "Zanshelf <Switch> <File1> <File2>\n";

// One command-line switch: its letter (either case), how many names follow
// it, and the action.
struct SwitchEntry {
  char letter;
  int name_count;
  ShelfStatus (*action)(const ShelfRequest&);
};

constexpr SwitchEntry kSwitches[] = {
    {'a', 2, AddPart},    {'c', 1, CreateLibrary}, {'d', 2, DeletePart}, {'e', 2, ExtractPart},
    {'l', 2, ListParts},  {'m', 2, MapParts},      {'s', 1, ShowParts},
};

// The switch named by `arg`: it begins with "-" or "/", and only its second
// character counts ("-add" is add).  Null for anything else.
const SwitchEntry* FindSwitch(const char* arg) {
  if (arg[0] != '-' && arg[0] != '/') return nullptr;
  char letter = arg[1];
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  for (const SwitchEntry& entry : kSwitches)
    if (entry.letter == letter) return &entry;
  return nullptr;
}

int Usage() {
  std::fputs(kUsage, stdout);
  return kShelfUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed standard output must not be taken over by the library or map
  // file opened later: the banner and progress would be written into it.
  EnsureStandardStreams();
  // A write beyond the file size limit then fails like any other write, and
  // the half-written temporary file is cleaned up instead of left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  // Standard output and standard error keep their order when both go to
  // one file or pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc < 2) {
    std::fputs("No Command Screen Code Yet\n", stdout);
    return Usage();
  }
  std::printf("%s\n", kBanner);
  const SwitchEntry* entry = FindSwitch(argv[1]);
  if (!entry || argc - 2 != entry->name_count) return Usage();
  ShelfRequest request;
  request.library = argv[2];
  if (entry->name_count == 2) request.name = argv[3];
  return RunShelfAction(entry->action, request);
}
