// Standard output redirection and the text screen.
#include "platform/dos_services.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "platform/display.h"

namespace {

int& CurrentTextMode() {
  static int mode = kTextModeC80;
  return mode;
}

}  // namespace

void gettextinfo(text_info* info) { info->currmode = CurrentTextMode(); }

void textmode(int mode) {
  // The terminal never left text mode; only the window has to go.
  DisplayStop();
  CurrentTextMode() = mode;
}

int StdoutRedirectToNull() {
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) return -1;
  std::fflush(stdout);
  std::cout.flush();
  const int saved = fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (saved < 0 || dup2(null_fd, 1) < 0) {
    if (saved >= 0) close(saved);
    close(null_fd);
    return -1;
  }
  close(null_fd);
  return saved;
}

void StdoutRestore(int saved) {
  if (saved < 0) return;
  std::fflush(stdout);
  std::cout.flush();
  dup2(saved, 1);
  close(saved);
}
