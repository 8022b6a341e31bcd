#include "model/source.h"

#include <algorithm>

namespace unitpack::model {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kFullWidthColon = "\xEF\xBC\x9A";  // U+FF1A
constexpr std::string_view kTripleQuote = "\"\"\"";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The trimmed stretch of `line` between byte offsets [from, to).
Span trimmedSpan(std::string_view line, int lineNo, size_t from, size_t to) {
  while (from < to && isBlank(line[from])) ++from;
  while (to > from && isBlank(line[to - 1])) --to;
  return {lineNo, static_cast<int>(from), static_cast<int>(to)};
}

std::string textOf(const std::vector<std::string>& lines, const Span& s) {
  return lines[static_cast<size_t>(s.line)].substr(static_cast<size_t>(s.begin), static_cast<size_t>(s.end - s.begin));
}

bool isMergeMarker(std::string_view t) {
  for (std::string_view m : {"<<<<<<<", "=======", ">>>>>>>", "|||||||"}) {
    if (t.substr(0, m.size()) == m) return true;
  }
  return false;
}

// The earliest separator of a key line and its byte length, or npos.
std::pair<size_t, Separator> findSeparator(std::string_view line, size_t& length) {
  size_t colon = line.find(':'), equals = line.find('='), wide = line.find(kFullWidthColon);
  size_t at = std::min({colon, equals, wide});
  length = at == wide ? kFullWidthColon.size() : 1;
  if (at == std::string_view::npos) return {at, Separator::Colon};
  return {at, at == colon ? Separator::Colon : at == equals ? Separator::Equals : Separator::FullWidthColon};
}

class Parser {
 public:
  explicit Parser(SourceFile& file) : f_(file) {}

  void run() {
    for (line_ = 0; line_ < f_.lineCount(); ++line_) readLine();
    closeSection(f_.lineCount() - 1);
  }

 private:
  SourceFile& f_;
  int line_ = 0;

  std::vector<KeyLine>& keys() { return f_.sections.empty() ? f_.preamble : f_.sections.back().keys; }

  void closeSection(int last) {
    if (!f_.sections.empty()) f_.sections.back().lastLine = std::max(last, f_.sections.back().headerLine);
  }

  void readLine() {
    std::string_view line = f_.lines[static_cast<size_t>(line_)];
    Span all = trimmedSpan(line, line_, 0, line.size());
    std::string_view t = line.substr(static_cast<size_t>(all.begin), static_cast<size_t>(all.end - all.begin));
    if (t.empty() || t[0] == '#') return;
    if (t[0] == '[') return readHeader(line, all);
    if (isMergeMarker(t)) return f_.oddities.push_back({Oddity::Kind::MergeMarker, all});
    if (t.back() == ']' && t.find(':') == std::string_view::npos) {
      return f_.oddities.push_back({Oddity::Kind::UnopenedHeader, all});
    }
    readKey(line, all);
  }

  void readHeader(std::string_view line, const Span& all) {
    size_t close = line.find(']', static_cast<size_t>(all.begin));
    if (close == std::string_view::npos) return f_.oddities.push_back({Oddity::Kind::UnclosedHeader, all});
    closeSection(line_ - 1);
    Section s;
    s.nameSpan = trimmedSpan(line, line_, static_cast<size_t>(all.begin) + 1, close);
    s.name = textOf(f_.lines, s.nameSpan);
    s.headerLine = s.lastLine = line_;
    f_.sections.push_back(std::move(s));
  }

  void readKey(std::string_view line, const Span& all) {
    size_t sepLength = 0;
    auto [at, separator] = findSeparator(line, sepLength);
    if (at == std::string_view::npos) return f_.oddities.push_back({Oddity::Kind::NoSeparator, all});
    KeyLine k;
    k.separator = separator;
    k.keySpan = trimmedSpan(line, line_, static_cast<size_t>(all.begin), at);
    k.key = textOf(f_.lines, k.keySpan);
    k.valueSpan = trimmedSpan(line, line_, at + sepLength, line.size());
    k.value = textOf(f_.lines, k.valueSpan);
    k.lastLine = line_;
    if (k.value.substr(0, kTripleQuote.size()) == kTripleQuote) readBlock(k);
    keys().push_back(std::move(k));
  }

  // A value opened by """: to the next """, on this line or a later one.
  void readBlock(KeyLine& k) {
    k.tripleQuoted = true;
    std::string rest = k.value.substr(kTripleQuote.size());
    if (size_t close = rest.find(kTripleQuote); close != std::string::npos) {
      k.value = rest.substr(0, close);
      return;
    }
    std::string joined = rest;
    for (int l = line_ + 1; l < f_.lineCount(); ++l) {
      const std::string& text = f_.lines[static_cast<size_t>(l)];
      if (size_t close = text.find(kTripleQuote); close != std::string::npos) {
        joined += text.substr(0, close);
        k.value = std::string(trim(joined));
        k.lastLine = line_ = l;
        return;
      }
      joined += text;
    }
    k.unterminated = true;
    k.value = std::string(trim(joined));
    k.lastLine = line_ = f_.lineCount() - 1;
  }
};

}  // namespace

std::string_view trim(std::string_view s) {
  while (!s.empty() && (isBlank(s.front()) || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.emplace_back(text.substr(start));
  return lines;
}

SourceFile parseSource(std::string_view text) {
  SourceFile f;
  if (text.substr(0, kBom.size()) == kBom) {
    f.bom = true;
    text.remove_prefix(kBom.size());
  }
  f.lines = splitLines(text);
  Parser(f).run();
  return f;
}

const Section* SourceFile::find(std::string_view name) const {
  for (const auto& s : sections) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

const Section* SourceFile::sectionAt(int line) const {
  for (const auto& s : sections) {
    if (line >= s.headerLine && line <= s.lastLine) return &s;
  }
  return nullptr;
}

int codePoints(std::string_view text, int bytes) {
  int n = 0;
  size_t end = std::min(text.size(), static_cast<size_t>(std::max(bytes, 0)));
  for (size_t i = 0; i < end; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
  }
  return n;
}

int utf16Units(std::string_view text, int bytes) {
  int n = 0;
  size_t end = std::min(text.size(), static_cast<size_t>(std::max(bytes, 0)));
  for (size_t i = 0; i < end; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;
    n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

}  // namespace unitpack::model
