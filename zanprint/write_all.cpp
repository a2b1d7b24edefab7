/*
 * Calls write() until every byte is out, moving past partial writes.
 */
#include "zanprint/write_all.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

bool WriteAll(int handle, const void* bytes, size_t count) {
  const auto* at = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    const ssize_t n = write(handle, at, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets EIO, so callers reading errno still get a reason.
      if (n == 0) errno = EIO;
      return false;
    }
    at += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}
