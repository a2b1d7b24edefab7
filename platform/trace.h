// The trace (KELP_TRACE): one line per thing a user would notice, appended to
// the file the variable names, so that tests can follow a session's flow.
//
// Every line is a kind word followed by its fields, separated by one blank.
// Texts are written in double quotes with C escapes (\" \\ \n \t and \xHH for
// other control bytes); numbers are plain decimal.
//
//   beep FREQUENCY MILLISECONDS
//   fatal "TEXT"
//   message "TEXT"                a status message is shown
//   erase "TEXT"                  the status message is erased
//   query "TEXT" "ANSWER"         a query and the user's answer
//   menu "TITLE" "CHOICE"         a menu (its title, or its first item) and the
//                                 chosen item; the word none when aborted
//   list "TITLE" "CHOICE"         a list and the chosen line; none when aborted
#pragma once

#include <string>
#include <string_view>

// Where the trace goes: the file named by KELP_TRACE, read at the first line;
// a relative name is taken from the directory the program started in.
constexpr const char* kTraceVariable = "KELP_TRACE";

void TraceBeep(int frequency, int milliseconds);
void TraceFatal(std::string_view text);
void TraceMessageShown(std::string_view text);
void TraceMessageErased(std::string_view text);
void TraceQuery(std::string_view text, std::string_view answer);
// `choice` null: the menu or list was left without a choice.
void TraceMenu(std::string_view title, const std::string* choice);
void TraceList(std::string_view title, const std::string* choice);

// A text in the trace's quoted form.
std::string TraceQuote(std::string_view text);

// Sends the trace to `path` from now on (empty: no trace), in place of
// KELP_TRACE; a relative name is taken from the current directory.
void TraceSetFile(const std::string& path);
