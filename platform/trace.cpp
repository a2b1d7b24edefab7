// Trace lines, appended and flushed one at a time so that a program that ends
// abruptly still leaves every line it wrote.
#include "platform/trace.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string CurrentDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// A relative trace file is named from where the program started: the editor
// changes its directory (library commands, the directory command), and the
// trace must not be scattered over the directories it visits.
const std::string startDirectory = CurrentDirectory();

std::string AbsolutePath(const std::string& path, const std::string& base) {
  if (path.empty() || path.front() == '/' || base.empty()) return path;
  return base + "/" + path;
}

struct TraceState {
  bool decided = false;  // the file has been chosen (from KELP_TRACE or TraceSetFile)
  std::string path;      // empty: no trace
  bool warned = false;   // the file could not be opened and the user was told once
};

TraceState trace;

void TraceWrite(const std::string& line) {
  if (!trace.decided) {
    const char* env = std::getenv(kTraceVariable);
    trace.path = AbsolutePath(env ? env : "", startDirectory);
    trace.decided = true;
  }
  if (trace.path.empty()) return;
  // Opened for every line: the file stays complete whatever ends the program,
  // and the lines are few (one per thing the user notices).
  std::FILE* f = std::fopen(trace.path.c_str(), "a");
  if (!f) {
    // Standard error, not output: output goes to /dev/null while the screen is open.
    if (!trace.warned) std::fprintf(stderr, "%s: cannot write %s: %s\n", kTraceVariable, trace.path.c_str(), std::strerror(errno));
    trace.warned = true;
    return;
  }
  std::fputs(line.c_str(), f);
  std::fputc('\n', f);
  std::fclose(f);
}

std::string ChoiceField(const std::string* choice) { return choice ? TraceQuote(*choice) : "none"; }

}  // namespace

std::string TraceQuote(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

void TraceBeep(int frequency, int milliseconds) {
  TraceWrite("beep " + std::to_string(frequency) + " " + std::to_string(milliseconds));
}

void TraceFatal(std::string_view text) { TraceWrite("fatal " + TraceQuote(text)); }

void TraceMessageShown(std::string_view text) { TraceWrite("message " + TraceQuote(text)); }

void TraceMessageErased(std::string_view text) { TraceWrite("erase " + TraceQuote(text)); }

void TraceQuery(std::string_view text, std::string_view answer) {
  TraceWrite("query " + TraceQuote(text) + " " + TraceQuote(answer));
}

void TraceMenu(std::string_view title, const std::string* choice) {
  TraceWrite("menu " + TraceQuote(title) + " " + ChoiceField(choice));
}

void TraceList(std::string_view title, const std::string* choice) {
  TraceWrite("list " + TraceQuote(title) + " " + ChoiceField(choice));
}

void TraceSetFile(const std::string& path) {
  trace.path = AbsolutePath(path, CurrentDirectory());
  trace.decided = true;
  trace.warned = false;
}
