// Reading S-expressions, the notation of KiCad's symbol libraries: lists in
// parentheses of bare words and quoted strings.  The reader streams the file
// and hands out one element of the outermost list at a time as a small tree,
// so that memory stays bounded by the largest element, not by the file.
//
// Every limit is checked: nesting depth, the length of one word or string,
// the number of nodes and characters of one element.  A fault names its
// line; a file may be one line of any length.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Limits of one element of the outermost list.
struct SexprLimits {
  int depth_max = 64;                     // lists inside lists
  size_t token_max = 64 * 1024;           // characters of one word or string
  size_t nodes_max = 4 * 1000 * 1000;     // words, strings and lists
  size_t text_max = 64 * 1024 * 1024;     // characters of all its words and strings
};

// One node of a tree: a list, a bare word or a quoted string.
struct SexprNode {
  enum Kind : uint8_t { kList, kWord, kString };
  Kind kind = kList;
  int line = 0;                    // where it begins
  uint32_t first = kNone;          // a list's first item
  uint32_t next = kNone;           // the next item of the list holding this node
  uint32_t text_at = 0, text_size = 0;  // a word's or string's text in the tree's pool
  static constexpr uint32_t kNone = UINT32_MAX;
};

// One element read whole: node 0 is its root.
class SexprTree {
 public:
  const SexprNode& node(uint32_t i) const { return nodes_[i]; }
  std::string_view text(uint32_t i) const {
    return std::string_view(pool_).substr(nodes_[i].text_at, nodes_[i].text_size);
  }
  bool empty() const { return nodes_.empty(); }
  // A list's items in order, as node indexes.
  std::vector<uint32_t> Items(uint32_t list) const;
  // The first item of a list when it is a word: the list's head ("pin",
  // "at"); empty otherwise.
  std::string_view Head(uint32_t list) const;
  // The first sub-list of `list` whose head is `head`, or kNone.
  uint32_t Find(uint32_t list, std::string_view head) const;
  // Whether `list` holds the bare word `word` among its items.
  bool HasWord(uint32_t list, std::string_view word) const;

 private:
  friend class SexprReader;
  std::vector<SexprNode> nodes_;
  std::string pool_;
};

// Reads a file of the form "(HEAD element element ...)".
class SexprReader {
 public:
  SexprReader(std::FILE* in, const SexprLimits& limits = {}) : in_(in), limits_(limits) {}

  // Reads up to the outermost list's head word: false, with error(), when
  // the file does not begin with "(" and a word.
  bool Begin(std::string* head);
  // What Next found.
  enum Result { kElement, kEnd, kError };
  // The next element of the outermost list into `tree`: kEnd after its
  // closing parenthesis (nothing but blanks may follow), kError with
  // error() on any fault; nothing is read after a fault.
  Result Next(SexprTree* tree);
  // The fault, with its line: "line N: what".
  const std::string& error() const { return error_; }
  // The line being read.
  int line() const { return line_; }

 private:
  enum TokenKind { kOpen, kClose, kWordToken, kStringToken, kEndOfFile, kBad };
  TokenKind NextToken();
  int Peek();
  int Get();
  bool Fail(int line, const std::string& what);

  std::FILE* in_;
  SexprLimits limits_;
  char buffer_[64 * 1024];
  size_t at_ = 0, size_ = 0;
  int line_ = 1;
  int token_line_ = 1;
  std::string token_;
  std::string error_;
  bool failed_ = false;
  bool ended_ = false;
};

// A word as a number ("1.27", "-3", "1e3"); false when it is not one or is
// not finite.
bool ParseSexprNumber(std::string_view word, double* value);
