#include "zanshelf/console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace

bool InputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

int ReadKeyWithoutEcho() {
  termios saved;
  if (!InputIsTerminal() || tcgetattr(STDIN_FILENO, &saved) != 0) return ReadOneByte();
  termios raw = saved;
  // No line editing, no echo, and no signal keys: Ctrl-C arrives as a key
  // (and so declines the question) instead of ending the program with the
  // terminal left silent.
  raw.c_lflag &= ~(ICANON | ECHO | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return ReadOneByte();
  int key = ReadOneByte();
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return key;
}
