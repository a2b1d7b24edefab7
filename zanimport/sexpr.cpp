// The streaming S-expression reader.
#include "zanimport/sexpr.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

// A list's items form a chain, first and then next, and are collected in order. An index out of
// range or a non-list gives an empty vector.
std::vector<uint32_t> SexprTree::Items(uint32_t list) const {
  std::vector<uint32_t> items;
  if (list >= nodes_.size() || nodes_[list].kind != SexprNode::kList) return items;
  for (uint32_t i = nodes_[list].first; i != SexprNode::kNone; i = nodes_[i].next) items.push_back(i);
  return items;
}

// Only a bare word counts as a head; an empty list or one starting with a string or list gives an
// empty view.
std::string_view SexprTree::Head(uint32_t list) const {
  if (list >= nodes_.size() || nodes_[list].kind != SexprNode::kList) return {};
  uint32_t first = nodes_[list].first;
  if (first == SexprNode::kNone || nodes_[first].kind != SexprNode::kWord) return {};
  return text(first);
}

// Only direct sub-lists are searched, not deeper ones; the first match wins.
uint32_t SexprTree::Find(uint32_t list, std::string_view head) const {
  if (list >= nodes_.size() || nodes_[list].kind != SexprNode::kList) return SexprNode::kNone;
  for (uint32_t i = nodes_[list].first; i != SexprNode::kNone; i = nodes_[i].next) {
    if (nodes_[i].kind == SexprNode::kList && Head(i) == head) return i;
  }
  return SexprNode::kNone;
}

// Only bare words match: (pin_numbers hide) gives true, (pin_numbers "hide") false.
bool SexprTree::HasWord(uint32_t list, std::string_view word) const {
  if (list >= nodes_.size() || nodes_[list].kind != SexprNode::kList) return false;
  for (uint32_t i = nodes_[list].first; i != SexprNode::kNone; i = nodes_[i].next) {
    if (nodes_[i].kind == SexprNode::kWord && text(i) == word) return true;
  }
  return false;
}

// Refills the buffer once it is used up. A zero-byte read, whether at the end or on a read error,
// gives EOF. Bytes are returned as unsigned char, so a 0xFF byte is not mistaken for EOF.
int SexprReader::Peek() {
  if (at_ == size_) {
    size_ = std::fread(buffer_, 1, sizeof buffer_, in_);
    at_ = 0;
    if (size_ == 0) return EOF;
  }
  return static_cast<unsigned char>(buffer_[at_]);
}

int SexprReader::Get() {
  int c = Peek();
  if (c == EOF) return EOF;
  ++at_;
  // Counting the newlines as they are consumed keeps line_ on the line of the next character.
  if (c == '\n') ++line_;
  return c;
}

// The first message is kept; the result is always false, so callers can return Fail(...).
bool SexprReader::Fail(int line, const std::string& what) {
  if (!failed_) error_ = "line " + std::to_string(line) + ": " + what;
  failed_ = true;
  return false;
}

namespace {
bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// A quote ends a word, so abc"def" reads as the word abc followed by the string def.
bool EndsWord(int c) { return c == EOF || IsBlank(c) || c == '(' || c == ')' || c == '"'; }
}  // namespace

SexprReader::TokenKind SexprReader::NextToken() {
  int c = Peek();
  while (c != EOF && IsBlank(c)) {
    Get();
    c = Peek();
  }
  // Taken after the blanks are skipped, so a token's line is where it starts; for a string
  // spanning lines, that is its opening quote.
  token_line_ = line_;
  token_.clear();
  if (c == EOF) return kEndOfFile;
  if (c == '(') {
    Get();
    return kOpen;
  }
  if (c == ')') {
    Get();
    return kClose;
  }
  if (c == '"') {
    Get();
    while (true) {
      c = Get();
      if (c == EOF) {
        Fail(token_line_, "string not closed before the end of the file");
        return kBad;
      }
      if (c == '"') break;
      if (c == '\\') {
        c = Get();
        // The loop's next Get returns EOF, which fails as an unclosed string.
        if (c == EOF) continue;  // reported on the next turn
        if (c == 'n') c = '\n';
        else if (c == 't') c = '\t';
      }
      // The limit counts characters after escapes are translated.
      if (token_.size() >= limits_.token_max) {
        Fail(token_line_, "string longer than " + std::to_string(limits_.token_max) + " characters");
        return kBad;
      }
      token_.push_back(static_cast<char>(c));
    }
    return kStringToken;
  }
  // A word is any run up to a blank, a bracket or a quote; numbers are read as words too.
  while (!EndsWord(c)) {
    if (token_.size() >= limits_.token_max) {
      Fail(token_line_, "word longer than " + std::to_string(limits_.token_max) + " characters");
      return kBad;
    }
    token_.push_back(static_cast<char>(Get()));
    c = Peek();
  }
  return kWordToken;
}

bool SexprReader::Begin(std::string* head) {
  // A UTF-8 byte-order mark, as some editors write one, is no part of the text.
  if (Peek() == 0xEF) {
    Get();
    if (Peek() == 0xBB) {
      Get();
      if (Peek() == 0xBF) Get();
    }
  }
  if (NextToken() != kOpen) {
    // The failed_ check keeps a tokenizer's own message, such as an unclosed string.
    if (!failed_) Fail(token_line_, "the file does not begin with \"(\"");
    return false;
  }
  if (NextToken() != kWordToken) {
    if (!failed_) Fail(token_line_, "a word expected after the first \"(\"");
    return false;
  }
  *head = token_;
  return true;
}

// Each call yields one item of the outermost list, either a whole sub-list or a lone word or
// string, in a fresh tree whose node 0 is the root. After an error or the end, every later call
// returns the same result with an empty tree.
SexprReader::Result SexprReader::Next(SexprTree* tree) {
  tree->nodes_.clear();
  tree->pool_.clear();
  if (failed_) return kError;
  if (ended_) return kEnd;
  // The open lists of the element, innermost last, each with its last item.
  struct Open {
    // Keeping each open list's last item lets add link a new node in one step instead of walking
    // the chain.
    uint32_t list;
    uint32_t last;
  };
  std::vector<Open> open;
  // The new node is appended and made the last item of the innermost open list. Counts above
  // nodes_max fail per element, and add returns Fail's false.
  auto add = [&](SexprNode node) -> bool {
    if (tree->nodes_.size() >= limits_.nodes_max)
      return Fail(token_line_, "more than " + std::to_string(limits_.nodes_max) + " items in one element");
    uint32_t index = static_cast<uint32_t>(tree->nodes_.size());
    tree->nodes_.push_back(node);
    if (!open.empty()) {
      Open& parent = open.back();
      if (parent.last == SexprNode::kNone) tree->nodes_[parent.list].first = index;
      else tree->nodes_[parent.last].next = index;
      parent.last = index;
    }
    return true;
  };
  while (true) {
    TokenKind kind = NextToken();
    switch (kind) {
      case kBad:
        return kError;
      case kEndOfFile:
        // Nothing open means the file's outermost list itself was never closed.
        if (open.empty()) Fail(token_line_, "the file ends before the \")\" that closes its first \"(\"");
        else Fail(token_line_, "the file ends inside the list opened at line " +
                                   std::to_string(tree->nodes_[open.back().list].line));
        return kError;
      case kOpen: {
        // Depth counts the lists open within this element; the outermost list is not among them.
        if (static_cast<int>(open.size()) >= limits_.depth_max) {
          Fail(token_line_, "lists nested deeper than " + std::to_string(limits_.depth_max));
          return kError;
        }
        SexprNode node;
        node.kind = SexprNode::kList;
        node.line = token_line_;
        if (!add(node)) return kError;
        // The list is added before it is pushed, so it becomes an item of the previous innermost
        // list and then the parent of what follows.
        open.push_back(Open{static_cast<uint32_t>(tree->nodes_.size() - 1), SexprNode::kNone});
        break;
      }
      case kClose:
        // A ")" with nothing open in this element closes the file's outermost list.
        if (open.empty()) {
          // The outermost list ends: only blanks may follow.
          ended_ = true;
          if (NextToken() != kEndOfFile) {
            if (!failed_) Fail(token_line_, "text after the \")\" that closes the file's first \"(\"");
            return kError;
          }
          return kEnd;
        }
        open.pop_back();
        // Closing the element's root list completes the element.
        if (open.empty()) return kElement;
        break;
      case kWordToken:
      case kStringToken: {
        // All texts of an element share one pool; each node keeps its offset and size, and
        // text_max bounds the pool's total.
        if (tree->pool_.size() + token_.size() > limits_.text_max) {
          Fail(token_line_, "one element holds more than " + std::to_string(limits_.text_max) + " characters");
          return kError;
        }
        SexprNode node;
        node.kind = kind == kWordToken ? SexprNode::kWord : SexprNode::kString;
        node.line = token_line_;
        node.text_at = static_cast<uint32_t>(tree->pool_.size());
        node.text_size = static_cast<uint32_t>(token_.size());
        tree->pool_ += token_;
        if (!add(node)) return kError;
        if (open.empty()) return kElement;  // a word standing alone in the outermost list
        break;
      }
    }
  }
}

// A leading "+" is dropped before from_chars. Trailing characters ("1.5mm"), more than 64
// characters, and non-finite results such as inf or nan are refused. On failure *value is left
// untouched.
bool ParseSexprNumber(std::string_view word, double* value) {
  if (word.empty() || word.size() > 64) return false;
  if (word[0] == '+') word.remove_prefix(1);
  double v = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}
