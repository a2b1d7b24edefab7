#include "schematic/line_reader.h"

#include <climits>
#include <cstring>

namespace {

constexpr size_t kReadChunk = 64 * 1024;

}  // namespace

bool LineReader::Fill() {
  if (at_end_) return false;
  // Keep the unread tail, then append one chunk after it.
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  size_t old_size = buffer_.size();
  buffer_.resize(old_size + kReadChunk);
  size_t got = std::fread(buffer_.data() + old_size, 1, kReadChunk, file_);
  buffer_.resize(old_size + got);
  if (got == 0) at_end_ = true;
  return got > 0;
}

bool LineReader::Next(std::string_view* line) {
  size_t scanned = start_;
  while (true) {
    const char* base = buffer_.data();
    const void* nl = std::memchr(base + scanned, '\n', buffer_.size() - scanned);
    size_t end;
    size_t next_start;
    if (nl != nullptr) {
      end = static_cast<const char*>(nl) - base;
      next_start = end + 1;
    } else {
      size_t offset = scanned - start_;
      if (Fill()) {
        scanned = start_ + offset;  // Fill moved the unread bytes to the front
        continue;
      }
      if (start_ >= buffer_.size()) return false;
      end = buffer_.size();  // a last line without a line end
      next_start = end;
    }
    std::string_view text(buffer_.data() + start_, end - start_);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    start_ = next_start;
    ++line_number_;
    *line = text;
    return true;
  }
}

void FieldScanner::SkipSpace() {
  while (pos_ < text_.size() && IsScanSpace(text_[pos_])) ++pos_;
}

bool FieldScanner::Int(int* value) {
  SkipSpace();
  size_t p = pos_;
  bool negative = false;
  if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) {
    negative = text_[p] == '-';
    ++p;
  }
  size_t digits_start = p;
  long long v = 0;
  while (p < text_.size() && text_[p] >= '0' && text_[p] <= '9') {
    if (v <= INT_MAX) v = v * 10 + (text_[p] - '0');
    ++p;
  }
  if (p == digits_start) return false;
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  *value = static_cast<int>(v);
  pos_ = p;
  return true;
}

bool FieldScanner::Word(std::string_view* word) {
  SkipSpace();
  size_t p = pos_;
  while (p < text_.size() && !IsScanSpace(text_[p])) ++p;
  if (p == pos_) return false;
  *word = text_.substr(pos_, p - pos_);
  pos_ = p;
  return true;
}
