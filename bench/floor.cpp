/*
 * Translates unit text line by line from a table prepared once in the constructor, which puts
 * literal keys into a hash map and expression keys into an RE2 set with a parallel list of
 * rewrites. translate decides which lines to copy untouched; the rest go to appendLine, which has
 * appendKey supply the key's Chinese form and the value entries that may apply. They all append to
 * one buffer, which translate hands out in pieces.
 */
#include "floor.h"

#include <algorithm>

namespace floorloop {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// The result points into `s` even when it is empty; appendLine subtracts pointers to find how much
// was trimmed.
std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// An expression side: ".*" as groups, "\[" as a bracket.
std::string patternOf(const std::string& side, std::vector<std::string>* pieces, std::vector<bool>* underscore) {
  // `piece` gathers the literal text between groups, so there is one piece more than groups:
  // "a_.*b" gives the pattern "a_(.*)b", the pieces "a_" and "b", and one true underscore flag.
  std::string pattern, piece;
  for (size_t i = 0; i < side.size(); ++i) {
    if (side.compare(i, 2, ".*") == 0) {
      pattern += "(.*)";
      if (underscore) underscore->push_back(!piece.empty() && piece.back() == '_');
      if (pieces) pieces->push_back(piece);
      piece.clear();
      ++i;
    } else if (side[i] == '\\' && i + 1 < side.size()) {
      pattern += side.substr(i, 2);
      piece += side[++i];
    } else {
      pattern += RE2::QuoteMeta(std::string(1, side[i]));
      piece += side[i];
    }
  }
  if (pieces) pieces->push_back(piece);
  return pattern;
}

}  // namespace

Table::Table(const std::vector<KeyEntry>& keys, const std::vector<ValueEntry>& values) : values_(values) {
  RE2::Options o;
  o.set_log_errors(false);
  o.set_dot_nl(true);
  set_ = std::make_unique<RE2::Set>(o, RE2::ANCHOR_BOTH);
  // exact_ is keyed by views into these strings, so the vector must never reallocate: moving a
  // short string would leave its view dangling.
  exactKeys_.reserve(keys.size());
  for (const auto& k : keys) {
    if (!k.regex) {
      exactKeys_.push_back(k.english);
      exact_.emplace(exactKeys_.back(), Exact{k.chinese, valuesOf(k.english)});
      continue;
    }
    Rewrite r;
    std::vector<bool> englishUnderscore, chineseUnderscore;
    std::string pattern = patternOf(k.english, nullptr, &englishUnderscore);
    patternOf(k.chinese, &r.chinesePieces, &chineseUnderscore);
    for (size_t i = 0; i < englishUnderscore.size() && i < chineseUnderscore.size(); ++i) {
      r.dropUnderscore.push_back(chineseUnderscore[i] && !englishUnderscore[i]);
    }
    r.english = std::make_unique<RE2>(pattern, o);
    // The set numbers its patterns in the order added, and appendKey uses that number as an index
    // into rewrites_, so both must grow together.
    set_->Add(pattern, nullptr);
    rewrites_.push_back(std::move(r));
  }
  if (!set_->Compile()) set_.reset();
}

std::vector<const ValueEntry*> Table::valuesOf(std::string_view englishKey) const {
  std::vector<const ValueEntry*> out;
  for (const auto& v : values_) {
    for (const auto& k : v.keys) {
      if (v.keyRegex ? RE2::FullMatch(englishKey, k) : k == englishKey) {
        out.push_back(&v);
        break;
      }
    }
  }
  return out;
}

bool Table::appendKey(std::string_view key, std::string& out, const std::vector<const ValueEntry*>** values,
                      std::vector<const ValueEntry*>& found) const {
  if (auto it = exact_.find(key); it != exact_.end()) {
    out += it->second.chinese;
    if (values) *values = &it->second.values;
    return true;
  }
  std::vector<int> hits;
  if (!set_ || !set_->Match(key, &hits)) return false;
  // The set promises no order for its hits; the smallest index makes the earliest table entry win.
  int first = *std::min_element(hits.begin(), hits.end());
  const Rewrite& r = rewrites_[static_cast<size_t>(first)];
  // If the English side has fewer groups than the Chinese one, FullMatchN fails and the key counts
  // as unknown.
  size_t groups = r.chinesePieces.size() - 1;
  std::vector<std::string> caps(groups);
  std::vector<RE2::Arg> args;
  for (auto& c : caps) args.emplace_back(&c);
  std::vector<const RE2::Arg*> argp;
  for (auto& a : args) argp.push_back(&a);
  if (!RE2::FullMatchN(key, *r.english, argp.data(), static_cast<int>(groups))) return false;
  out += r.chinesePieces[0];
  for (size_t i = 0; i < groups; ++i) {
    std::string_view c = caps[i];
    // With English "a.*" and Chinese "b_.*", the key "a_1" captures "_1"; dropping its underscore
    // gives "b_1" instead of "b__1".
    if (i < r.dropUnderscore.size() && r.dropUnderscore[i] && !c.empty() && c[0] == '_') c.remove_prefix(1);
    out += c;
    out += r.chinesePieces[i + 1];
  }
  if (values) {
    found = valuesOf(key);
    *values = &found;
  }
  return true;
}

// The line must hold a non-blank character, since front and back are undefined on an empty view;
// translate filters out the others.
void Table::appendLine(std::string_view line, std::string& out) const {
  std::string_view t = trim(line);
  size_t lead = static_cast<size_t>(t.data() - line.data());
  if (t.front() == '[' && t.back() == ']') {
    out += line.substr(0, lead);
    std::vector<const ValueEntry*> unused;
    if (!appendKey(t, out, nullptr, unused)) out += t;
    out += line.substr(lead + t.size());
    return;
  }
  size_t colon = line.find(':');
  std::string_view key = trim(line.substr(0, colon));
  const std::vector<const ValueEntry*>* values = nullptr;
  std::vector<const ValueEntry*> found;
  // The indentation is written before the lookup, so an unknown key rolls back to here and the
  // line is copied whole.
  size_t mark = out.size();
  out += line.substr(0, lead);
  if (!appendKey(key, out, &values, found)) {
    out.resize(mark);
    out += line;
    return;
  }
  out += line.substr(lead + key.size(), colon + 1 - lead - key.size());
  std::string_view rest = line.substr(colon + 1);
  std::string_view value = trim(rest);
  size_t valueAt = static_cast<size_t>(value.data() - rest.data());
  out += rest.substr(0, valueAt);
  bool done = false;
  for (const ValueEntry* v : *values) {
    for (const auto& [en, zh] : v->pairs) {
      if (!v->valueWords) {
        if (value == en) {
          out += zh;
          done = true;
        }
      } else if (value.find(en) != std::string_view::npos) {
        std::string replaced(value);
        // Resuming after the inserted text keeps a Chinese form that contains the English from
        // being replaced again without end.
        for (size_t at = replaced.find(en); at != std::string::npos; at = replaced.find(en, at + zh.size())) {
          replaced.replace(at, en.size(), zh);
        }
        out += replaced;
        done = true;
      }
      if (done) break;
    }
    if (done) break;
  }
  if (!done) out += value;
  out += rest.substr(valueAt + value.size());
}

void Table::translate(std::string_view text, const std::function<void(std::string_view)>& write) const {
  std::string out;
  out.reserve(1 << 17);
  bool quoted = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view t = trim(line);
    if (quoted) {
      quoted = t.find("\"\"\"") == std::string_view::npos;
      out += line;
    } else if (t.empty() || t.front() == '#' || (t.front() != '[' && line.find(':') == std::string_view::npos)) {
      out += line;
    } else {
      appendLine(line, out);
      size_t colon = line.find(':');
      std::string_view value = colon == std::string_view::npos ? std::string_view() : trim(line.substr(colon + 1));
      // Only an opening with no closing on the same line starts a quoted stretch; the lines after
      // it, including the one that closes it, are copied as they are.
      quoted = value.substr(0, 3) == "\"\"\"" && value.find("\"\"\"", 3) == std::string_view::npos;
    }
    // Puts back the line ending cut off above: "hp: 5\r\n" has a line of 5 bytes and gets its last
    // two here.
    out += text.substr(start + line.size(), end + (nl == std::string_view::npos ? 0 : 1) - start - line.size());
    start = end + 1;
    if (out.size() >= (1 << 16)) {
      write(out);
      out.clear();
    }
  }
  // Runs even when nothing is left, so `write` is called at least once, perhaps with an empty
  // piece.
  write(out);
}

}  // namespace floorloop
