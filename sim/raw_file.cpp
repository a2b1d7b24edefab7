// The raw file: a text header per plot ("Title:", "Plotname:", "Flags:",
// "No. Variables:", "No. Points:", "Variables:" and one line per variable),
// then "Binary:" and the points as native doubles, row after row (a complex
// value is two doubles, real then imaginary, the scale included), or
// "Values:" and per point its index and one value per line ("re" or
// "re,im"). Plots follow each other in one file.
#include "sim/raw_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace sim {
namespace {

// A header line longer than this is no header line: binary garbage.
constexpr std::size_t kMaxHeaderLine = 1 << 16;

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Text of the header for messages: printable, short.
std::string Shown(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 40)) out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
  if (s.size() > 40) out += "...";
  return out;
}

bool ParseCount(std::string_view text, std::size_t* out) {
  text = Trim(text);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && end == text.data() + text.size();
}

// A number as ngspice writes it ("1.5e-03", "-nan", "inf"); a leading "+"
// is taken too.
bool ParseNumber(std::string_view text, double* out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  if (ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: ngspice's own junk values are; keep the
    // sign and call it infinite, the plot skips it.
    *out = text.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    return end == text.data() + text.size();
  }
  return ec == std::errc() && end == text.data() + text.size();
}

double LoadDouble(const char* p) {
  std::uint64_t bits;
  std::memcpy(&bits, p, sizeof bits);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped = (swapped << 8) | ((bits >> (8 * i)) & 0xff);
    bits = swapped;
  }
  return std::bit_cast<double>(bits);
}

bool ReadRawView(std::string_view bytes, const std::string& name, RawFile* out, std::string* error,
                 const RawReadLimits& limits);

class Reader {
 public:
  Reader(std::string_view bytes, const std::string& name, const RawReadLimits& limits, RawFile* out)
      : bytes_(bytes), name_(name), limits_(limits), out_(out) {}

  bool Read(std::string* error) {
    if (bytes_.empty()) return Fail(error, "empty file, not a raw file");
    SkipBlankLines();
    if (pos_ >= bytes_.size()) return Fail(error, "no plot in the file, not a raw file");
    while (pos_ < bytes_.size()) {
      RawPlot plot;
      if (!ReadPlot(&plot, error)) return false;
      out_->plots.push_back(std::move(plot));
      SkipBlankLines();
    }
    return true;
  }

 private:
  bool Fail(std::string* error, const std::string& what) {
    if (error) *error = name_ + ": " + what;
    return false;
  }
  bool FailAtLine(std::string* error, const std::string& what) {
    return Fail(error, "line " + std::to_string(line_) + ": " + what);
  }
  void Warn(const std::string& what) { out_->warnings.push_back(name_ + ": " + what); }

  // The next line without its end; false at the end of the bytes.
  bool NextLine(std::string_view* line) {
    if (pos_ >= bytes_.size()) return false;
    std::size_t end = bytes_.find('\n', pos_);
    if (end == std::string_view::npos) end = bytes_.size();
    *line = bytes_.substr(pos_, end - pos_);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    pos_ = end < bytes_.size() ? end + 1 : end;
    ++line_;
    return true;
  }

  void SkipBlankLines() {
    while (pos_ < bytes_.size()) {
      std::size_t end = bytes_.find('\n', pos_);
      if (end == std::string_view::npos) end = bytes_.size();
      if (!Trim(bytes_.substr(pos_, end - pos_)).empty()) return;
      pos_ = end < bytes_.size() ? end + 1 : end;
      ++line_;
    }
  }

  bool ReadPlot(RawPlot* plot, std::string* error) {
    std::optional<std::size_t> variables, points;
    bool have_variables_line = false;
    std::string_view line;
    // Header lines up to "Variables:".
    while (!have_variables_line) {
      if (!NextLine(&line)) return Fail(error, "the header ends without a \"Variables:\" line");
      if (line.size() > kMaxHeaderLine || line.find('\0') != std::string_view::npos)
        return FailAtLine(error, "not a raw file header line");
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) {
        if (Trim(line).empty()) continue;
        return FailAtLine(error, "\"" + Shown(line) + "\" is not a raw file header line (\"Name: value\")");
      }
      const std::string_view key = Trim(line.substr(0, colon));
      const std::string_view value = Trim(line.substr(colon + 1));
      if (EqualNoCase(key, "Title")) {
        plot->title = value;
      } else if (EqualNoCase(key, "Plotname")) {
        plot->plotname = value;
      } else if (EqualNoCase(key, "Flags")) {
        plot->complex = false;
        std::size_t start = 0;
        while (start < value.size()) {
          std::size_t end = value.find_first_of(" \t", start);
          if (end == std::string_view::npos) end = value.size();
          if (EqualNoCase(value.substr(start, end - start), "complex")) plot->complex = true;
          start = end + 1;
        }
      } else if (EqualNoCase(key, "No. Variables")) {
        std::size_t n = 0;
        if (!ParseCount(value, &n)) return FailAtLine(error, "bad variable count \"" + Shown(value) + "\"");
        if (n == 0) return FailAtLine(error, "a plot of no variables");
        if (n > limits_.max_variables)
          return FailAtLine(error, std::to_string(n) + " variables: more than this reader takes (" +
                                       std::to_string(limits_.max_variables) + ")");
        variables = n;
      } else if (EqualNoCase(key, "No. Points")) {
        std::size_t n = 0;
        if (!ParseCount(value, &n)) return FailAtLine(error, "bad point count \"" + Shown(value) + "\"");
        points = n;
      } else if (EqualNoCase(key, "Variables")) {
        have_variables_line = true;
        if (!variables) return FailAtLine(error, "no \"No. Variables:\" line before \"Variables:\"");
        if (!points) return FailAtLine(error, "no \"No. Points:\" line before \"Variables:\"");
        // Some writers put the first variable on this very line.
        if (!value.empty() && !ReadVariable(value, *variables, plot, error)) return false;
      } else if (EqualNoCase(key, "Binary") || EqualNoCase(key, "Values")) {
        return FailAtLine(error, "the data begins before a \"Variables:\" line");
      }
      // Date:, Command:, Option:, Dimensions: and the like say nothing the
      // plot needs.
    }
    while (plot->vectors.size() < *variables) {
      const std::size_t line_pos = pos_;
      if (!NextLine(&line)) break;
      if (line.size() > kMaxHeaderLine) return FailAtLine(error, "not a variable line");
      const std::string_view trimmed = Trim(line);
      if (EqualNoCase(trimmed, "Binary:") || EqualNoCase(trimmed, "Values:")) {
        --line_;
        pos_ = line_pos;
        break;
      }
      if (!ReadVariable(trimmed, *variables, plot, error)) return false;
    }
    if (plot->vectors.size() < *variables)
      return FailAtLine(error, "the header lists " + std::to_string(plot->vectors.size()) + " of " +
                                   std::to_string(*variables) + " variables");
    if (!NextLine(&line)) return Fail(error, "the file ends before the data");
    const std::string_view kind = Trim(line);
    plot->declared_points = *points;
    if (EqualNoCase(kind, "Binary:")) {
      ReadBinary(plot);
    } else if (EqualNoCase(kind, "Values:")) {
      if (!ReadAscii(plot, error)) return false;
    } else {
      return FailAtLine(error, "\"" + Shown(line) + "\" where \"Binary:\" or \"Values:\" belongs");
    }
    NoteOddities(*plot);
    return true;
  }

  // "<index> <name> <type> [params]".
  bool ReadVariable(std::string_view line, std::size_t variables, RawPlot* plot, std::string* error) {
    std::string_view fields[3];
    std::size_t found = 0, start = 0;
    while (found < 3) {
      start = line.find_first_not_of(" \t", start);
      if (start == std::string_view::npos) break;
      std::size_t end = line.find_first_of(" \t", start);
      if (end == std::string_view::npos) end = line.size();
      fields[found++] = line.substr(start, end - start);
      start = end;
    }
    std::size_t index = 0;
    if (found < 3 || !ParseCount(fields[0], &index))
      return FailAtLine(error, "\"" + Shown(line) + "\" is not a variable line (\"index name type\"); the header "
                               "lists " + std::to_string(plot->vectors.size()) + " of " +
                                   std::to_string(variables) + " variables");
    RawVector vector;
    vector.name = fields[1];
    vector.type = fields[2];
    // Parameters after the type: "dims=1" marks a single value that a
    // control block made (a measurement), written beside the waveforms.
    for (std::string_view rest = line.substr(start); !rest.empty();) {
      const std::size_t at = rest.find_first_not_of(" \t");
      if (at == std::string_view::npos) break;
      rest.remove_prefix(at);
      const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
      if (rest.substr(0, end) == "dims=1") vector.single_value = true;
      rest.remove_prefix(end);
    }
    plot->vectors.push_back(std::move(vector));
    return true;
  }

  // Whole rows only, as many as the bytes present hold: the header's count
  // never decides an allocation. A count of 0 is what an interrupted run
  // leaves; then the rows are read to the end of the file.
  void ReadBinary(RawPlot* plot) {
    const std::size_t per_value = plot->complex ? 16 : 8;
    const std::size_t row = per_value * plot->vectors.size();
    const std::size_t available = (bytes_.size() - pos_) / row;
    const bool open_ended = plot->declared_points == 0;
    const std::size_t rows = open_ended ? available : std::min(available, plot->declared_points);
    // Sized once, then filled row by row through plain pointers: the rows
    // are interleaved, the vectors are not.
    std::vector<double*> re, im;
    for (RawVector& v : plot->vectors) {
      v.re.resize(rows);
      re.push_back(v.re.data());
      if (plot->complex) {
        v.im.resize(rows);
        im.push_back(v.im.data());
      }
    }
    const std::size_t count = plot->vectors.size();
    const char* p = bytes_.data() + pos_;
    if (plot->complex) {
      for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t k = 0; k < count; ++k, p += 16) {
          re[k][r] = LoadDouble(p);
          im[k][r] = LoadDouble(p + 8);
        }
    } else {
      for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t k = 0; k < count; ++k, p += 8) re[k][r] = LoadDouble(p);
    }
    pos_ += rows * row;
    plot->points = rows;
    if (open_ended) {
      if (rows > 0)
        Warn("plot \"" + plot->plotname + "\" declares 0 points (an interrupted run?); read the " +
             std::to_string(rows) + " present");
      if (pos_ < bytes_.size()) Warn(std::to_string(bytes_.size() - pos_) + " bytes after the last whole point skipped");
      pos_ = bytes_.size();
    } else if (rows < plot->declared_points) {
      plot->truncated = true;
      Warn("plot \"" + plot->plotname + "\" truncated after " + std::to_string(rows) + " of " +
           std::to_string(plot->declared_points) + " points");
      pos_ = bytes_.size();
    }
  }

  // The next whitespace-separated token; false at the end of the bytes.
  bool NextToken(std::string_view* token) {
    while (pos_ < bytes_.size() && std::isspace(static_cast<unsigned char>(bytes_[pos_]))) {
      if (bytes_[pos_] == '\n') ++line_;
      ++pos_;
    }
    if (pos_ >= bytes_.size()) return false;
    const std::size_t start = pos_;
    while (pos_ < bytes_.size() && !std::isspace(static_cast<unsigned char>(bytes_[pos_]))) ++pos_;
    *token = bytes_.substr(start, pos_ - start);
    return true;
  }

  bool ReadAscii(RawPlot* plot, std::string* error) {
    const bool open_ended = plot->declared_points == 0;
    std::size_t rows = 0;
    while (open_ended || rows < plot->declared_points) {
      const std::size_t row_pos = pos_, row_line = line_;
      std::string_view token;
      std::size_t index = 0;
      // A row starts with its index; anything else is the next plot's
      // header or the end.
      if (!NextToken(&token) || !ParseCount(token, &index)) {
        pos_ = row_pos;
        line_ = row_line;
        break;
      }
      bool whole = true;
      for (std::size_t i = 0; i < plot->vectors.size(); ++i) {
        RawVector& v = plot->vectors[i];
        // A value that runs into the end of the file may be cut short:
        // ngspice ends every line, so such a value is not trusted.
        if (!NextToken(&token) || pos_ == bytes_.size()) {
          whole = false;
          break;
        }
        double re = 0, im = 0;
        bool ok;
        if (plot->complex) {
          const std::size_t comma = token.find(',');
          ok = comma != std::string_view::npos && ParseNumber(token.substr(0, comma), &re) &&
               ParseNumber(token.substr(comma + 1), &im);
        } else {
          ok = ParseNumber(token, &re);
        }
        // line_ counts the line ends passed; the token sits on the next line.
        if (!ok)
          return Fail(error, "line " + std::to_string(line_ + 1) + ": " + "\"" + Shown(token) + "\" is not a " +
                                 (plot->complex ? "complex " : "") + "value (point " + std::to_string(rows) + " of " + v.name + ")");
        v.re.push_back(re);
        if (plot->complex) v.im.push_back(im);
      }
      if (!whole) {
        for (RawVector& v : plot->vectors) {
          v.re.resize(rows);
          if (plot->complex) v.im.resize(rows);
        }
        break;
      }
      ++rows;
    }
    plot->points = rows;
    if (open_ended) {
      if (rows > 0)
        Warn("plot \"" + plot->plotname + "\" declares 0 points (an interrupted run?); read the " +
             std::to_string(rows) + " present");
    } else if (rows < plot->declared_points) {
      plot->truncated = true;
      Warn("plot \"" + plot->plotname + "\" truncated after " + std::to_string(rows) + " of " +
           std::to_string(plot->declared_points) + " points");
    }
    return true;
  }

  // Values that are not finite are kept (they are what the simulator
  // wrote) and counted; the plots skip them. The imaginary part of a scale
  // is not looked at: ngspice fills it with junk.
  void NoteOddities(RawPlot& plot) {
    for (std::size_t k = 0; k < plot.vectors.size(); ++k) {
      RawVector& v = plot.vectors[k];
      const bool check_im = k > 0 && !v.im.empty();
      v.non_finite = 0;
      for (std::size_t i = 0; i < v.re.size(); ++i)
        if (!std::isfinite(v.re[i]) || (check_im && !std::isfinite(v.im[i]))) ++v.non_finite;
      if (v.non_finite > 0)
        Warn("plot \"" + plot.plotname + "\": " + v.name + " holds " + std::to_string(v.non_finite) + " of " +
             std::to_string(v.re.size()) + " values that are not numbers (NaN or infinity); plots skip them");
    }
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
  std::size_t line_ = 0;  // of the line last read
  const std::string& name_;
  const RawReadLimits& limits_;
  RawFile* out_;
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

bool ReadRawBytes(const std::string& bytes, const std::string& name, RawFile* out, std::string* error,
                  const RawReadLimits& limits) {
  return ReadRawView(bytes, name, out, error, limits);
}

namespace {

bool ReadRawView(std::string_view bytes, const std::string& name, RawFile* out, std::string* error,
                 const RawReadLimits& limits) {
  *out = RawFile{};
  if (bytes.size() > limits.max_bytes) {
    if (error)
      *error = name + ": " + std::to_string(bytes.size()) + " bytes: larger than this reader takes (" +
               std::to_string(limits.max_bytes) + ")";
    return false;
  }
  Reader reader(bytes, name, limits, out);
  return reader.Read(error);
}

}  // namespace

bool ReadRawFile(const std::string& path, RawFile* out, std::string* error, const RawReadLimits& limits) {
  *out = RawFile{};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (error) *error = path + ": cannot open: " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = path + ": not a regular file";
    return false;
  }
  if (static_cast<std::uint64_t>(st.st_size) > limits.max_bytes) {
    ::close(fd);
    if (error)
      *error = path + ": " + std::to_string(st.st_size) + " bytes: larger than this reader takes (" +
               std::to_string(limits.max_bytes) + ")";
    return false;
  }
  // Read into a buffer that is not cleared first: a large file is read at
  // the speed of the copy alone.
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  std::unique_ptr<char[]> bytes(new char[size > 0 ? size : 1]);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, bytes.get() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a file that shrank while read holds what was read
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return ReadRawView(std::string_view(bytes.get(), done), path, out, error, limits);
}

const RawPlot* FindRawPlot(const RawFile& file, const std::string& prefix) {
  for (const RawPlot& plot : file.plots)
    if (StartsWithNoCase(plot.plotname, prefix)) return &plot;
  return nullptr;
}

const RawVector* FindRawVector(const RawPlot& plot, const std::string& name) {
  for (const RawVector& v : plot.vectors)
    if (EqualNoCase(v.name, name)) return &v;
  return nullptr;
}

}  // namespace sim
