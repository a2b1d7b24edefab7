// Whether two names given by a user lead to one file, so that a program
// never writes its product over the drawing it reads.
#pragma once

#include <string>

// True when `a` and `b` name one file: however each is spelled (relative
// or absolute, with "./" or "..", through a symbolic link or a hard link).
// Names that differ only in case are two files on a file system that tells
// case apart.  A name of no file yet is compared by where it would be made,
// its directories and links resolved, so a drawing not saved yet is still
// found under any of its spellings.
bool NamesSameFile(const std::string& a, const std::string& b);
