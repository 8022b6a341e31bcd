#include "host/ini.h"

#include <unordered_map>

#include "host/line_ends.h"

namespace unitpack::host {

namespace {

std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

constexpr std::string_view kTripleQuote = "\"\"\"";

// The lines of a text, one at a time, without their line ends (LF, CR or
// CRLF, as the game reads them); a BOM is dropped.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(withoutBom(text)) {}
  // The next line, false past the last (a text ending in a line end has an empty last line).
  bool next(std::string_view& line) {
    if (done_) return false;
    LineEnd e = findLineEnd(text_, start_);
    line = text_.substr(start_, e.at - start_);
    done_ = e.length == 0;
    start_ = e.next();
    ++number_;
    return true;
  }
  int number() const { return number_; }  // 1-based, of the line last given

 private:
  std::string_view text_;
  size_t start_ = 0;
  int number_ = 0;
  bool done_ = false;
};

// Names seen once: a header in the file, a key in its section.
class Seen {
 public:
  // The line `name` was first seen on, or 0 when it is new (then noted at `line`).
  int firstLine(std::string_view name, int line) {
    auto [it, fresh] = lines_.emplace(name, line);
    return fresh ? 0 : it->second;
  }
  void clear() {
    // A large section's table is dropped rather than cleared, so that clearing costs what the next one holds.
    if (lines_.bucket_count() > 64) {
      lines_ = {};
    } else {
      lines_.clear();
    }
  }

 private:
  std::unordered_map<std::string_view, int> lines_;
};

}  // namespace

bool IniArray::read(std::string_view text, Reader& reader, Failure* failure) {
  Seen headers, keys;        // keys: of the current section
  std::string_view section;  // the current header ("" before the first)
  auto fail = [&](int line, int first, std::string what) {
    if (failure) *failure = {line, first, std::move(what)};
    return false;
  };
  Lines lines(text);
  std::string joined;  // a triple-quoted value over several lines
  for (std::string_view raw; lines.next(raw);) {
    int lineNo = lines.number();
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      if (int first = headers.firstLine(line, lineNo)) {
        return fail(lineNo, first, "section " + std::string(line) + " occurs twice");
      }
      reader.header(line, lineNo);
      section = line;
      keys.clear();
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;  // not a key line: the game ignores it too
    std::string_view name = trim(line.substr(0, colon));
    std::string_view value = trim(line.substr(colon + 1));
    if (value.substr(0, 3) == kTripleQuote) {
      // A multi-line value runs to the next line that holds the closing quotes.
      std::string_view rest = value.substr(3);
      size_t close = rest.find(kTripleQuote);
      if (close == std::string_view::npos) {
        joined.assign(rest);
        for (std::string_view more; close == std::string::npos && lines.next(more);) {
          size_t from = joined.size();  // the quotes are within one line
          joined += '\n';
          joined += more;
          close = joined.find(kTripleQuote, from);
        }
        rest = joined;
      }
      value = rest.substr(0, close);
    }
    if (section.empty()) continue;  // a key before any header belongs to no section
    if (int first = keys.firstLine(name, lineNo)) {
      return fail(lineNo, first, "key " + std::string(name) + " occurs twice in " + std::string(section));
    }
    reader.key(name, value, lineNo);
  }
  return true;
}

std::optional<IniArray> IniArray::parse(std::string_view text, Failure* failure) {
  struct Keeper : Reader {
    IniArray ini;
    void header(std::string_view header, int line) override {
      ini.sections_.push_back({std::string(header), line, {}});
    }
    void key(std::string_view name, std::string_view value, int line) override {
      ini.sections_.back().keys.push_back({std::string(name), std::string(value), line});
    }
  } keeper;
  if (!read(text, keeper, failure)) return std::nullopt;
  return std::move(keeper.ini);
}

const IniArray::Section* IniArray::find(std::string_view section) const {
  for (const auto& s : sections_) {
    if (s.header == section) return &s;
  }
  return nullptr;
}

bool IniArray::contains(std::string_view section, std::string_view key) const { return get(section, key).has_value(); }

std::optional<std::string> IniArray::get(std::string_view section, std::string_view key) const {
  const Section* s = find(section);
  if (!s) return std::nullopt;
  for (const auto& k : s->keys) {
    if (k.name == key) return k.value;
  }
  return std::nullopt;
}

}  // namespace unitpack::host
