#include "model/fixes.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

namespace unitpack::model {

namespace {

bool before(const Fix& a, const Fix& b) {
  return std::tie(a.range.line, a.range.begin, a.range.end) < std::tie(b.range.line, b.range.begin, b.range.end);
}

// Two edits of one line that touch the same bytes, or insert at the same place.
bool overlap(const Fix& a, const Fix& b) {
  if (a.range.line != b.range.line) return false;
  if (a.range.begin == b.range.begin) return true;
  return a.range.begin < b.range.end && b.range.begin < a.range.end;
}

// The key the game reads on a fix's line once fixed; nullopt when the fix
// leaves the line's key as it was (a fix in the value).
std::optional<std::string> keyFixed(const Section& sec, const Fix& fix) {
  for (const auto& k : sec.keys) {
    if (k.keySpan.line != fix.range.line) continue;
    if (fix.range == k.keySpan) return fix.text;
    if (k.separator != Separator::Colon) return std::string(k.key);  // the separator fixed: the key is read now
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::vector<Fix> certainFixes(const ModFile& file, const std::vector<Finding>& findings) {
  std::vector<Fix> fixes;
  for (const auto& f : findings) {
    for (const auto& fix : f.fixes) {
      if (!fix.certain) continue;
      fixes.push_back(fix);
      break;
    }
  }
  std::stable_sort(fixes.begin(), fixes.end(), before);
  std::vector<bool> drop(fixes.size());
  for (size_t i = 0; i < fixes.size(); ++i) {
    for (size_t j = i + 1; j < fixes.size() && fixes[j].range.line == fixes[i].range.line; ++j) {
      if (overlap(fixes[i], fixes[j])) drop[i] = drop[j] = true;
    }
  }
  // What each section reads once fixed: a name read twice is left as it was.
  const SourceFile& src = file.source;
  std::map<std::pair<const Section*, std::string>, std::vector<size_t>, std::less<>> made;
  for (size_t i = 0; i < fixes.size(); ++i) {
    if (drop[i]) continue;
    const Fix& fix = fixes[i];
    const Section* sec = src.sectionAt(fix.range.line);
    if (!sec) continue;
    if (fix.range == sec->nameSpan()) {
      for (const auto& other : src.sections) {
        if (&other != sec && other.name == fix.text) drop[i] = true;
      }
      made[{nullptr, fix.text}].push_back(i);
      continue;
    }
    const auto name = keyFixed(*sec, fix);
    if (!name) continue;
    for (const auto& other : sec->keys) {
      if (other.keySpan.line != fix.range.line && other.separator == Separator::Colon && other.key == *name) {
        drop[i] = true;
      }
    }
    made[{sec, *name}].push_back(i);
  }
  for (const auto& [what, at] : made) {
    if (at.size() < 2) continue;
    for (size_t i : at) drop[i] = true;
  }
  std::vector<Fix> out;
  for (size_t i = 0; i < fixes.size(); ++i) {
    if (!drop[i]) out.push_back(std::move(fixes[i]));
  }
  return out;
}

std::string applyFixes(const ModFile& file, const std::vector<Fix>& fixes) {
  const std::string_view text = file.source.text();
  auto offset = [&](int line, int column) {
    if (line >= file.source.lineCount()) return text.size();
    return static_cast<size_t>(file.source.line(line).data() - text.data()) + static_cast<size_t>(column);
  };
  std::string out;
  out.reserve(text.size() + 64);
  size_t done = 0;
  for (const auto& fix : fixes) {
    const size_t from = offset(fix.range.line, fix.range.begin);
    const size_t to = offset(fix.range.line, fix.range.end);
    out.append(text.substr(done, from - done));
    out += fix.text;
    done = to;
  }
  out.append(text.substr(done));
  return out;
}

}  // namespace unitpack::model
