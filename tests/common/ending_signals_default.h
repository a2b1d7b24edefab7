// Children that a test ends by SIGTERM, SIGHUP or SIGINT start with those
// signals at their default action and unblocked, whatever the test run
// inherited: under nohup, or started with & by a shell without job
// control, SIGHUP or SIGINT is ignored, and the child would ignore it too.
#pragma once

#include <signal.h>

// In a child process before it runs a program, or at the start of a test
// program whose forked children run what is tested without an exec: a
// child keeps the handlers that the routines under test installed in its
// parent, and must not have them reset.
inline void DefaultEndingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    ::signal(signal, SIG_DFL);
    sigaddset(&ending, signal);
  }
  sigprocmask(SIG_UNBLOCK, &ending, nullptr);
}
