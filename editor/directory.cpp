/*
 * Lists the ordinary files of a directory that match a wildcard, reads and changes the current
 * directory, and sounds the error beep. ChangeDirectory reads the directory before and after the
 * change with CurrentDirectory, so it can go back when the new one cannot be read.
 */
#include "editor/directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <memory>

#include "kelp/graphics.h"
#include "schematic/file_search.h"

std::vector<std::string> DirectoryList(const char* wildcard, const char* directory) {
  if (!wildcard) wildcard = "*.*";
  if (!directory || !*directory) directory = ".";
  std::vector<std::string> names;
  // The deleter closes the directory on every return from the loop below.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory), closedir);
  if (!dir) return names;
  const std::string prefix = std::string(directory) + "/";
  while (const dirent* e = readdir(dir.get())) {
    // A name beginning with '.' is skipped before the wildcard test, so ".", ".." and hidden files
    // never count.
    if (e->d_name[0] == '.' || !WildcardMatchCaseless(wildcard, e->d_name)) continue;
    struct stat st;
    // d_name holds the name alone, so it is joined to the directory for stat; stat follows links,
    // so a link to an ordinary file is kept and a link to a directory is not.
    if (::stat((prefix + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(e->d_name);
  }
  return names;
}

std::string CurrentDirectory() {
  // With a null buffer and size 0, getcwd allocates the name itself, which std::free releases.
  std::unique_ptr<char, void (*)(void*)> cwd(getcwd(nullptr, 0), std::free);
  return cwd ? std::string(cwd.get()) : std::string();
}

int ChangeDirectory(std::string* path) {
  // There are no drives: a leading letter and colon names one that does not exist.
  if (path->size() >= 2 && std::isalpha(static_cast<unsigned char>((*path)[0])) && (*path)[1] == ':')
    return kChangeDirectoryNoDrive;
  const std::string before = CurrentDirectory();
  // An empty path skips chdir, so the call just reports the current directory.
  if (!path->empty() && chdir(path->c_str()) != 0) return kChangeDirectoryFailed;
  const std::string now = CurrentDirectory();
  if (now.empty()) {
    // The old directory is entered again so that nothing has changed when the result is not done.
    if (!before.empty() && chdir(before.c_str()) != 0) {
      // The old directory has gone too; stay where we are.
    }
    return kChangeDirectoryUnreadable;
  }
  *path = now;
  return kChangeDirectoryDone;
}

void ErrorBeep() {
  Beep(1400, 100);
  Beep(400, 100);
}
