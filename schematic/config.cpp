/*
 * Reads option files. Each line is split into a name, which starts in the first column, and a
 * value. The name is looked up in the caller's table, and the entry's type code picks a setter
 * that parses the value and writes it through the entry's untyped pointer. ConfigApplyLine handles
 * one line. ConfigReadStream feeds it the lines from LineReader until the first error or an
 * overlong line. ConfigReadFile and ConfigReadForeignFile find NAME.cfg, open it, and then either
 * warn and leave the defaults alone or exit with kConfigErrorExit. Lines applied before a failing
 * line have already written their variables.
 */
#include "schematic/config.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "schematic/file_search.h"
#include "schematic/line_reader.h"

namespace {

// A blank, for the option name and the gap before the value: a control
// character or space (1..32) or any code from 128 up.
bool IsConfigBlank(char c) {
  // The unsigned cast makes bytes from 128 up compare as 128..255 instead of as negative values.
  // Code 0 is not a blank, so a NUL byte counts as part of a name.
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 1 && u <= 32) || u >= 128;
}

// A character that may stand in a value: a tab or 32..127.
bool IsValueChar(char c) {
  // A value runs up to the first character outside this set. A control character other than tab,
  // or a byte from 128 up, cuts the value short, and the rest of the line is ignored.
  unsigned char u = static_cast<unsigned char>(c);
  return u == '\t' || (u >= 32 && u <= 127);
}

// A text shorter than `n` never matches, so strncasecmp never reads past the end of the view.
bool StartsWithCaseless(std::string_view text, const char* word, size_t n) {
  return text.size() >= n && ::strncasecmp(text.data(), word, n) == 0;
}

// Only the leading word is checked, case ignored: "TRUE", "true" and "Trueish" all set 1, while a
// bare "T" is refused.
ConfigError SetBoolean(std::string_view value, const ConfigOptionStruct& option) {
  int16_t* flag = static_cast<int16_t*>(option.VarPtr);
  if (StartsWithCaseless(value, "True", 4)) *flag = 1;
  else if (StartsWithCaseless(value, "False", 5)) *flag = 0;
  else return kConfigNotBoolean;
  return kConfigOk;
}

// For example, an entry with Min -100000 and Max 5 accepts -32768..5. A value of 40000 is then
// refused with kConfigOutOfRange instead of being wrapped.
ConfigError SetInteger(std::string_view value, const ConfigOptionStruct& option) {
  int n;
  if (!FieldScanner(value).Int(&n)) return kConfigNotInteger;
  // The variable holds 16 bits whatever range a table gives.
  if (n < std::max(option.Min, static_cast<int>(INT16_MIN)) || n > std::min(option.Max, static_cast<int>(INT16_MAX)))
    return kConfigOutOfRange;
  *static_cast<int16_t*>(option.VarPtr) = static_cast<int16_t>(n);
  return kConfigOk;
}

// strtof needs a terminated string, so the view is copied first. Leading whitespace is skipped,
// and anything after the number is ignored ("1.5mm" gives 1.5). Only a text with no number at its
// start fails.
ConfigError SetReal(std::string_view value, const ConfigOptionStruct& option) {
  void* var = option.VarPtr;
  std::string text(value);
  char* end = nullptr;
  float f = std::strtof(text.c_str(), &end);
  if (end == text.c_str()) return kConfigNotReal;
  *static_cast<float*>(var) = f;
  return kConfigOk;
}

// The result is everything between the first and the last double quote, with no escapes. So
// `"a"b"` gives `a"b` and `""` gives an empty string, while a value with fewer than two quotes is
// refused.
ConfigError SetString(std::string_view value, const ConfigOptionStruct& option) {
  void* var = option.VarPtr;
  size_t first = value.find('"');
  size_t last = value.rfind('"');
  if (first == std::string_view::npos || last == first) return kConfigNotString;
  *static_cast<std::string*>(var) = std::string(value.substr(first + 1, last - first - 1));
  return kConfigOk;
}

using ValueSetter = ConfigError (*)(std::string_view value, const ConfigOptionStruct& option);

// Indexed by the type code; entry 0 stands for codes the reader ignores.
const ValueSetter kSetters[] = {nullptr, SetBoolean, SetInteger, SetReal, SetString};

// The bounds check comes before indexing kSetters. Codes outside 1..4, including 0 and negative
// codes, give null, and ConfigApplyLine then passes over that entry.
ValueSetter SetterFor(int16_t type) {
  if (type < CONFIG_BOOLEAN || type > CONFIG_STRING) return nullptr;
  return kSetters[type];
}

// The path an error message names: absolute, made from the current
// directory, in the case it has on disk.
std::string AbsolutePath(const std::string& path) {
  // One leading "./" is dropped and the current directory is put in front. For example, "./e.cfg"
  // in /home/u gives "/home/u/e.cfg", and at the root it gives "/e.cfg" rather than "//e.cfg". If
  // getcwd fails, the path is returned unchanged.
  if (!path.empty() && path[0] == '/') return path;
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (!cwd) return path;
  std::string rel = path.rfind("./", 0) == 0 ? path.substr(2) : path;
  std::string dir = cwd.get();
  return dir == "/" ? "/" + rel : dir + "/" + rel;
}

}  // namespace

const char* ConfigErrorMessage(ConfigError error) {
  switch (error) {
    case kConfigOk: return "";
    case kConfigOnlyName: return "Only Name found.\n";
    case kConfigNotBoolean: return "Boolean type expected.\n";
    case kConfigNotInteger: return "Integer type expected.\n";
    case kConfigNotReal: return "Real type expected.\n";
    case kConfigNotString: return "String (within \") type expected.\n";
    case kConfigNoSuchOption: return "No such set up option.\n";
    case kConfigLineTooLong: return "Line too long.\n";
    case kConfigOutOfRange: return "Integer out of range.\n";
  }
  // Reached only for a value the switch does not name.
  return "";
}

std::string ConfigProblemMessage(const ConfigProblem& problem) {
  // Only kConfigOutOfRange uses the problem's min and max. ConfigReadStream clamps them to 16 bits
  // as SetInteger does, so the message names the range that is actually enforced.
  if (problem.error != kConfigOutOfRange) return ConfigErrorMessage(problem.error);
  return "Integer from " + std::to_string(problem.min) + " to " + std::to_string(problem.max) + " expected.\n";
}

std::string ConfigFileName(const std::string& program_name) {
  // For example, "C:\bin\edit.exe" is cut after the last '\' to "edit.exe" and then at its first
  // dot, giving "edit.cfg". "./net.list" gives "net.cfg".
  size_t cut = program_name.find_last_of("\\/:");
  std::string base = cut == std::string::npos ? program_name : program_name.substr(cut + 1);
  size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  return base + ".cfg";
}

ConfigError ConfigApplyLine(std::string_view line, ConfigOptionStruct* table, int count,
                            const ConfigOptionStruct** matched) {
  if (matched != nullptr) *matched = nullptr;
  size_t semicolon = line.find(';');
  // The comment is cut first and at any ';', even inside quotes. So a string value can never
  // contain a semicolon, and a line that holds only a comment counts as blank.
  if (semicolon != std::string_view::npos) line = line.substr(0, semicolon);
  size_t p = 0;
  while (p < line.size() && IsConfigBlank(line[p])) ++p;
  if (p == line.size()) return kConfigOk;  // blank or comment only

  // The name starts in the first column; an indented line has an empty one.
  size_t name_end = 0;
  while (name_end < line.size() && !IsConfigBlank(line[name_end])) ++name_end;
  std::string_view name = line.substr(0, name_end);
  p = name_end;
  while (p < line.size() && IsConfigBlank(line[p])) ++p;
  if (p == line.size()) return kConfigOnlyName;
  size_t value_end = p;
  while (value_end < line.size() && IsValueChar(line[value_end])) ++value_end;
  std::string_view value = line.substr(p, value_end - p);

  for (int i = 0; i < count; ++i) {
    ValueSetter set = SetterFor(table[i].VarType);
    if (set == nullptr || table[i].Name == nullptr || name != table[i].Name) continue;
    // `matched` is set before the setter runs, so a caller still learns which entry was named when
    // its value is refused. ConfigReadStream needs this to report the range.
    if (matched != nullptr) *matched = &table[i];
    // The first matching entry decides. A later entry with the same name is never reached.
    return set(value, table[i]);
  }
  return kConfigNoSuchOption;
}

ConfigProblem ConfigReadStream(std::FILE* file, ConfigOptionStruct* table, int count, ConfigUnknownOptions unknown) {
  ConfigProblem problem;
  LineReader lines(file);
  std::string_view line;
  while (lines.Next(&line)) {
    const ConfigOptionStruct* option = nullptr;
    ConfigError error = ConfigApplyLine(line, table, count, &option);
    // With kSkip, only unknown names are passed over. Bad values of table options still stop the
    // reading.
    if (error == kConfigNoSuchOption && unknown == ConfigUnknownOptions::kSkip) continue;
    if (error != kConfigOk) {
      problem.error = error;
      problem.line = lines.line_number();
      if (option != nullptr) {
        problem.min = std::max(option->Min, static_cast<int>(INT16_MIN));
        problem.max = std::min(option->Max, static_cast<int>(INT16_MAX));
      }
      break;
    }
  }
  // The reader stops at an overlong line, so this is checked after the loop and reported at the
  // reader's current line number.
  if (lines.too_long()) {
    problem.error = kConfigLineTooLong;
    problem.line = lines.line_number();
  }
  return problem;
}

namespace {

// Reads the configuration file found at `path`; a malformed line ends the
// program with status 99 after naming the file, the line and the error.
void ReadFoundFile(std::FILE* file, const std::string& path, ConfigOptionStruct* table, int count,
                   ConfigUnknownOptions unknown) {
  ConfigProblem problem = ConfigReadStream(file, table, count, unknown);
  // The file is closed before the report, because std::exit does not come back here.
  std::fclose(file);
  if (problem.error == kConfigOk) return;
  std::fprintf(stderr, "Config. file error [%s line %d]: ", AbsolutePath(path).c_str(), problem.line);
  std::fputs(ConfigProblemMessage(problem).c_str(), stderr);
  std::exit(kConfigErrorExit);
}

// Opens the configuration file found at `path`; one that cannot be read (a
// FIFO, a device, a file the user may not read) is skipped with a warning
// that says why, and the defaults stay.
std::FILE* OpenFoundFile(const std::string& path) {
  std::string why;
  std::FILE* file = OpenRegularFile(path, &why);
  if (file == nullptr)
    std::fprintf(stderr, "Warning: Config. file %s not read: %s.\n", AbsolutePath(path).c_str(), why.c_str());
  return file;
}

}  // namespace

void ConfigReadFile(const char* program_name, ConfigOptionStruct* table, int count) {
  std::string file_name = ConfigFileName(program_name);
  std::optional<std::string> found = SearchProgramFile(file_name);
  if (!found) {
    std::fprintf(stderr, "Warning: No config. file (%s) found.\n", file_name.c_str());
    return;
  }
  // Unknown option names are refused here, unlike in ConfigReadForeignFile.
  if (std::FILE* file = OpenFoundFile(*found)) ReadFoundFile(file, *found, table, count, ConfigUnknownOptions::kRefuse);
}

void ConfigReadForeignFile(const char* program_name, ConfigOptionStruct* table, int count) {
  std::optional<std::string> found = SearchProgramFile(ConfigFileName(program_name));
  if (!found) return;
  if (std::FILE* file = OpenFoundFile(*found)) ReadFoundFile(file, *found, table, count, ConfigUnknownOptions::kSkip);
}

void ConfigPrintDefaults(const ConfigOptionStruct* table, int count) {
  std::fputs("\nCurrent defaults:\n\n", stderr);
  for (int i = 0; i < count; ++i) {
    const ConfigOptionStruct& o = table[i];
    // Each value is read through VarPtr with the type its code promises. Entries with any other
    // code print nothing, and a boolean prints TRUE for any nonzero value.
    switch (o.VarType) {
      case CONFIG_BOOLEAN:
        std::fprintf(stderr, *static_cast<int16_t*>(o.VarPtr) ? "\t%-20s = TRUE\n" : "\t%-20s = FALSE\n", o.Name);
        break;
      case CONFIG_INTEGER:
        std::fprintf(stderr, "\t%-20s = %d\n", o.Name, *static_cast<int16_t*>(o.VarPtr));
        break;
      case CONFIG_REAL:
        std::fprintf(stderr, "\t%-20s = %g\n", o.Name, static_cast<double>(*static_cast<float*>(o.VarPtr)));
        break;
      case CONFIG_STRING:
        std::fprintf(stderr, "\t%-20s = \"%s\"\n", o.Name, static_cast<std::string*>(o.VarPtr)->c_str());
        break;
      default:
        break;
    }
  }
}
