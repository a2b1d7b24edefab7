#include "schematic/file_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>

namespace {

bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}


}  // namespace

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The names of one directory by their lower-case form, so that finding a
// name without regard to case costs the same however many files the
// directory holds (a drawing may name thousands of libraries kept in one).
// An index is rebuilt when its directory changed since it was read.
struct DirectoryIndex {
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec modified = {};
  off_t size = 0;
  std::time_t read_at = 0;
  std::unordered_map<std::string, std::vector<std::string>> names;  // in directory order
};

bool SameState(const DirectoryIndex& index, const struct stat& st) {
  return index.device == st.st_dev && index.inode == st.st_ino && index.size == st.st_size &&
         index.modified.tv_sec == st.st_mtim.tv_sec && index.modified.tv_nsec == st.st_mtim.tv_nsec;
}

// The index of `dir`, read again when it is not current; null when the
// directory cannot be read.  With `recheck`, an index read within a second
// or two of the directory's last change is read again too: a change made in
// the same clock tick leaves the time stamp as it was.
const DirectoryIndex* IndexOf(const std::string& dir, bool recheck) {
  static std::unordered_map<std::string, DirectoryIndex> indexes;
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  auto found = indexes.find(dir);
  if (found != indexes.end() && SameState(found->second, st) &&
      !(recheck && found->second.read_at <= st.st_mtim.tv_sec + 1))
    return &found->second;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return nullptr;
  DirectoryIndex index;
  index.device = st.st_dev;
  index.inode = st.st_ino;
  index.modified = st.st_mtim;
  index.size = st.st_size;
  index.read_at = std::time(nullptr);
  while (dirent* e = ::readdir(d)) index.names[Lower(e->d_name)].emplace_back(e->d_name);
  ::closedir(d);
  return &(indexes[dir] = std::move(index));
}

// The entry of `index` named `base` without regard to case that is a file.
std::optional<std::string> FindInIndex(const DirectoryIndex& index, const std::string& prefix,
                                       const std::string& base) {
  auto found = index.names.find(Lower(base));
  if (found == index.names.end()) return std::nullopt;
  for (const std::string& name : found->second) {
    if (IsFile(prefix + name)) return prefix + name;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ResolveFileCaseless(const std::string& path) {
  if (path.empty()) return std::nullopt;
  if (IsFile(path)) return path;
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  if (base.empty()) return std::nullopt;
  // The current directory is named by its path, so that a change of
  // directory does not find the index of the last one.
  std::string key = dir;
  if (dir == "." || dir.rfind("./", 0) == 0 || dir[0] != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd == nullptr) return std::nullopt;
    key = std::string(cwd) + "/" + dir;
    std::free(cwd);
  }
  const DirectoryIndex* index = IndexOf(key, false);
  if (index == nullptr) return std::nullopt;
  if (auto found = FindInIndex(*index, prefix, base)) return found;
  // Not there: perhaps made since, in the same tick of the clock.
  index = IndexOf(key, true);
  if (index == nullptr) return std::nullopt;
  return FindInIndex(*index, prefix, base);
}

std::vector<std::string> PathDirectories() {
  std::vector<std::string> dirs;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return dirs;
  std::string_view rest(path);
  while (true) {
    size_t colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    dirs.emplace_back(dir.empty() ? "." : dir);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return dirs;
}

std::optional<std::string> SearchCurrentDirAndPath(const std::string& name) {
  if (auto here = ResolveFileCaseless(name)) return here;
  if (name.find('/') != std::string::npos) return std::nullopt;
  for (const std::string& dir : PathDirectories()) {
    if (auto hit = ResolveFileCaseless(dir + "/" + name)) return hit;
  }
  return std::nullopt;
}

std::string ProgramDirectory() {
  std::string target(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", target.data(), target.size());
  if (n <= 0 || static_cast<size_t>(n) >= target.size()) return "";
  target.resize(static_cast<size_t>(n));
  return DirectoryOf(target);
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> SearchProgramFile(const std::string& name) {
  if (auto found = SearchCurrentDirAndPath(name)) return found;
  if (name.find('/') != std::string::npos) return std::nullopt;
  std::string dir = ProgramDirectory();
  if (dir.empty()) return std::nullopt;
  return ResolveFileCaseless(dir == "/" ? "/" + name : dir + "/" + name);
}

std::FILE* OpenRegularFile(const std::string& path, std::string* why) {
  // Opened without waiting, so that a FIFO with no writer cannot block the
  // open; the check is made on what was opened, not on the name.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = kNotRegularFile;
    ::close(fd);
    return nullptr;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "r");
  if (file == nullptr) {
    *why = std::strerror(errno);
    ::close(fd);
  }
  return file;
}

bool WildcardMatchCaseless(std::string_view pattern, std::string_view name) {
  // Iterative matcher with one backtrack point for the last '*'.
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' ||
         std::tolower(static_cast<unsigned char>(pattern[p])) ==
             std::tolower(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string CutExtension(const std::string& name) {
  // A dot in a directory name is not an extension.
  size_t dot = name.rfind('.');
  size_t slash = name.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
      name.size() - dot <= 4)
    return name.substr(0, dot);
  return name;
}
