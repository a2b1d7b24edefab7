#include "zanshelf/console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

int ReadOneByte() {
  unsigned char c;
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return kNoKey;
  }
}

void WriteQuestion(const char* question) {
  std::fputs(question, stdout);
  std::fflush(stdout);
}

}  // namespace

int AskOneKey(const char* question) {
  termios saved;
  if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &saved) != 0) {
    WriteQuestion(question);
    return ReadOneByte();
  }
  termios raw = saved;
  // No line editing, no echo, and no signal keys: Ctrl-C arrives as a key
  // (and so declines the question) instead of ending the program with the
  // terminal left silent.  The mode is set before the question appears, so
  // that a key typed the moment it shows is not echoed either.
  raw.c_lflag &= ~(ICANON | ECHO | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  bool raw_set = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  WriteQuestion(question);
  int key = ReadOneByte();
  if (raw_set) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  // The key is not shown; the shell's next prompt still starts on a line of its own.
  std::fputs("\n", stdout);
  return key;
}
