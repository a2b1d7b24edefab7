#include "schematic/line_reader.h"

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

void LineReader::Unread() {
  start_ = last_start_;
  --line_number_;
}

bool LineReader::Next(std::string_view* line) {
  if (too_long_) return false;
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
      // No line end up to here: only the bytes still to come need a look,
      // or a long line would be scanned again for every chunk.
      size_t offset = buffer_.size() - start_;
      if (offset > kLineLengthMax + 1) {  // a "\r" before the line end is not counted
        too_long_ = true;
        ++line_number_;
        buffer_.clear();
        buffer_.shrink_to_fit();
        start_ = 0;
        return false;
      }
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
    if (text.size() > kLineLengthMax) {
      too_long_ = true;
      ++line_number_;
      return false;
    }
    size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    last_start_ = start_;
    start_ = next_start;
    ++line_number_;
    *line = text;
    return true;
  }
}
