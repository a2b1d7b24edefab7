// Writing whole buffers to a file handle.
#pragma once

#include <cstddef>

// Writes all `count` bytes, retrying short and interrupted writes; false when
// the handle refuses them (errno tells why).
bool WriteAll(int handle, const void* bytes, size_t count);
