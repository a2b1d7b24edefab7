// Running the command processor: which program, how a failed start is
// told apart, and that the program gets the usual Ctrl-C although the
// editor ignores it.
#include "editor/shell_command.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/common/temp_dir.h"

namespace {

// Sets (or unsets, with nullopt) one variable for the scope.
class VariableOverride {
 public:
  VariableOverride(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~VariableOverride() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  VariableOverride(const VariableOverride&) = delete;
  VariableOverride& operator=(const VariableOverride&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

void WriteProgram(const std::string& name, const std::string& text) {
  WriteFile(name, text);
  std::filesystem::permissions(name, std::filesystem::perms::owner_all);
}

TEST(CommandProcessor, ComspecThenShell) {
  const struct {
    std::optional<std::string> comspec, shell;
    std::string expected;
  } cases[] = {
      {"/bin/comspec", "/bin/shell", "/bin/comspec"},
      {std::nullopt, "/bin/shell", "/bin/shell"},
      {"", "/bin/shell", "/bin/shell"},
      {std::nullopt, std::nullopt, ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    VariableOverride comspec("COMSPEC", c.comspec), shell("SHELL", c.shell);
    EXPECT_EQ(CommandProcessorName(), c.expected);
  }
}

TEST(CommandProcessor, FailedStartsAreToldApart) {
  TempDir dir;
  WriteProgram("ok.sh", "#!/bin/sh\necho \"$#\" > ran.txt\n");
  WriteFile("plain.txt", "no program");
  std::filesystem::create_directory("folder");
  const struct {
    std::string program;
    ShellRunStatus status;
  } cases[] = {
      {dir.path() + "/ok.sh", ShellRunStatus::kRan},
      {dir.path() + "/missing", ShellRunStatus::kNotFound},
      {dir.path() + "/plain.txt", ShellRunStatus::kNotFound},
      {dir.path() + "/folder", ShellRunStatus::kNotFound},
      {"", ShellRunStatus::kNotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(RunCommandProcessor(c.program), c.status) << c.program;
  EXPECT_EQ(ReadFile("ran.txt"), "0\n");
  EXPECT_EQ(ShellFailureMessage(ShellRunStatus::kRan), nullptr);
  EXPECT_STREQ(ShellFailureMessage(ShellRunStatus::kNotFound), "No command processor found in COMSPEC path specified.");
  EXPECT_STREQ(ShellFailureMessage(ShellRunStatus::kNoMemory), "Not enough memory to escape to system.");
  EXPECT_STREQ(ShellFailureMessage(ShellRunStatus::kOtherError), "Undefined error in attempt to escape to system.");
}

// A shell that was started with Ctrl-C ignored could never be interrupted;
// this one interrupts itself and must not get to write its file.
TEST(CommandProcessor, GetsCtrlCWhileTheEditorIgnoresIt) {
  TempDir dir;
  WriteProgram("self_interrupt.sh", "#!/bin/sh\nkill -INT $$\necho survived > survived.txt\n");
  void (*before)(int) = std::signal(SIGINT, SIG_IGN);
  EXPECT_EQ(RunCommandProcessor(dir.path() + "/self_interrupt.sh"), ShellRunStatus::kRan);
  std::signal(SIGINT, before);
  EXPECT_FALSE(std::filesystem::exists("survived.txt"));
}

}  // namespace
