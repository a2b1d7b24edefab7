// Input scripts (KELP_INPUT): a text file whose lines stand in for the user's
// mouse, keyboard and joystick, so that tests and demos drive the real programs.
//
//   move X Y                     the mouse moves to screen pixel X, Y
//   click X Y [left|right|both|middle]
//                                a movement to X, Y when the mouse is elsewhere,
//                                then a press and a release there (left by default)
//   press X Y [button]           a button goes down at X, Y
//   release X Y                  every button goes up at X, Y
//   key K                        one key: a single character, a decimal key code
//                                (two or more digits), or a name (Enter, F1, ...)
//   type TEXT                    every character after "type " as a key
//   joy DX DY [0|1|both]         one joystick reading: the stick off centre by
//                                DX, DY raw counts, with the buttons held
//   wheel X Y N [ctrl|shift|alt]...
//                                a movement to X, Y when the mouse is elsewhere,
//                                then the wheel turned N notches there (positive
//                                away from the user, -127..127, not 0), with the
//                                keys named held
//   snapshot FILE.png            writes the screen as the user sees it
//   # ...                        a comment; blank lines are skipped too
//
// The player feeds one device event at a time, and only when the program polls
// and finds every device empty.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class ScriptOp { None, Move, Click, Press, Release, Key, Type, Joy, Snapshot, Wheel };

// One parsed line.
struct ScriptLine {
  ScriptOp Op = ScriptOp::None;  // None: a blank or comment line
  int X = 0, Y = 0;              // move/click/press/release: screen pixel; joy: deflection
  int Buttons = 1;               // click/press: mouse button bits (1 left, 2 right, 4 middle)
  bool Joy0 = false, Joy1 = false;  // joy: buttons 0 and 1 held
  std::vector<int> Keys;         // key/type: the toolkit's key codes (1..255, 256 + scan code)
  std::string File;              // snapshot: the file to write
  int Steps = 0;                 // wheel: notches, positive away from the user
  int Shift = 0;                 // wheel: keys held (ShiftFlag bits of input_devices.h)
};

// Parses one line (without its line end; a trailing "\r" is dropped).
// Returns false with a message when the line is not understood.
bool ParseScriptLine(std::string_view text, ScriptLine* out, std::string* error);

// The key code of a key name (Enter, Esc, Up, F1 ...; any case), or 0.
int ScriptKeyCode(std::string_view name);

// What the player calls for the lines that are not device input.
struct InputScriptHooks {
  // Writes the screen to a PNG file; false with a message on failure.
  std::function<bool(const std::string& file, std::string* error)> snapshot;
  // The script is exhausted.  Default: says so on standard error, exit status 3.
  std::function<void()> exhausted;
  // A line is not understood.  Default: names the file and line on standard
  // error, exit status 2.
  std::function<void(const std::string& message)> bad_line;
};

// Exit statuses of a scripted run that cannot go on.
constexpr int kScriptExhaustedStatus = 3;
constexpr int kScriptBadLineStatus = 2;

// Starts playing the script in file `path`; false with a message when it cannot be read.
bool InputScriptOpen(const std::string& path, std::string* error);
// Starts playing a script held in memory (`name` is used in messages).
void InputScriptOpenText(std::string text, const std::string& name);
// True while a script is being played.
bool InputScriptActive();
// Stops playing (the script is closed; nothing more is fed).
void InputScriptClose();
// Replaces the hooks; unset members keep their defaults.
void InputScriptSetHooks(InputScriptHooks hooks);
InputScriptHooks InputScriptGetHooks();
// Feeds the next device event of the script, reading lines as needed.
void InputScriptFeedOne();
