#include "schematic/same_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace {

// Where `name` leads: every link and "." or ".." of the part that exists
// resolved, the rest taken as written.  Empty when it cannot be told.
std::filesystem::path ResolvedPlace(const std::string& name) {
  std::error_code error;
  std::filesystem::path place = std::filesystem::weakly_canonical(std::filesystem::absolute(name, error), error);
  if (error) return {};
  return place;
}

}  // namespace

bool NamesSameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat first, second;
  const bool first_exists = ::stat(a.c_str(), &first) == 0, second_exists = ::stat(b.c_str(), &second) == 0;
  if (first_exists && second_exists) return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  if (first_exists != second_exists) return false;
  const std::filesystem::path first_place = ResolvedPlace(a), second_place = ResolvedPlace(b);
  return !first_place.empty() && first_place == second_place;
}
