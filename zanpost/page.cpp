/*
 * Keeps the page state of the one run (the font name and whether the page is open) and writes the
 * EPS page frame around the drawing. ZanpostSetFontName must come before ZanpostOpenPage, because
 * the prolog selects the font that is current at that moment. ZanpostOpenPage writes the prolog to
 * standard output with the local time, marks the page open and registers ClosePage with
 * OutputSetExitHook. ZanpostExit and ZanpostFatal pass straight to OutputExit and OutputFatal.
 */
#include "zanpost/page.h"

#include <cstdlib>

#include "schematic/output_program.h"

namespace {

// Program-wide page state of the one run.
struct PageState {
  std::string font_name = kDefaultFontName;
  bool open = false;
};

// The state is a function-local static, built on the first call, so every function here shares the
// one instance.
PageState& Page() {
  static PageState state;
  return state;
}

const char* const kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The prolog's lines after the date, up to the coordinate set-up.
const char* const kPrologBody =
    "%%EndComments\n"
    "%%\n"
    "\n"
    "/line {\n"
    "    newpath\n"
    "    moveto\n"
    "    lineto\n"
    "    stroke\n"
    "} def\n"
    "\n"
    "gsave\n"
    "1 setlinewidth\n"
    "1 setlinecap\n"
    "1 setlinejoin\n"
    "72 72 scale\t\t\t\t%% Talk inches\n"
    "7.0 10.5 translate -90 rotate\t\t%% 0.5 inch border from all sides\n";

// Drawing units to inches: 10 inches span 1024 device units.
constexpr double kScale = 0.009765625;
// 12 is the font height the prolog selects; 7 is the stringheight value written with every font
// selection.
constexpr int kNormalFontHeight = 12;
constexpr int kStringHeight = 7;

// Closes the page and reports whether everything reached standard output.
bool ClosePage() {
  PageState& page = Page();
  // Clearing open before the trailer is written means the trailer is written at most once, however
  // many exit paths reach here.
  if (page.open) {
    page.open = false;
    PostWriteTrailer(stdout);
  }
  // ferror also catches a buffered write that failed earlier, even when this final flush succeeds.
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

}  // namespace

std::string PostCreationDate(const std::tm& when) {
  char buf[64];
  // A weekday or month outside the tables falls back to index 0, so the arrays are never read out
  // of bounds; tm_year counts from 1900, so 92 prints as 1992.
  int wday = when.tm_wday >= 0 && when.tm_wday < 7 ? when.tm_wday : 0;
  int mon = when.tm_mon >= 0 && when.tm_mon < 12 ? when.tm_mon : 0;
  std::snprintf(buf, sizeof buf, "%s %s %02d %02d:%02d:%02d %4d", kWeekdays[wday], kMonths[mon], when.tm_mday,
                when.tm_hour, when.tm_min, when.tm_sec, when.tm_year + 1900);
  return buf;
}

void PostSelectFont(std::FILE* out, const std::string& font_name, int height) {
  // The y axis of the page points down (the prolog scales by -kScale), so the font matrix uses -H
  // to keep glyphs upright.
  std::fprintf(out, "/%s findfont [%d 0 0 -%d 0 0] makefont setfont\n", font_name.c_str(), height, height);
  std::fprintf(out, "/stringheight %d def\n", kStringHeight);
}

void PostWriteProlog(std::FILE* out, const std::string& title, const std::string& font_name,
                     const std::tm& when) {
  std::fputs("%!PS-Adobe-2.0 EPSF-1.2\n", out);
  std::fputs("%%BoundingBox: 36 36 540 756\n", out);
  // A line end in a file name would end the comment and put the rest of
  // the name on a line of PostScript code of its own.
  std::string one_line = title;
  for (char& c : one_line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(out, "%%%%Title: %s\n", one_line.c_str());
  std::fputs("%%Creator: Zanpost\n", out);
  std::fprintf(out, "%%%%CreationDate: %s\n", PostCreationDate(when).c_str());
  std::fputs(kPrologBody, out);
  // With %lf's six decimals, kScale is written as 0.009766 and -0.009766.
  std::fprintf(out, "%lf %lf scale\t\t%% Move to ZDL coordinates\n", kScale, -kScale);
  PostSelectFont(out, font_name, kNormalFontHeight);
}

void PostWriteTrailer(std::FILE* out) {
  std::fputs("showpage\n", out);
  std::fputs("grestore\n", out);
}

void ZanpostSetFontName(const std::string& font_name) { Page().font_name = font_name; }

bool IsPostScriptName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    // This rejects space and all control bytes (at or below ' '), and DEL and every non-ASCII byte
    // (127 and up).
    if (u <= ' ' || u >= 127) return false;
    switch (c) {
      case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
        return false;
      default:
        break;
    }
  }
  return true;
}

std::string BadFontNameMessage(std::string_view name) {
  std::string shown;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    // Any byte outside printable ASCII is shown as its hex code, so a tab appears as \x09.
    if (u >= ' ' && u < 127) {
      shown += c;
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", u);
      shown += code;
    }
  }
  return "Font name \"" + shown + "\" is not a valid PostScript name";
}

const std::string& ZanpostFontName() { return Page().font_name; }

void ZanpostOpenPage(const std::string& title) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  PostWriteProlog(stdout, title, Page().font_name, local);
  // The page is marked open only after the prolog is written, so the exit hook writes a trailer
  // only for a page that has a prolog.
  Page().open = true;
  // Every exit from now on, fatal ones included, closes the page.
  OutputSetExitHook(ClosePage, "Failed to write the page to standard output");
}

void ZanpostExit(int status) { OutputExit(status); }

void ZanpostFatal(const std::string& message) { OutputFatal(message); }
