// Finding the files the programs look up by name: exact name first, then a
// name in the same directory that differs only in case (files written on
// systems that ignored case), in the current directory and along PATH.
#pragma once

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

// The directories of PATH in order (empty entries mean the current directory).
std::vector<std::string> PathDirectories();

// True when `name` matches the wildcard `pattern` ('*' and '?') without
// regard to case, as DOS listings matched ("*.ZDL", "*.lib").
bool WildcardMatchCaseless(std::string_view pattern, std::string_view name);

// Cuts a file name's extension: at the last '.', when the text from it on
// is at most 4 characters long.  "my.drawing.zdl" gives "my.drawing".
std::string CutExtension(const std::string& name);
