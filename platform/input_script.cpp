// Input script parser and player.
#include "platform/input_script.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "platform/input_devices.h"

namespace {

// ---- Parsing ----

constexpr int kExtendedKey = 256;  // key codes of extended keys are 256 + the scan code
// 511, the largest key code `ParseKey` takes as a number: 256 plus the highest scan code a byte
// can hold.
constexpr int kMaxKeyCode = kExtendedKey + 255;

struct KeyName {
  std::string_view name;
  int code;
};

// Names are matched in any case through `SameLetters`. Enter, Space, Tab, Esc and Backspace give
// their ASCII codes, and the cursor-block names give 256 + scan code. F1..F10 are not listed here
// because `ScriptKeyCode` works them out.
const KeyName kKeyNames[] = {
    {"Enter", 13},
    {"Space", 32},
    {"Tab", 9},
    {"Esc", 27},
    {"Backspace", 8},
    {"Up", kExtendedKey + ScanUp},
    {"Down", kExtendedKey + ScanDown},
    {"Left", kExtendedKey + ScanLeft},
    {"Right", kExtendedKey + ScanRight},
    {"Home", kExtendedKey + ScanHome},
    {"End", kExtendedKey + ScanEnd},
    {"PgUp", kExtendedKey + ScanPgUp},
    {"PgDn", kExtendedKey + ScanPgDn},
    {"Ins", kExtendedKey + ScanIns},
    {"Del", kExtendedKey + ScanDel},
};

// Only ASCII A..Z are folded to lower case; every other byte must match exactly, and the lengths
// must be equal.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Only space and tab count as blanks, so any other character, such as a stray '\r' inside a line,
// is part of a word.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Runs of blanks separate words, and no empty word is produced; a blank or empty string gives no
// words.
std::vector<std::string_view> SplitWords(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// A whole decimal number within [lo, hi].
bool ParseNumber(std::string_view word, int lo, int hi, int* out) {
  if (word.empty()) return false;
  const char* begin = word.data();
  // A leading '+' is stepped over by hand because `from_chars` takes only a '-' sign.
  if (*begin == '+') ++begin;
  long long value = 0;
  // The number is read into a long long, so a value beyond int is caught by the range test instead
  // of being cut down.
  auto [end, ec] = std::from_chars(begin, word.data() + word.size(), value);
  // The whole word must be consumed: "12x" fails even though "12" parses.
  if (ec != std::errc() || end != word.data() + word.size() || value < lo || value > hi) return false;
  *out = static_cast<int>(value);
  return true;
}

// Decodes the UTF-8 text into code points; a byte that starts no valid
// sequence stands for itself (a Latin-1 file).
std::vector<int> DecodeCharacters(std::string_view text) {
  std::vector<int> codes;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The number of continuation bytes comes from the lead byte: 110xxxxx gives 1, 1110xxxx gives
    // 2 and 11110xxx gives 3. Any other byte gives 0 and is kept as itself.
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
    int code = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    // `i + extra < text.size()` requires every continuation byte to lie inside the text. For
    // example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is 233 (é).
    bool valid = extra > 0 && i + extra < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      unsigned char cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) valid = false;
      code = (code << 6) | (cont & 0x3F);
    }
    if (valid) {
      codes.push_back(code);
      i += extra + 1;
    } else {
      // Only the lead byte is kept; the byte after it is examined afresh as a possible start.
      codes.push_back(c);
      ++i;
    }
  }
  return codes;
}

// `*buttons` is left untouched when no name matches; "both" gives left and right together.
bool ParseMouseButton(std::string_view word, int* buttons) {
  struct ButtonName {
    std::string_view name;
    int bits;
  };
  static const ButtonName kButtons[] = {
      {"left", MouseButtonLeft},
      {"right", MouseButtonRight},
      {"both", MouseButtonLeft | MouseButtonRight},
      {"middle", MouseButtonMiddle},
  };
  for (const ButtonName& b : kButtons) {
    if (SameLetters(word, b.name)) {
      *buttons = b.bits;
      return true;
    }
  }
  return false;
}

// The order of the tests decides the meaning. A single character is tried first, so "1" is '1'
// (49) and not key code 1. Names come next, so "F1" is the function key. Only after that is a word
// starting with a digit read as a key code, so "13" gives 13 (Enter).
bool ParseKey(std::string_view arg, int* code, std::string* error) {
  std::vector<int> chars = DecodeCharacters(arg);
  if (chars.size() == 1) {
    // A single character beyond Latin-1, for example U+20AC, has no key code and is refused.
    if (chars[0] < 1 || chars[0] > 255) {
      *error = "key: the character has no key code (beyond 255)";
      return false;
    }
    *code = chars[0];
    return true;
  }
  // `ScriptKeyCode` returns 0 for an unknown name, and that 0 falls through to the number test.
  if (int named = ScriptKeyCode(arg)) {
    *code = named;
    return true;
  }
  if (!arg.empty() && arg[0] >= '0' && arg[0] <= '9') {
    if (!ParseNumber(arg, 1, kMaxKeyCode, code)) {
      *error = "key: a key code is 1..511";
      return false;
    }
    return true;
  }
  *error = "key: unknown key \"" + std::string(arg) + "\"";
  return false;
}

// `words[0]` is the command. X and Y must be the next two words, within the 16-bit signed range.
// Any words after them are left for the caller to check.
bool ParsePosition(const std::vector<std::string_view>& words, ScriptLine* out, std::string* error) {
  if (words.size() < 3 || !ParseNumber(words[1], -32768, 32767, &out->X) ||
      !ParseNumber(words[2], -32768, 32767, &out->Y)) {
    *error = std::string(words[0]) + ": needs X and Y as whole numbers";
    return false;
  }
  return true;
}

}  // namespace

// The table names are tried first, then 'F' or 'f' followed by 1..10. For example, "f10" gives 256
// + 59 + 9 = 324, which is kKeyF10. F11 and F12 have no name.
int ScriptKeyCode(std::string_view name) {
  for (const KeyName& k : kKeyNames) {
    if (SameLetters(name, k.name)) return k.code;
  }
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    // `name[1] != '+'` refuses "F+1", which `ParseNumber` alone would accept.
    if (ParseNumber(name.substr(1), 1, 10, &n) && name[1] != '+') return kExtendedKey + ScanF1 + n - 1;
  }
  return 0;
}

// `*out` is reset first, so a blank or comment line returns true with Op None. Command words are
// matched case-sensitively, unlike key and button names.
bool ParseScriptLine(std::string_view text, ScriptLine* out, std::string* error) {
  *out = ScriptLine{};
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  std::string_view trimmed = Trim(text);
  // A '#' counts as a comment only as the first non-blank character of the line.
  if (trimmed.empty() || trimmed.front() == '#') return true;

  size_t wordEnd = 0;
  while (wordEnd < trimmed.size() && !IsBlank(trimmed[wordEnd])) ++wordEnd;
  std::string_view command = trimmed.substr(0, wordEnd);
  std::vector<std::string_view> words = SplitWords(trimmed);

  if (command == "type") {
    // Everything after the one blank that follows the word is typed, blanks included.
    std::string_view rest = text.substr(text.find("type") + 4);
    // Exactly one separating character is dropped: "type  a" types " a". A bare "type" gives a
    // Type line with no keys.
    if (!rest.empty()) rest.remove_prefix(1);
    for (int c : DecodeCharacters(rest)) {
      if (c < 1 || c > 255) {
        *error = "type: a character has no key code (0 or beyond 255)";
        return false;
      }
      out->Keys.push_back(c);
    }
    out->Op = ScriptOp::Type;
    return true;
  }
  if (command == "key") {
    std::string_view arg = Trim(trimmed.substr(wordEnd));
    if (arg.empty()) {
      // "key", its separating blank and one more blank: the space bar.
      std::string_view raw = text.substr(text.find("key") + 3);
      if (raw == "  ") arg = raw.substr(1);
    }
    if (arg.empty()) {
      *error = "key: needs a key";
      return false;
    }
    int code = 0;
    if (!ParseKey(arg, &code, error)) return false;
    out->Keys.push_back(code);
    out->Op = ScriptOp::Key;
    return true;
  }
  if (command == "move" || command == "release") {
    if (!ParsePosition(words, out, error)) return false;
    // move and release take exactly X and Y.
    if (words.size() > 3) {
      *error = std::string(command) + ": too many words";
      return false;
    }
    out->Op = command == "move" ? ScriptOp::Move : ScriptOp::Release;
    return true;
  }
  if (command == "click" || command == "press") {
    if (!ParsePosition(words, out, error)) return false;
    out->Buttons = MouseButtonLeft;
    // With no fourth word the button stays left; a fifth word is refused.
    if (words.size() > 4 || (words.size() == 4 && !ParseMouseButton(words[3], &out->Buttons))) {
      *error = std::string(command) + ": the button is left, right, both or middle";
      return false;
    }
    out->Op = command == "click" ? ScriptOp::Click : ScriptOp::Press;
    return true;
  }
  if (command == "joy") {
    if (!ParsePosition(words, out, error)) return false;
    // With no button word, neither joystick button is held. DX and DY are not checked against the
    // raw range here.
    if (words.size() == 4) {
      if (words[3] == "0") {
        out->Joy0 = true;
      } else if (words[3] == "1") {
        out->Joy1 = true;
      } else if (SameLetters(words[3], "both")) {
        out->Joy0 = out->Joy1 = true;
      } else {
        *error = "joy: the button is 0, 1 or both";
        return false;
      }
    } else if (words.size() > 4) {
      *error = "joy: too many words";
      return false;
    }
    out->Op = ScriptOp::Joy;
    return true;
  }
  if (command == "wheel") {
    if (!ParsePosition(words, out, error)) return false;
    if (words.size() < 4 || !ParseNumber(words[3], -127, 127, &out->Steps) || out->Steps == 0) {
      *error = "wheel: needs the notches, -127..127 and not 0, after X and Y";
      return false;
    }
    struct HeldKey {
      std::string_view name;
      int flag;
    };
    static const HeldKey kHeld[] = {{"ctrl", ShiftFlagCtrl}, {"shift", ShiftFlagLeftShift}, {"alt", ShiftFlagAlt}};
    // Every word after the notches names a held key. The flags are ORed, so naming a key twice
    // does nothing more, and "shift" means the left Shift key.
    for (size_t i = 4; i < words.size(); ++i) {
      const HeldKey* found = nullptr;
      for (const HeldKey& k : kHeld)
        if (SameLetters(words[i], k.name)) found = &k;
      if (!found) {
        *error = "wheel: the keys held are ctrl, shift or alt";
        return false;
      }
      out->Shift |= found->flag;
    }
    out->Op = ScriptOp::Wheel;
    return true;
  }
  if (command == "snapshot") {
    // The file name is the rest of the line, so blanks inside it are kept.
    std::string_view file = Trim(trimmed.substr(wordEnd));
    if (file.empty()) {
      *error = "snapshot: needs a file name";
      return false;
    }
    out->File = std::string(file);
    out->Op = ScriptOp::Snapshot;
    return true;
  }
  *error = "unknown command \"" + std::string(command) + "\"";
  return false;
}

// ---- Playing ----

namespace {

// One device event, the unit the player feeds.
struct ScriptAtom {
  // MouseButtons: the buttons of a click change where the mouse is, as a
  // real click's do.
  enum Kind { MouseMove, MousePress, MouseRelease, MouseButtons, Key, Joy, Snapshot, Wheel } kind = MouseMove;
  int x = 0, y = 0, buttons = 0;
  int steps = 0, shift = 0;  // wheel
  int key = 0;
  bool joy0 = false, joy1 = false;
  std::string file;
};

// `in` is null while no script plays. `atoms` holds the device events of lines already read that
// have not yet been fed.
struct ScriptPlayer {
  std::unique_ptr<std::istream> in;
  std::string name;
  int lineNumber = 0;
  std::deque<ScriptAtom> atoms;
  InputScriptHooks hooks;
  // Where the script started playing: a relative snapshot name is taken from
  // there, wherever the program has changed its directory to since.
  std::filesystem::path directory;
};

// There is a single player, so opening a script replaces the one playing.
ScriptPlayer player;

void StartPlaying(std::unique_ptr<std::istream> in, const std::string& name) {
  player.in = std::move(in);
  player.name = name;
  player.lineNumber = 0;
  player.atoms.clear();
  std::error_code ec;
  // If the current directory cannot be found, `directory` is empty, and a relative snapshot name
  // then resolves against whatever the current directory is when the snapshot is written.
  player.directory = std::filesystem::current_path(ec);
}

void DefaultExhausted() {
  std::fprintf(stderr, "KELP_INPUT: input script %s exhausted\n", player.name.c_str());
  std::exit(kScriptExhaustedStatus);
}

void DefaultBadLine(const std::string& message) {
  std::fprintf(stderr, "KELP_INPUT: %s\n", message.c_str());
  std::exit(kScriptBadLineStatus);
}

ScriptAtom MouseAtom(ScriptAtom::Kind kind, int x, int y, int buttons = 0) {
  ScriptAtom atom;
  atom.kind = kind;
  atom.x = x;
  atom.y = y;
  atom.buttons = buttons;
  return atom;
}

// Turns one parsed line into atoms at the back of the queue. A None line adds nothing, so
// `ReadMoreAtoms` goes on reading.
void ExpandLine(const ScriptLine& line) {
  auto add = [](ScriptAtom atom) { player.atoms.push_back(std::move(atom)); };
  switch (line.Op) {
    case ScriptOp::None:
      break;
    case ScriptOp::Move:
      add(MouseAtom(ScriptAtom::MouseMove, line.X, line.Y));
      break;
    case ScriptOp::Click:
      // The release follows the press where the mouse then is: when the
      // press opened a pop-up that put the cursor on its first entry, the
      // release leaves it there, as in the window.
      add(MouseAtom(ScriptAtom::MouseMove, line.X, line.Y));
      add(MouseAtom(ScriptAtom::MouseButtons, line.X, line.Y, line.Buttons));
      add(MouseAtom(ScriptAtom::MouseButtons, line.X, line.Y, 0));
      break;
    case ScriptOp::Press:
      // The press is reported at X, Y together with the buttons already held, so pressing a second
      // button keeps the first one down.
      add(MouseAtom(ScriptAtom::MousePress, line.X, line.Y, line.Buttons));
      break;
    case ScriptOp::Release:
      add(MouseAtom(ScriptAtom::MouseRelease, line.X, line.Y));
      break;
    case ScriptOp::Key:
    case ScriptOp::Type:
      // "type abc" becomes three Key atoms, and each is fed on a separate poll.
      for (int code : line.Keys) {
        ScriptAtom atom;
        atom.kind = ScriptAtom::Key;
        atom.key = code;
        add(atom);
      }
      break;
    case ScriptOp::Joy: {
      // For a joystick atom, x and y carry the deflection, not a screen position.
      ScriptAtom atom = MouseAtom(ScriptAtom::Joy, line.X, line.Y);
      atom.joy0 = line.Joy0;
      atom.joy1 = line.Joy1;
      add(atom);
      break;
    }
    case ScriptOp::Wheel: {
      add(MouseAtom(ScriptAtom::MouseMove, line.X, line.Y));
      ScriptAtom atom = MouseAtom(ScriptAtom::Wheel, line.X, line.Y);
      atom.steps = line.Steps;
      atom.shift = line.Shift;
      add(atom);
      break;
    }
    case ScriptOp::Snapshot: {
      ScriptAtom atom;
      atom.kind = ScriptAtom::Snapshot;
      atom.file = line.File;
      add(atom);
      break;
    }
  }
}

// Hands one atom to its device.  False when it changed nothing there (a
// movement to where the mouse already is).
bool DeliverAtom(const ScriptAtom& atom) {
  int x = 0, y = 0, held = 0;
  // The held buttons are read first so that a plain move keeps them down, which lets a script drag
  // with the mouse.
  MouseDriverGetState(&x, &y, &held);
  switch (atom.kind) {
    case ScriptAtom::MouseMove:
      return MouseDriverReport(atom.x, atom.y, held);
    case ScriptAtom::MousePress:
      return MouseDriverReport(atom.x, atom.y, held | atom.buttons);
    case ScriptAtom::MouseRelease:
      return MouseDriverReport(atom.x, atom.y, 0);
    case ScriptAtom::MouseButtons:
      // A nonzero value adds buttons to those held; zero releases every button, at the driver's
      // current position.
      return MouseDriverReportButtons(atom.buttons ? held | atom.buttons : 0);
    case ScriptAtom::Key:
      KeyboardBiosPut(BiosKeyOfCode(atom.key));
      // This counts as delivered even when the full buffer drops the keystroke.
      return true;
    case ScriptAtom::Wheel: {
      // The keys are held for the turn only: the script's keys are typed,
      // never held.
      KeyboardBiosSetShiftFlags(atom.shift);
      const bool turned = MouseDriverReportWheel(atom.steps);
      KeyboardBiosSetShiftFlags(0);
      return turned;
    }
    case ScriptAtom::Joy:
      // The deflection is added to the centre, so "joy 10 -5" reads as 138, 123. No clamping is
      // done here.
      JoystickBiosMomentary(kJoystickRawCentre + atom.x, kJoystickRawCentre + atom.y, atom.joy0, atom.joy1);
      return true;
    case ScriptAtom::Snapshot: {
      std::string error;
      if (!player.hooks.snapshot) {
        std::fprintf(stderr, "KELP_INPUT: snapshot %s: no screen to write\n", atom.file.c_str());
      } else if (!player.hooks.snapshot((player.directory / atom.file).string(), &error)) {
        std::fprintf(stderr, "KELP_INPUT: snapshot %s: %s\n", atom.file.c_str(), error.c_str());
      }
      // A failed snapshot is only reported, and it still counts as a fed event.
      return true;
    }
  }
  return false;
}

// The longest script line taken; a longer one (a device that never sends
// a line end) ends the script instead of filling memory.
constexpr size_t kScriptLineMax = 1024 * 1024;

// Reads one line into `text` without its line end: false at the end of
// the script, and false with `*too_long` set for a line beyond the limit.
bool ReadScriptLine(std::istream& in, std::string& text, bool* too_long) {
  text.clear();
  std::streambuf* buffer = in.rdbuf();
  for (;;) {
    // Bytes are read straight from the stream buffer, so no line is ever held beyond the limit.
    int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      // Setting eofbit makes the `*player.in` test in `ReadMoreAtoms` stop at the end.
      in.setstate(std::ios::eofbit);
      // A last line with no final '\n' is still returned.
      return !text.empty();
    }
    if (c == '\n') return true;
    // The limit is tested before each byte is appended, so a line of exactly `kScriptLineMax`
    // bytes still passes.
    if (text.size() == kScriptLineMax) {
      *too_long = true;
      return false;
    }
    text += static_cast<char>(c);
  }
}

// Reads lines until one gives atoms; false at the end of the script.
bool ReadMoreAtoms() {
  std::string text;
  bool too_long = false;
  while (player.in && *player.in && ReadScriptLine(*player.in, text, &too_long)) {
    ++player.lineNumber;
    ScriptLine line;
    std::string error;
    // If the bad-line hook returns, the line is skipped and reading goes on.
    if (!ParseScriptLine(text, &line, &error)) {
      std::string message = player.name + ":" + std::to_string(player.lineNumber) + ": " + error;
      if (player.hooks.bad_line) {
        player.hooks.bad_line(message);
      } else {
        DefaultBadLine(message);
      }
      continue;
    }
    ExpandLine(line);
    // Lines that give no atoms, such as blanks and comments, are read past in this loop.
    if (!player.atoms.empty()) return true;
  }
  if (too_long) {
    // `lineNumber + 1` is used because the overlong line was never counted.
    std::string message = player.name + ":" + std::to_string(player.lineNumber + 1) + ": line too long";
    player.in.reset();  // nothing after it is read
    if (player.hooks.bad_line) {
      player.hooks.bad_line(message);
    } else {
      DefaultBadLine(message);
    }
  }
  return false;
}

}  // namespace

bool InputScriptOpen(const std::string& path, std::string* error) {
  // A directory opens as a stream that reads nothing: it would pass for a
  // script that ran out, and end the program as if it had played.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    *error = "cannot open input script " + path + ": it is a directory";
    return false;
  }
  // The file is opened in binary mode, so a '\r' before each line end reaches `ParseScriptLine`,
  // which drops it.
  auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*file) {
    *error = "cannot open input script " + path;
    return false;
  }
  StartPlaying(std::move(file), path);
  return true;
}

void InputScriptOpenText(std::string text, const std::string& name) {
  StartPlaying(std::make_unique<std::istringstream>(std::move(text)), name);
}

// Stays true after the script is exhausted, since that leaves the stream in place; only
// `InputScriptClose` or an overlong line clears it.
bool InputScriptActive() { return player.in != nullptr; }

void InputScriptClose() {
  player.in.reset();
  player.atoms.clear();
}

// All hooks are replaced together. Each hook is tested when it is needed, so an empty member falls
// back to its default then.
void InputScriptSetHooks(InputScriptHooks hooks) { player.hooks = std::move(hooks); }

InputScriptHooks InputScriptGetHooks() { return player.hooks; }

void InputScriptFeedOne() {
  if (!player.in) return;
  for (;;) {
    // Atoms that change nothing are dropped in this loop, so each call feeds at most one effective
    // event or reports exhaustion. Once the stream is at its end, every later call reports
    // exhaustion again.
    if (player.atoms.empty() && !ReadMoreAtoms()) {
      if (player.hooks.exhausted) {
        player.hooks.exhausted();
      } else {
        DefaultExhausted();
      }
      return;
    }
    ScriptAtom atom = std::move(player.atoms.front());
    player.atoms.pop_front();
    if (DeliverAtom(atom)) return;
  }
}
