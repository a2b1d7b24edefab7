// The configuration file reader shared by the three drawing programs: each
// hands in its program name and a table of the options it accepts, and the
// file (NAME.cfg, found in the current directory, along PATH or beside the
// program) sets the
// variables the table points at.  Options the file does not mention keep
// the values the program gave them, so those are its defaults.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Value type codes of ConfigOptionStruct::VarType.  Any other code makes
// the entry invisible to the reader.
enum ConfigType : int16_t {
  CONFIG_BOOLEAN = 1,  // VarPtr -> int16_t, 1 for true, 0 for false
  CONFIG_INTEGER = 2,  // VarPtr -> int16_t
  CONFIG_REAL = 3,     // VarPtr -> float
  CONFIG_STRING = 4,   // VarPtr -> std::string, replaced by the quoted text
};

// One option a program accepts.
struct ConfigOptionStruct {
  const char* Name;  // matched exactly (case matters) against a line's first word
  void* VarPtr;      // the variable that receives the value, of VarType's type
  int16_t VarType;   // a ConfigType
  // CONFIG_INTEGER: the values taken; any other is refused with
  // kConfigOutOfRange rather than wrapped into the 16-bit variable.
  int Min = INT16_MIN;
  int Max = INT16_MAX;
};

// Exit status of a program whose configuration file is malformed.
constexpr int kConfigErrorExit = 99;

// Errors of a malformed line, numbered as the messages are.
enum ConfigError {
  kConfigOk = 0,
  kConfigOnlyName = 1,      // "Only Name found.\n"
  kConfigNotBoolean = 2,    // "Boolean type expected.\n"
  kConfigNotInteger = 3,    // "Integer type expected.\n"
  kConfigNotReal = 4,       // "Real type expected.\n"
  kConfigNotString = 5,     // "String (within \") type expected.\n"
  kConfigNoSuchOption = 6,  // "No such set up option.\n"
  kConfigLineTooLong = 7,   // "Line too long.\n": longer than kLineLengthMax
  kConfigOutOfRange = 8,    // "Integer from MIN to MAX expected.\n": outside the option's range
};

// Where reading stopped: kConfigOk, or the error and its line (from 1,
// counting blank and comment lines).
struct ConfigProblem {
  ConfigError error = kConfigOk;
  int line = 0;
  int min = 0, max = 0;  // kConfigOutOfRange: the range of the option
};

// The message of an error number, with its line end ("Integer out of
// range.\n" for kConfigOutOfRange, whose range it does not know).
const char* ConfigErrorMessage(ConfigError error);

// The message of a problem, with its line end: that of its error number,
// kConfigOutOfRange naming the option's range.
std::string ConfigProblemMessage(const ConfigProblem& problem);

// "NAME.cfg" for a program name: the part after the last '\', '/' or ':',
// cut at its first '.'.
std::string ConfigFileName(const std::string& program_name);

// Which lines a reading skips besides blank and comment lines.
enum class ConfigUnknownOptions {
  kRefuse,  // a line naming an option outside the table is error 6
  kSkip,    // such a line is left alone (another program's options)
};

// Applies every line of an open file to the table, in order, and stops at
// the first malformed line; a line longer than the reader's cap is
// kConfigLineTooLong, not the end of the file.
ConfigProblem ConfigReadStream(std::FILE* file, ConfigOptionStruct* table, int count,
                               ConfigUnknownOptions unknown = ConfigUnknownOptions::kRefuse);

// Applies one line (without its line end); kConfigOk for a line that sets
// an option, is blank or is only a comment.  `matched`, when given,
// receives the entry that the line named (null when none).
ConfigError ConfigApplyLine(std::string_view line, ConfigOptionStruct* table, int count,
                            const ConfigOptionStruct** matched = nullptr);

// Finds and reads the program's configuration file (SearchProgramFile).  A
// missing file gives "Warning: No config. file (NAME.cfg) found.\n" on
// standard error, one that is not a regular file "Warning: Config. file
// PATH not read: not a regular file.\n"; the defaults stay then.  A
// malformed line gives "Config. file error [PATH line N]: " and the message
// there and ends the program with status 99.
void ConfigReadFile(const char* program_name, ConfigOptionStruct* table, int count);

// Reads the options of `table` from another program's configuration file
// (the net lister reads the editor's), found as that program finds it:
// lines naming options outside the table are skipped, and a missing file is
// no warning; one found that cannot be read (a FIFO, a device) gets the
// warning ConfigReadFile gives.  Any other malformed line (a bad value of a table option, a
// line over the cap) ends the program as ConfigReadFile does.
void ConfigReadForeignFile(const char* program_name, ConfigOptionStruct* table, int count);

// Writes the current value of every option to standard error.
void ConfigPrintDefaults(const ConfigOptionStruct* table, int count);
