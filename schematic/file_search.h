// Finding the files the programs look up by name: exact name first, then a
// name in the same directory that differs only in case (files written on
// systems that ignored case), in the current directory, along PATH and
// beside the running program; and opening them only when they are regular
// files.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The path of `path` as it exists on disk: `path` itself when it exists,
// else the entry of its directory whose name equals its last component
// without regard to case.  Nothing when neither exists.
std::optional<std::string> ResolveFileCaseless(const std::string& path);

// Looks for `name` in the current directory, then in each directory of the
// PATH environment variable, in order.  Returns the path found (relative
// names stay relative to the current directory).
std::optional<std::string> SearchCurrentDirAndPath(const std::string& name);

// Looks for a file that belongs to the program (its configuration,
// bindings or help file): in the current directory, along PATH, then in the
// directory that holds the running program, where the build and `make
// install` put the shipped files.  Returns the path found.
std::optional<std::string> SearchProgramFile(const std::string& name);

// The directory that holds the running program (from /proc/self/exe), or
// empty when it cannot be told.
std::string ProgramDirectory();

// The directory part of a path, without its last '/': "" for a name
// without one, "/" for a file in the root.
std::string DirectoryOf(const std::string& path);

// Why OpenRegularFile refused a file that opened.
inline constexpr const char* kNotRegularFile = "not a regular file";

// Opens `path` for reading when it is a regular file.  Anything else (a
// FIFO would block the program, a device would never end) is refused
// without waiting: null with `*why` set to the reason, kNotRegularFile or
// the system's error text.
std::FILE* OpenRegularFile(const std::string& path, std::string* why);

// The directories of PATH in order (empty entries mean the current directory).
std::vector<std::string> PathDirectories();

// True when `name` matches the wildcard `pattern` ('*' and '?') without
// regard to case, as DOS listings matched ("*.ZDL", "*.lib").
bool WildcardMatchCaseless(std::string_view pattern, std::string_view name);

// Cuts a file name's extension: at the last '.', when the text from it on
// is at most 4 characters long.  "my.drawing.zdl" gives "my.drawing".
std::string CutExtension(const std::string& name);
