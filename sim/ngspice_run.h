// Runs ngspice in batch mode on a deck, as a child process, in a private
// temporary directory that is removed when the run object goes away.
#pragma once

#include <string>
#include <sys/types.h>

namespace sim {

// Whether DECK holds a ".control" line (any case) before its ".end".
bool DeckHasControlBlock(const std::string& deck);
// DECK with lines that make ngspice write every plot of the run (each
// analysis the control block ran, oldest first) into RAW_PATH, put before
// each "quit" or "exit" of its control blocks and before the last ".endc";
// exactly one of those places is reached in a run. The user's own lines are
// kept as they are. DECK unchanged when it has no control block.
std::string DeckWritingRaw(const std::string& deck, const std::string& raw_path);

class SimulationRun {
 public:
  SimulationRun() = default;
  ~SimulationRun();  // stops a child still running, removes the directory
  SimulationRun(const SimulationRun&) = delete;
  SimulationRun& operator=(const SimulationRun&) = delete;

  // Writes DECK into a fresh private directory and starts
  // "ngspice -b -r <dir>/result.raw <dir>/deck.cir" with the log in
  // <dir>/ngspice.log. A deck with a .control block is written as
  // DeckWritingRaw gives it and run without -r (ngspice writes no raw file
  // for such a deck by itself). False with *error set when it cannot start
  // (a missing ngspice says how to install it).
  bool Start(const std::string& deck, std::string* error);

  enum class State { NotStarted, Running, Finished, Failed, Stopped };
  // Non-blocking: looks whether the child has ended.
  State Poll();
  // Stops the child (and its process group) and waits for it.
  void Stop();

  const std::string& RawPath() const { return raw_path_; }
  std::string Log() const;              // the whole log so far
  std::string FirstErrorLine() const;   // "" when the log holds no error
  double Seconds() const;               // since Start, up to the end of the run

  // The private directory ("" before Start); removed by the destructor.
  const std::string& Directory() const { return dir_; }
  // The child's process id while it runs, else -1.
  pid_t ChildPid() const { return pid_; }
  // ngspice's exit status once it has ended by itself; -1 otherwise.
  int ExitStatus() const { return exit_status_; }
  // Asks ngspice for an ASCII raw file instead of the binary one; before Start.
  void SetAsciiRaw(bool ascii) { ascii_raw_ = ascii; }
  // The program looked for in $PATH (tests give one of their own); before Start.
  void SetProgram(const std::string& name) { program_ = name; }

 private:
  void Reap(bool stopped);

  pid_t pid_ = -1;
  State state_ = State::NotStarted;
  std::string dir_, raw_path_, log_path_;
  double started_ = 0, finished_ = 0;
  int exit_status_ = -1;
  bool ascii_raw_ = false;
  bool control_block_ = false;  // the deck runs a control block
  std::string program_ = "ngspice";
};

}  // namespace sim
