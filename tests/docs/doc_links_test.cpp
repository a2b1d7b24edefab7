// The relative links of the README and of docs/: every file they name
// exists, every heading they point at is there, and docs/index.md lists
// every page of docs/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ReadLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A fence is any line whose first non-blank character begins "```"; callers flip their in-fence
// state on each one, so an unclosed fence hides the rest of the file.
bool IsFence(const std::string& line) {
  const size_t start = line.find_first_not_of(' ');
  return start != std::string::npos && line.compare(start, 3, "```") == 0;
}

// The line without its inline code spans: a link written inside backticks
// is shown as text, not followed.
std::string WithoutCodeSpans(const std::string& line) {
  // Each backtick flips the state and is itself dropped, so "`a` b" keeps only " b"; an unpaired
  // backtick drops everything after it.
  std::string out;
  bool in_code = false;
  for (char c : line) {
    if (c == '`') {
      in_code = !in_code;
      continue;
    }
    if (!in_code) out += c;
  }
  return out;
}

// The anchor a heading gets: lower case, blanks to hyphens, every other
// character but letters, digits, "-" and "_" dropped; a repeated one gets
// "-1", "-2", ...
std::set<std::string> HeadingAnchors(const fs::path& file) {
  std::set<std::string> anchors;
  std::map<std::string, int> seen;
  bool in_fence = false;
  for (const std::string& line : ReadLines(file)) {
    if (IsFence(line)) in_fence = !in_fence;
    if (in_fence || line.empty() || line[0] != '#') continue;
    const size_t text = line.find_first_not_of('#');
    // Only a run of '#' followed by a blank is a heading: "#x" and a line of hashes alone are
    // skipped.
    if (text == std::string::npos || line[text] != ' ') continue;
    std::string anchor;
    // For "## Saving: the `File` menu" the colon and backticks are dropped and the blanks become
    // hyphens, giving "saving-the-file-menu".
    for (char c : line.substr(text + 1)) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (std::isalnum(u) || c == '-' || c == '_') anchor += static_cast<char>(std::tolower(u));
      else if (c == ' ') anchor += '-';
    }
    // The count is kept per bare anchor, so a second identical heading yields
    // "saving-the-file-menu-1" and a third "-2".
    const int n = seen[anchor]++;
    anchors.insert(n == 0 ? anchor : anchor + "-" + std::to_string(n));
  }
  return anchors;
}

struct Link {
  int line;
  std::string target;
};

// The targets of the inline links and images of a Markdown file.
std::vector<Link> FileLinks(const fs::path& file) {
  std::vector<Link> links;
  bool in_fence = false;
  int number = 0;
  for (const std::string& raw : ReadLines(file)) {
    // Lines are counted from 1, fenced ones included, so the reported numbers match the file's own
    // lines.
    ++number;
    if (IsFence(raw)) in_fence = !in_fence;
    if (in_fence) continue;
    const std::string line = WithoutCodeSpans(raw);
    // Each "](" starts a target that runs to the next ")" or blank, so a title after a blank is
    // cut off; with neither later on the line, no link is taken there.
    for (size_t at = line.find("]("); at != std::string::npos; at = line.find("](", at + 2)) {
      const size_t end = line.find_first_of(") ", at + 2);
      if (end == std::string::npos) continue;
      links.push_back({number, line.substr(at + 2, end - at - 2)});
    }
  }
  return links;
}

// External means a non-empty run of letters before the first colon, as in "https:" or "mailto:";
// "./a:b" is treated as a relative path.
bool IsExternal(const std::string& target) {
  const size_t colon = target.find(':');
  if (colon == std::string::npos) return false;
  for (size_t i = 0; i < colon; ++i)
    if (!std::isalpha(static_cast<unsigned char>(target[i]))) return false;
  return colon > 0;
}

// The broken links of `files` (relative to `root`), one line each:
// "FILE:LINE: TARGET: what is wrong".  Pages in `pending` (relative to
// `root`) may be missing: they are written elsewhere and linked ahead.
std::vector<std::string> BrokenLinks(const fs::path& root, const std::vector<std::string>& files,
                                     const std::set<std::string>& pending) {
  std::vector<std::string> broken;
  for (const std::string& name : files) {
    const fs::path file = root / name;
    for (const Link& link : FileLinks(file)) {
      // An empty target, as in "[x]()", is neither followed nor reported.
      if (link.target.empty() || IsExternal(link.target)) continue;
      const std::string where = name + ":" + std::to_string(link.line) + ": " + link.target + ": ";
      const size_t hash = link.target.find('#');
      const std::string path = link.target.substr(0, hash);
      const std::string anchor = hash == std::string::npos ? "" : link.target.substr(hash + 1);
      // A bare "#anchor" points into the linking file itself; any other path resolves against that
      // file's directory, so "../README.md" from docs/a.md is root/README.md.
      const fs::path target = path.empty() ? file : (file.parent_path() / path).lexically_normal();
      // exists accepts directories too, so "../man/" passes once man/ is there.
      if (!fs::exists(target)) {
        // A missing target is excused when its path relative to root, with forward slashes, is
        // listed as pending, such as "docs/c.md".
        if (!pending.count(fs::relative(target, root).generic_string())) broken.push_back(where + "no such file");
        continue;
      }
      // Anchors are checked only in Markdown targets; an anchor into any other file passes
      // unchecked.
      if (!anchor.empty() && target.extension() == ".md" && !HeadingAnchors(target).count(anchor))
        broken.push_back(where + "no such heading");
    }
  }
  return broken;
}

// The pages of docs/ that docs/index.md does not link to.
std::vector<std::string> PagesMissingFromIndex(const fs::path& root) {
  std::set<std::string> linked;
  // Targets are compared as written with the anchor cut off, so only links of the plain form
  // "page.md" count as listing a page.
  for (const Link& link : FileLinks(root / "docs/index.md")) linked.insert(link.target.substr(0, link.target.find('#')));
  std::vector<std::string> missing;
  for (const auto& entry : fs::directory_iterator(root / "docs")) {
    const std::string page = entry.path().filename().string();
    if (entry.path().extension() == ".md" && page != "index.md" && !linked.count(page)) missing.push_back(page);
  }
  // directory_iterator has no set order; sorting keeps the expected text stable.
  std::sort(missing.begin(), missing.end());
  return missing;
}

// README.md comes first, then the .md files directly under docs/; subdirectories are not searched.
std::vector<std::string> DocumentationFiles(const fs::path& root) {
  std::vector<std::string> files = {"README.md"};
  for (const auto& entry : fs::directory_iterator(root / "docs"))
    if (entry.path().extension() == ".md") files.push_back("docs/" + entry.path().filename().string());
  return files;
}

// Each non-empty line not starting with '#' names a pending page relative to the source root.
std::set<std::string> PendingPages(const fs::path& list) {
  std::set<std::string> pages;
  for (const std::string& line : ReadLines(list))
    if (!line.empty() && line[0] != '#') pages.insert(line);
  return pages;
}

// Each line ends in a newline, so an empty list joins to "" and a failure prints one fault per
// line.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Creates missing parent directories first, as the scratch tree needs docs/ before its pages.
void WriteFile(const fs::path& path, const std::string& text) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(DocLinks, EveryRelativeLinkOfTheDocumentationLeadsSomewhere) {
  const fs::path root = SOURCE_DIR;
  const std::vector<std::string> files = DocumentationFiles(root);
  // Guards against passing with nothing checked when SOURCE_DIR holds no documentation.
  ASSERT_GT(files.size(), 5u) << "no documentation found under " << root;
  const std::set<std::string> pending = PendingPages(PENDING_PAGES);
  EXPECT_EQ(Joined(BrokenLinks(root, files, pending)), "");
  // A pending page that now exists only prints a note and does not fail, so the list may lag
  // behind.
  for (const std::string& page : pending)
    if (fs::exists(root / page))
      std::printf("Note: %s exists now; it may leave %s\n", page.c_str(), PENDING_PAGES);
}

TEST(DocLinks, TheIndexListsEveryPage) {
  EXPECT_EQ(Joined(PagesMissingFromIndex(SOURCE_DIR)), "");
}

// The checker itself, on a small tree: what it must find and what it must
// leave alone.
TEST(DocLinks, FindsMissingFilesAndHeadingsOnly) {
  // The scratch directory is the current one, so the relative paths below land inside it and
  // dir.path() serves as the root.
  TempDir dir;
  WriteFile("docs/a.md",
            "# Page A\n"
            "## Saving: the `File` menu\n"
            "## Saving: the `File` menu\n"
            "[ok](b.md) [ok anchor](#saving-the-file-menu-1) ![pic](pic.png)\n"
            "[gone](missing.md) [bad anchor](b.md#nowhere)\n"
            "`[in code](nowhere.md)` [web](https://example.org/x) [mail](mailto:a@b)\n"
            "```\n[fenced](nowhere.md)\n```\n"
            "[later](c.md) [up](../README.md) [dir](../man/)\n");
  WriteFile("docs/b.md", "# B\n[back](a.md#page-a)\n");
  WriteFile("docs/pic.png", "");
  // "# B" gives the anchor "b", so "#b-" has no such heading.
  WriteFile("README.md", "[a](docs/a.md#saving-the-file-menu) [b](docs/b.md#b-)\n");
  fs::create_directories("man");
  const std::vector<std::string> broken =
      BrokenLinks(dir.path(), {"README.md", "docs/a.md", "docs/b.md"}, {"docs/c.md"});
  EXPECT_EQ(Joined(broken),
            "README.md:1: docs/b.md#b-: no such heading\n"
            "docs/a.md:5: missing.md: no such file\n"
            "docs/a.md:5: b.md#nowhere: no such heading\n");
  // index.md is never itself required, and it links only a.md, so b.md alone is missing.
  WriteFile("docs/index.md", "[a](a.md#page-a)\n");
  EXPECT_EQ(Joined(PagesMissingFromIndex(dir.path())), "b.md\n");
}

}  // namespace
