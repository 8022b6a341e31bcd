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

// Splits the text into lines without their line ends (LF, CR or CRLF, as the
// game reads them); a BOM is dropped.
std::vector<std::string_view> lines(std::string_view text) {
  text = withoutBom(text);
  std::vector<std::string_view> out;
  for (size_t start = 0;;) {
    LineEnd e = findLineEnd(text, start);
    out.push_back(text.substr(start, e.at - start));
    if (e.length == 0) break;
    start = e.next();
  }
  return out;
}

constexpr std::string_view kTripleQuote = "\"\"\"";

}  // namespace

std::optional<IniArray> IniArray::parse(std::string_view text, Failure* failure) {
  IniArray ini;
  std::unordered_map<std::string, int> headerLines;
  std::unordered_map<std::string, int> keyLines;  // keys of the current section
  auto lineList = lines(text);
  auto fail = [&](int line, int first, std::string what) {
    if (failure) *failure = {line, first, std::move(what)};
    return std::nullopt;
  };
  for (size_t i = 0; i < lineList.size(); ++i) {
    int lineNo = static_cast<int>(i) + 1;
    std::string_view line = trim(lineList[i]);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      std::string header(line);
      auto [it, fresh] = headerLines.emplace(header, lineNo);
      if (!fresh) return fail(lineNo, it->second, "section " + header + " occurs twice");
      ini.sections_.push_back({header, lineNo, {}});
      keyLines.clear();
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;  // not a key line: the game ignores it too
    std::string name(trim(line.substr(0, colon)));
    std::string value(trim(line.substr(colon + 1)));
    if (value.substr(0, 3) == kTripleQuote) {
      // A multi-line value runs to the next line that holds the closing quotes.
      std::string rest = value.substr(3);
      size_t close = rest.find(kTripleQuote);
      while (close == std::string::npos && i + 1 < lineList.size()) {
        rest += "\n";
        rest += lineList[++i];
        close = rest.find(kTripleQuote);
      }
      value = rest.substr(0, close);
    }
    if (ini.sections_.empty()) continue;  // a key before any header belongs to no section
    auto [it, fresh] = keyLines.emplace(name, lineNo);
    if (!fresh) {
      return fail(lineNo, it->second, "key " + name + " occurs twice in " + ini.sections_.back().header);
    }
    ini.sections_.back().keys.push_back({name, value, lineNo});
  }
  return ini;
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
