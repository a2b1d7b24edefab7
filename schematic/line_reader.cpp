#include "schematic/line_reader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kReadChunk = 64 * 1024;

}  // namespace

bool LineReader::Fill() {
  if (at_end_) return false;
  // Keep the unread tail, then append one chunk after it.
  if (start_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + start_, size_ - start_);
    size_ -= start_;
    nul_ -= start_;
    start_ = 0;
  }
  size_t old_size = size_;
  // The storage only grows (by doubling, for a long line), so that a chunk
  // is not cleared before every read into it.
  if (buffer_.size() < old_size + kReadChunk) buffer_.resize(std::max(old_size + kReadChunk, 2 * buffer_.size()));
  size_t got = std::fread(buffer_.data() + old_size, 1, kReadChunk, file_);
  size_ = old_size + got;
  if (nul_ == old_size) nul_ = FindNul(old_size);
  if (got == 0) at_end_ = true;
  return got > 0;
}

size_t LineReader::FindNul(size_t from) const {
  const void* nul = std::memchr(buffer_.data() + from, '\0', size_ - from);
  return nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - buffer_.data()) : size_;
}

void LineReader::Unread() {
  start_ = last_start_;
  if (last_nul_ != kNoNul) nul_ = last_nul_;
  --line_number_;
}

bool LineReader::Next(std::string_view* line) {
  if (too_long_) return false;
  size_t scanned = start_;
  while (true) {
    const char* base = buffer_.data();
    const void* nl = std::memchr(base + scanned, '\n', size_ - scanned);
    size_t end;
    size_t next_start;
    if (nl != nullptr) {
      end = static_cast<const char*>(nl) - base;
      next_start = end + 1;
    } else {
      // No line end up to here: only the bytes still to come need a look,
      // or a long line would be scanned again for every chunk.
      size_t offset = size_ - start_;
      if (offset > kLineLengthMax + 1) {  // a "\r" before the line end is not counted
        too_long_ = true;
        ++line_number_;
        buffer_.clear();
        buffer_.shrink_to_fit();
        size_ = 0;
        start_ = 0;
        nul_ = 0;
        return false;
      }
      if (Fill()) {
        scanned = start_ + offset;  // Fill moved the unread bytes to the front
        continue;
      }
      if (start_ >= size_) return false;
      end = size_;  // a last line without a line end
      next_start = end;
    }
    std::string_view text(buffer_.data() + start_, end - start_);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.size() > kLineLengthMax) {
      too_long_ = true;
      ++line_number_;
      return false;
    }
    last_nul_ = kNoNul;
    if (nul_ < end) {
      text = text.substr(0, std::min(text.size(), nul_ - start_));
      last_nul_ = nul_;
      nul_ = FindNul(next_start);
    }
    last_start_ = start_;
    start_ = next_start;
    ++line_number_;
    *line = text;
    return true;
  }
}
