// Zanpost's page frame: the prolog that opens the single EPS page, the
// trailer that closes it, the font selection, and the exit paths, which
// close an open page before the program ends (fatal paths included), so the
// output is always a closed page.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

// Font of every text unless zanpost.cfg (FontName) or -f names another.
constexpr const char* kDefaultFontName = "Times-Roman";
// Exit status of every fatal message.
constexpr int kZanpostFatalExit = 70;

// Writes the prolog: the EPS header comments (`title` is the drawing file
// name as typed, `when` the local time of the run), the "line" procedure,
// the page set-up and the font selection at size 12.
void PostWriteProlog(std::FILE* out, const std::string& title, const std::string& font_name,
                     const std::tm& when);

// "/FONT findfont [H 0 0 -H 0 0] makefont setfont" and the string height.
void PostSelectFont(std::FILE* out, const std::string& font_name, int height);

// "showpage" and "grestore".
void PostWriteTrailer(std::FILE* out);

// The "%%CreationDate:" text of a time: "Thu Dec 03 19:49:25 1992".
std::string PostCreationDate(const std::tm& when);

// The font name the page uses; set before the page is opened.
void ZanpostSetFontName(const std::string& font_name);

// True when `name` may follow "/" in PostScript as one name: not empty,
// printable ASCII only, no white space and none of the delimiters
// ()<>[]{}/%.  Anything else would end the name and let the rest of the
// text run as PostScript code.
bool IsPostScriptName(std::string_view name);

// The refusal of a font name that is not a PostScript name, with the name
// shown printable: "Font name \"%s\" is not a valid PostScript name".
std::string BadFontNameMessage(std::string_view name);
const std::string& ZanpostFontName();

// Writes the prolog to standard output with the current local time and
// marks the page open.
void ZanpostOpenPage(const std::string& title);

// Ends the program: the trailer if the page is open, then `status`.  A
// page that could not be written to standard output is a failure (fatal
// message, status 70) whatever `status` says.
[[noreturn]] void ZanpostExit(int status);

// The fatal path: the trailer if the page is open, "ZANDEL: MESSAGE\n" on
// standard error, status 70.
[[noreturn]] void ZanpostFatal(const std::string& message);
