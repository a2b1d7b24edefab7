// Making sure a program starts with its three standard descriptors open.
// Header only, so that every program of the suite can call it, zanshelf
// too, which links nothing of the drawing core.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that no file the program opens later takes the place of standard input,
// output or error (and progress lines or messages never land in it).  Call
// it first thing in main, before anything opens a file.  Gives up quietly
// when even /dev/null cannot be opened: nothing better can be done then.
// Standard output gets it for reading only: a product written there fails
// as it would on the closed descriptor (EBADF), instead of vanishing with a
// report of success.
inline void EnsureStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the one that is closed.
    int opened = ::open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
    if (opened < 0) return;
    if (opened != fd) {
      // Not expected, since the lower ones are open by now; keep it tidy.
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}
