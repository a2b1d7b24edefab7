// Clean-ups that run when the program is ended from outside by SIGTERM,
// SIGHUP or SIGINT: files that only make sense while the program runs (the
// half-written new version of a file, the screen images of open pop-ups)
// are removed before it ends, as it would have ended, by that signal.
// Header only, so that every program of the suite can use it, also those
// that link nothing of the platform layer.
#pragma once

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

// A clean-up routine: it may only do what a signal handler may (unlink,
// close), on state it reads without locks.
using EndingSignalCleanup = void (*)();

namespace ending_signals_detail {

// Room for the clean-ups of every module that registers one.
constexpr int kCleanupMax = 8;

struct Registry {
  EndingSignalCleanup cleanups[kCleanupMax] = {};
  volatile std::sig_atomic_t count = 0;
  bool installed = false;
};

inline Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// The signals that end a program from outside without its own doing.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

inline void RunCleanupsAndEnd(int signal) {
  Registry& r = TheRegistry();
  for (int i = 0; i < r.count; ++i) r.cleanups[i]();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace ending_signals_detail

// Adds `cleanup` (once; at most 8 in all).  The first call installs the
// handler for each ending signal that still has its default action: one
// the program ignores (the editor ignores SIGINT) or handles itself is left
// as it is.  The handler runs every clean-up, then ends the program by the
// same signal.
inline void AddEndingSignalCleanup(EndingSignalCleanup cleanup) {
  using namespace ending_signals_detail;
  Registry& r = TheRegistry();
  for (int i = 0; i < r.count; ++i)
    if (r.cleanups[i] == cleanup) return;
  if (r.count < kCleanupMax) {
    r.cleanups[r.count] = cleanup;
    r.count = r.count + 1;
  }
  if (r.installed) return;
  r.installed = true;
  for (int signal : kEndingSignals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction handler {};
    handler.sa_handler = RunCleanupsAndEnd;
    sigemptyset(&handler.sa_mask);
    for (int other : kEndingSignals) sigaddset(&handler.sa_mask, other);
    sigaction(signal, &handler, nullptr);
  }
}

// Holds the ending signals back for as long as it lives: a file that a
// clean-up removes is made and recorded with none arriving in between.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : ending_signals_detail::kEndingSignals) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// The names of files that exist only while the program runs, so that an
// exit or an ending signal removes them: a fixed table of slots, which the
// clean-up reads without locks and acts on with unlink alone.  The files
// are the recording process's own: a process forked from it forgets them
// at its first Keep and never removes them.  The owner registers a plain
// routine that calls RemoveAll, with AddEndingSignalCleanup and atexit.
template <int kSlots>
class FilesRemovedAtEnd {
 public:
  static constexpr size_t kNameMax = 4096;

  // Records `name` in `slot`, or in the first free slot when `slot` is -1;
  // the slot used, or -1 when the name is too long or no slot is free (the
  // file is then not removed at the end).
  int Keep(const std::string& name, int slot = -1) {
    if (owner_ != ::getpid()) {
      for (int i = 0; i < kSlots; ++i) used_[i] = 0;
      owner_ = ::getpid();
    }
    if (slot < -1 || slot >= kSlots) return -1;
    if (slot >= 0) used_[slot] = 0;
    if (name.size() >= kNameMax) return -1;
    if (slot == -1) {
      for (int i = 0; i < kSlots && slot == -1; ++i)
        if (!used_[i]) slot = i;
      if (slot == -1) return -1;
    }
    used_[slot] = 0;
    std::memcpy(names_[slot], name.c_str(), name.size() + 1);
    used_[slot] = 1;
    return slot;
  }

  void Forget(int slot) {
    if (slot >= 0 && slot < kSlots) used_[slot] = 0;
  }

  // Safe in a signal handler.
  void RemoveAll() {
    if (::getpid() != owner_) return;
    for (int i = 0; i < kSlots; ++i) {
      if (used_[i]) {
        ::unlink(names_[i]);
        used_[i] = 0;
      }
    }
  }

 private:
  char names_[kSlots][kNameMax] = {};
  volatile std::sig_atomic_t used_[kSlots] = {};
  pid_t owner_ = 0;
};
