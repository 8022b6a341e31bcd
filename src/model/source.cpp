#include "model/source.h"

#include "model/key_list_builder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>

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

bool hasNonAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// A view of `v` in `to`, whose text holds the same bytes `shift` bytes later
// than `from`'s; nullopt when `v` is not in `from`'s text (it was made).
std::optional<std::string_view> rebase(std::string_view v, std::string_view fromText, std::string_view toText,
                                       long shift) {
  if (v.empty()) return std::string_view();
  auto at = reinterpret_cast<uintptr_t>(v.data()), base = reinterpret_cast<uintptr_t>(fromText.data());
  if (at >= base && at + v.size() <= base + fromText.size()) {
    return toText.substr(static_cast<size_t>(static_cast<long>(at - base) + shift), v.size());
  }
  return std::nullopt;
}

}  // namespace

class Parser {
 public:
  Parser(SourceFile& file, SourceFile::Store& store, const EnglishName& english)
      : f_(file), store_(store), english_(english) {}

  // Reads from line `from` to the end, or up to the header where `resume`
  // says the rest is known (it then returns that header's line).
  int run(int from, const std::function<bool(int headerLine)>& resume) {
    if (from == 0) openList(f_.preamble, f_.line(0).data(), 0);
    for (line_ = from; line_ < f_.lineCount(); ++line_) {
      if (readLine(resume)) return stoppedAt_;
    }
    closeSection(f_.lineCount() - 1);
    return f_.lineCount();
  }

 private:
  SourceFile& f_;
  SourceFile::Store& store_;
  const EnglishName& english_;
  int line_ = 0;
  int stoppedAt_ = 0;
  bool open_ = false;            // a section read by this parser is open
  bool chineseSection_ = false;  // its header is written in Chinese
  KeyListBuilder keys_;
  KeyList* list_ = nullptr;  // where keys_ goes when its section closes

  void openList(KeyList& list, const char* start, int line) {
    list_ = &list;
    keys_.begin(start, line);
  }

  void closeSection(int last) {
    if (list_) keys_.finish(*list_);
    list_ = nullptr;
    if (!open_) return;
    Section& s = f_.sections.back();
    s.lastLine = std::max(last, s.headerLine);
  }

  std::string_view made(const std::string& text) { return store_.keep(text); }

  // True when the section being read is a [comment_*] one.
  bool inComment() const { return open_ && f_.sections.back().name.substr(0, 8) == "comment_"; }

  // True when the line is a header where the parse stops.
  bool readLine(const std::function<bool(int)>& resume) {
    std::string_view line = f_.line(line_);
    Span all = trimmedSpan(line, line_, 0, line.size());
    std::string_view t = line.substr(static_cast<size_t>(all.begin), static_cast<size_t>(all.end - all.begin));
    if (t.empty() || t[0] == '#') return false;
    if (t[0] == '[') {
      // The game takes a line for a header when it is "[…]" whole. Elsewhere a
      // line that opens a bracket is read as the header it was likely meant to
      // be; in a comment section's prose ("[1] first note", "[draft") it is a note.
      if (inComment() && t.back() != ']') return false;
      return readHeader(line, all, resume);
    }
    if (isMergeMarker(t)) {
      f_.oddities.push_back({Oddity::Kind::MergeMarker, all});
    } else if (t.back() == ']' && t.find(':') == std::string_view::npos) {
      f_.oddities.push_back({Oddity::Kind::UnopenedHeader, all});
    } else {
      readKey(line, all);
    }
    return false;
  }

  bool readHeader(std::string_view line, const Span& all, const std::function<bool(int)>& resume) {
    size_t close = line.find(']', static_cast<size_t>(all.begin));
    if (close == std::string_view::npos) {
      f_.oddities.push_back({Oddity::Kind::UnclosedHeader, all});
      return false;
    }
    closeSection(line_ - 1);
    if (resume && resume(line_)) {
      stoppedAt_ = line_;
      return true;
    }
    Section s;
    Span name = trimmedSpan(line, line_, static_cast<size_t>(all.begin) + 1, close);
    s.nameBegin = name.begin;
    s.nameEnd = static_cast<unsigned>(name.end);
    s.name = line.substr(static_cast<size_t>(name.begin), static_cast<size_t>(name.end - name.begin));
    chineseSection_ = false;
    if (english_ && hasNonAscii(s.name)) {
      if (auto e = english_({s.name, true, {}, false}).name) {
        s.name = made(*e);
        chineseSection_ = true;
      }
    }
    s.headerLine = s.lastLine = line_;
    f_.sections.push_back(std::move(s));
    openList(f_.sections.back().keys, line.data(), line_);
    open_ = true;
    ++f_.sectionsRead_;
    return false;
  }

  void readKey(std::string_view line, const Span& all) {
    size_t sepLength = 0;
    auto [at, separator] = findSeparator(line, sepLength);
    if (at == std::string_view::npos) return f_.oddities.push_back({Oddity::Kind::NoSeparator, all});
    KeyLine k;
    KeyListBuilder::Made madeKey, madeValue;
    k.separator = separator;
    k.keySpan = trimmedSpan(line, line_, static_cast<size_t>(all.begin), at);
    k.key = line.substr(static_cast<size_t>(k.keySpan.begin), static_cast<size_t>(k.keySpan.end - k.keySpan.begin));
    k.valueSpan = trimmedSpan(line, line_, at + sepLength, line.size());
    k.value =
        line.substr(static_cast<size_t>(k.valueSpan.begin), static_cast<size_t>(k.valueSpan.end - k.valueSpan.begin));
    k.lastLine = line_;
    bool block = k.value.substr(0, kTripleQuote.size()) == kTripleQuote;
    if (english_ && (chineseSection_ || hasNonAscii(k.key))) {
      EnglishForm e = english_({k.key, false, block ? std::string_view() : k.value, chineseSection_});
      if ((madeKey = std::move(e.name))) k.key = *madeKey;
      if (!block && (madeValue = std::move(e.value))) k.value = *madeValue;
    }
    if (block) readBlock(k, madeValue);
    if (!k.key.empty() && k.key[0] == '@' && !f_.sections.empty()) f_.sections.back().directives = true;
    keys_.add(k, line.data(), madeKey, madeValue);
  }

  // A value opened by """: to the next """, on this line or a later one (then joined, and made).
  void readBlock(KeyLine& k, KeyListBuilder::Made& made) {
    k.tripleQuoted = true;
    std::string_view rest = k.value.substr(kTripleQuote.size());
    if (size_t close = rest.find(kTripleQuote); close != std::string_view::npos) {
      k.value = rest.substr(0, close);
      return;
    }
    std::string joined(rest);
    for (int l = line_ + 1; l < f_.lineCount(); ++l) {
      std::string_view text = f_.line(l);
      if (size_t close = text.find(kTripleQuote); close != std::string_view::npos) {
        joined += text.substr(0, close);
        made = std::string(trim(joined));
        k.lastLine = line_ = l;
        return;
      }
      joined += text;
    }
    k.unterminated = true;
    made = std::string(trim(joined));
    k.lastLine = line_ = f_.lineCount() - 1;
  }
};

namespace {

// The byte offset just past line i and its line end in `f`.
size_t endOfLine(const SourceFile& f, int i) {
  return i + 1 < f.lineCount() ? static_cast<size_t>(f.line(i + 1).data() - f.text().data()) : f.text().size();
}

size_t startOfLine(const SourceFile& f, int i) { return static_cast<size_t>(f.line(i).data() - f.text().data()); }

}  // namespace

std::string_view trim(std::string_view s) {
  while (!s.empty() && (isBlank(s.front()) || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

size_t LineStarts::firstAtOrAfter(size_t from, size_t at) const {
  size_t low = from, high = size();
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    if ((*this)[middle] < at) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

void LineStarts::reserve(size_t lines) {
  offsets_.reserve(lines);
  bases_.reserve((lines + kRun - 1) / kRun);
}

void LineStarts::pushRare(size_t start) {
  const size_t i = offsets_.size();
  if (i % kRun == 0) {
    bases_.push_back(start);
    offsets_.push_back(0);
    return;
  }
  uint64_t& base = bases_.back();
  if (!(base & kWhole)) {  // the run turns whole: its starts so far, then this one
    const uint64_t at = whole_.size();
    for (size_t line = i - i % kRun; line < i; ++line) whole_.push_back(base + offsets_[line]);
    base = at | kWhole;
  }
  whole_.push_back(start);
  offsets_.push_back(0);
}

void LineStarts::assign(const LineStarts& other, size_t lines) {
  const size_t runs = lines / kRun;  // whole runs are copied as they are
  bases_.assign(other.bases_.begin(), other.bases_.begin() + static_cast<long>(runs));
  offsets_.assign(other.offsets_.begin(), other.offsets_.begin() + static_cast<long>(runs * kRun));
  size_t wholeRuns =
      static_cast<size_t>(std::count_if(bases_.begin(), bases_.end(), [](uint64_t b) { return b & kWhole; }));
  whole_.assign(other.whole_.begin(), other.whole_.begin() + static_cast<long>(wholeRuns * kRun));
  for (size_t line = runs * kRun; line < lines; ++line) push_back(other[line]);
}

void LineStarts::appendShifted(const LineStarts& other, size_t from, long shift) {
  auto moved = [shift](uint64_t start) { return static_cast<uint64_t>(static_cast<long>(start) + shift); };
  size_t at = from;
  for (; at < other.size() && (at % kRun != 0 || size() % kRun != 0); ++at) push_back(moved(other[at]));
  if (at == other.size()) return;
  // The runs line up (an edit that left the number of lines as it was): each
  // run is the old one with its base moved.
  offsets_.insert(offsets_.end(), other.offsets_.begin() + static_cast<long>(at), other.offsets_.end());
  for (size_t run = at / kRun; run < other.bases_.size(); ++run) {
    uint64_t base = other.bases_[run];
    if (!(base & kWhole)) {
      bases_.push_back(moved(base));
      continue;
    }
    bases_.push_back(whole_.size() | kWhole);
    size_t first = base & ~kWhole, lines = std::min(kRun, other.size() - run * kRun);
    for (size_t line = 0; line < lines; ++line) whole_.push_back(moved(other.whole_[first + line]));
  }
}

SourceFile::SourceFile() : store_(std::make_unique<Store>()) {}

namespace {

// The number of lines of `text` from `from` on: one more than its line ends
// (LF, CRLF and lone CR), counted exactly so that the line starts take no
// more room than they need.
size_t lineCountOf(std::string_view text, size_t from) {
  std::string_view rest = text.substr(from);
  size_t lf = static_cast<size_t>(std::count(rest.begin(), rest.end(), '\n'));
  size_t cr = static_cast<size_t>(std::count(rest.begin(), rest.end(), '\r'));
  if (cr == 0) return lf + 1;
  size_t crlf = 0;
  for (size_t at = rest.find('\r'); at != std::string_view::npos; at = rest.find('\r', at + 1)) {
    if (at + 1 < rest.size() && rest[at + 1] == '\n') ++crlf;
  }
  return lf + cr - crlf + 1;
}

// Where each line starts (LF, CRLF and CR end a line); the first after
// `from`. `headers` is set to the number of lines that open a bracket after
// their blanks: at least the number of headers (a few may turn out unclosed,
// or inside a """ block), so that the sections are placed once, not grown.
// Appends the line starts from `from` (a line's start) on, before `to`, and
// counts the lines that open a bracket into `headers`.
void appendLineStarts(std::string_view text, size_t from, size_t to, LineStarts& starts, size_t& headers) {
  const char* p = text.data();
  auto start = [&](size_t at) {
    starts.push_back(at);
    while (at < text.size() && isBlank(p[at])) ++at;
    if (at < text.size() && p[at] == '[') ++headers;
  };
  start(from);
  for (size_t i = from; i < text.size(); ++i) {
    if (p[i] != '\n' && p[i] != '\r') continue;
    if (p[i] == '\r' && i + 1 < text.size() && p[i + 1] == '\n') ++i;
    if (i + 1 >= to) return;
    start(i + 1);
  }
}

LineStarts lineStartsOf(std::string_view text, size_t from, size_t& headers) {
  LineStarts starts;
  starts.reserve(lineCountOf(text, from));
  headers = 0;
  appendLineStarts(text, from, std::string_view::npos, starts, headers);
  return starts;
}

// The line starts of a text from those of the text before it, which it
// shares `prefix` bytes at the beginning and `suffix` at the end with: only
// the lines between are looked for. Whether a line starts at a byte depends
// on that byte and the one before (a CR followed by an LF is one line end),
// so the starts with both bytes inside the shared ends are the old ones,
// moved by the bytes the text grew in the end. `headers` counts the lines
// between that open a bracket.
LineStarts lineStartsAfter(const LineStarts& old, size_t oldSize, std::string_view text, size_t prefix, size_t suffix,
                           size_t& headers) {
  size_t kept = old.firstAtOrAfter(0, prefix);  // the starts before the prefix's last byte
  if (kept != 0) --kept;                        // looked for again from the last of them
  const long shift = static_cast<long>(text.size()) - static_cast<long>(oldSize);
  size_t tail = suffix == 0 ? old.size() : old.firstAtOrAfter(kept + 1, oldSize - suffix + 1);
  while (tail != old.size() && static_cast<long>(old[tail]) + shift <= static_cast<long>(old[kept])) ++tail;
  LineStarts starts;
  starts.reserve(old.size() + 16);
  starts.assign(old, kept);
  headers = 0;
  const size_t to =
      tail == old.size() ? std::string_view::npos : static_cast<size_t>(static_cast<long>(old[tail]) + shift);
  appendLineStarts(text, old[kept], to, starts, headers);
  starts.appendShifted(old, tail, shift);
  return starts;
}

// The lengths of the common beginning and end of two texts (not overlapping).
std::pair<size_t, size_t> commonEnds(std::string_view a, std::string_view b) {
  constexpr size_t kBlock = 4096;  // compared with memcmp first, then byte by byte
  size_t most = std::min(a.size(), b.size());
  size_t prefix = 0;
  while (prefix + kBlock <= most && std::memcmp(a.data() + prefix, b.data() + prefix, kBlock) == 0) prefix += kBlock;
  while (prefix < most && a[prefix] == b[prefix]) ++prefix;
  size_t suffix = 0, room = most - prefix;
  while (suffix + kBlock <= room &&
         std::memcmp(a.data() + a.size() - suffix - kBlock, b.data() + b.size() - suffix - kBlock, kBlock) == 0) {
    suffix += kBlock;
  }
  while (suffix < room && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) ++suffix;
  return {prefix, suffix};
}

}  // namespace

// The sections of `previous` before the first byte that changed stay where
// they are; the parse starts at the first section the edit may touch and
// stops at the first header of the unchanged end that was a header before,
// where the old sections carry on, moved.
SourceFile parseSource(std::string text, SourceFile* previous, const EnglishName& english, const CommonEnds* known) {
  SourceFile f;
  SourceFile::Store& store = *f.store_;
  store.text = std::move(text);
  std::string_view all = store.text;
  f.bom = all.substr(0, kBom.size()) == kBom;
  size_t headers = 0;
  Parser parser(f, store, english);
  if (!previous || previous->bom != f.bom || previous->lineCount() == 0) {
    f.lineStarts_ = lineStartsOf(all, f.bom ? kBom.size() : 0, headers);
    f.sections.reserve(headers);
    parser.run(0, nullptr);
    return f;
  }
  std::string_view old = previous->text();
  const bool fits = known && known->prefix + known->suffix <= std::min(old.size(), all.size());
  const auto ends = fits ? std::pair{known->prefix, known->suffix} : commonEnds(old, all);
  const size_t prefix = ends.first, suffix = ends.second;  // named apart: lambdas below use them
  f.lineStarts_ = lineStartsAfter(previous->lineStarts_, old.size(), all, prefix, suffix, headers);
  f.sections.reserve(previous->sections.size() + headers);
  // Carried from the start: the preamble and each section whose following
  // header line lies wholly in the unchanged beginning.
  auto inPrefix = [&](int line) { return line + 1 < previous->lineCount() && endOfLine(*previous, line) <= prefix; };
  size_t kept = 0;
  int from = 0;
  auto& was = previous->sections;
  auto carry = [&](size_t i, int lines, long bytes) {
    f.carried_.resize(f.sections.size());
    f.carried_.push_back({static_cast<int>(i), was[i].headerLine});
    Section& s = f.sections.emplace_back(std::move(was[i]));
    auto moved = rebase(s.name, old, all, bytes);
    s.name = moved ? *moved : store.keep(s.name);
    s.headerLine += lines;
    s.lastLine += lines;
    KeyListBuilder::moveTo(s.keys, f.line(s.headerLine).data(), s.headerLine);
  };
  if (!was.empty() && inPrefix(was[0].headerLine)) {
    f.preamble = std::move(previous->preamble);
    KeyListBuilder::moveTo(f.preamble, f.line(0).data(), 0);
    from = was[0].headerLine;
    while (kept + 1 < was.size() && inPrefix(was[kept + 1].headerLine)) {
      carry(kept, 0, 0);
      ++kept;
      from = was[kept].headerLine;
    }
  }
  for (const auto& o : previous->oddities) {
    if (o.span.line < from) f.oddities.push_back(o);
  }
  // Carried to the end: from the first header, at or after the changed bytes,
  // that starts an old section.
  size_t tail = all.size() - suffix;
  long shift = static_cast<long>(all.size()) - static_cast<long>(old.size());
  size_t resumeAt = was.size();
  auto resume = [&](int line) {
    size_t at = startOfLine(f, line);
    if (at < tail) return false;
    size_t oldAt = static_cast<size_t>(static_cast<long>(at) - shift);
    auto it =
        std::lower_bound(was.begin() + static_cast<long>(kept), was.end(), oldAt, [&](const Section& s, size_t offset) {
          return startOfLine(*previous, s.headerLine) < offset;
        });
    if (it == was.end() || startOfLine(*previous, it->headerLine) != oldAt) return false;
    resumeAt = static_cast<size_t>(it - was.begin());
    return true;
  };
  int stop = parser.run(from, resume);
  if (resumeAt == was.size()) return f;
  int lines = stop - was[resumeAt].headerLine;
  for (const auto& o : previous->oddities) {
    if (o.span.line < was[resumeAt].headerLine) continue;
    Oddity m = o;
    m.span.line += lines;
    f.oddities.push_back(m);
  }
  for (size_t i = resumeAt; i < was.size(); ++i) carry(i, lines, shift);
  f.carried_.resize(f.sections.size());
  return f;
}

const Section* SourceFile::find(std::string_view name) const {
  for (const auto& s : sections) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

const Section* SourceFile::sectionAt(int line) const {
  auto it = std::upper_bound(sections.begin(), sections.end(), line,
                             [](int l, const Section& s) { return l < s.headerLine; });
  if (it == sections.begin()) return nullptr;
  --it;
  return line <= it->lastLine ? &*it : nullptr;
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
