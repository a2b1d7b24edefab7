// Running part of a test as an ordinary user.  The tests may run as root,
// for whom file permissions decide nothing: the cases that are about them
// run as the user nobody, in a directory tree handed over to that user, so
// that the permission bits mean what they mean to any user.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// The user and group nobody.
inline constexpr uid_t kNobodyId = 65534;

// In a child process about to run what is tested: gives up root, if the
// tests run as root.  Ends the child with status 126 when that fails.
inline void BecomeUnprivileged() {
  if (::geteuid() != 0) return;
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyId) != 0 || ::setuid(kNobodyId) != 0) ::_exit(126);
}

// A copy of `program`, with the data files beside it (configuration,
// bindings, help, libraries), in the directory `dir` before it is handed
// over, when the tests run as root: the build may lie where nobody cannot
// reach it, such as a checkout in root's home.  Otherwise `program` itself.
inline std::string ProgramForUnprivileged(const std::string& program, const std::string& dir) {
  namespace fs = std::filesystem;
  if (::geteuid() != 0) return program;
  const fs::path bin = fs::path(dir) / "unprivileged-bin";
  fs::create_directories(bin);
  for (const auto& entry : fs::directory_iterator(fs::path(program).parent_path())) {
    const bool executable = (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
    if (entry.is_regular_file() && !executable)
      fs::copy_file(entry.path(), bin / entry.path().filename(), fs::copy_options::overwrite_existing);
  }
  const fs::path copy = bin / fs::path(program).filename();
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  return copy.string();
}

// Hands `dir` and everything in it to the user nobody, if the tests run as
// root (and are to run parts as nobody); otherwise it is the tests' own.
inline void ShareWithUnprivileged(const std::string& dir) {
  if (::geteuid() != 0) return;
  if (::lchown(dir.c_str(), kNobodyId, kNobodyId) != 0) return;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ignored))
    if (::lchown(entry.path().c_str(), kNobodyId, kNobodyId) != 0) return;
}
