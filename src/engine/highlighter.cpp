/*
 * Finds the words and expressions of a registry's highlight groups in a text and gives their
 * places and styles. The constructor turns each group into up to two compiled expressions and
 * resolves its colour for both themes, so scanning never goes back to the registry. eachLine then
 * runs the groups over one line at a time and hands the sorted spans to a callback; spans gathers
 * those into one list.
 */
#include "engine/highlighter.h"

#include <re2/re2.h>

#include <algorithm>

#include "engine/document.h"
#include "host/line_ends.h"

namespace unitpack::engine {

namespace {

// Letters, digits, underscore and any non-ASCII character join a word.
bool joinsWord(std::string_view text, size_t at) {
  unsigned char c = static_cast<unsigned char>(text[at]);
  // Every byte of a multi-byte UTF-8 character is at least 0x80, so looking at the single byte
  // beside a match is enough.
  return c >= 0x80 || std::isalnum(c) || c == '_';
}

struct Group {
  std::string dark, light;
  bool bold, italic, strikethrough, underline;
  std::unique_ptr<RE2> words, patterns;
};

}  // namespace

std::string themeColour(const host::HighlightGroupData& group, Theme theme) {
  if (!group.newForm) return group.colour ? group.colour->first : "";
  const auto& chosen = theme == Theme::Dark ? group.dark : group.light;
  const auto& other = theme == Theme::Dark ? group.light : group.dark;
  // An empty colour counts as missing: dark "" with light "#333" gives "#333" in both themes.
  if (chosen && !chosen->first.empty()) return chosen->first;
  return other ? other->first : "";
}

struct Highlighter::Impl {
  std::vector<Group> groups;
};

Highlighter::Highlighter(const host::Registry& registry) : impl_(std::make_unique<Impl>()) {
  for (const auto& g : registry.highlightGroups()) {
    Group group;
    group.dark = themeColour(g, Theme::Dark);
    group.light = themeColour(g, Theme::Light);
    group.bold = g.bold;
    group.italic = g.italic;
    group.strikethrough = g.strikethrough;
    group.underline = g.underline;
    std::vector<std::string> all;
    for (const auto& list : g.words) all.insert(all.end(), list.begin(), list.end());
    // Longer words first, so OVER_CLIFF_WATER wins over OVER_CLIFF.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    std::string alternation, patterns;
    for (const auto& w : all) alternation += (alternation.empty() ? "" : "|") + RE2::QuoteMeta(w);
    // The group around each expression keeps its own "|" inside: a|b and c become (?:a|b)|(?:c).
    for (const auto& p : g.patterns) patterns += (patterns.empty() ? "(?:" : "|(?:") + p + ")";
    RE2::Options quiet;
    quiet.set_log_errors(false);
    if (!alternation.empty()) group.words = std::make_unique<RE2>("(" + alternation + ")", quiet);
    // The outer parentheses are the capture that eachLine reads. One expression that fails to
    // compile drops them all for this group, while its words still work.
    if (!patterns.empty()) group.patterns = std::make_unique<RE2>("(" + patterns + ")", quiet);
    // A pattern the package got wrong highlights nothing rather than everything.
    if (group.patterns && !group.patterns->ok()) group.patterns.reset();
    impl_->groups.push_back(std::move(group));
  }
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Highlighter::~Highlighter() = default;

void Highlighter::eachLine(std::string_view text, Theme theme, const LineSpans& each) const {
  std::vector<HighlightSpan> spans;  // of one line, reused
  int lineNo = 0;
  size_t start = 0;
  text = host::withoutBom(text);  // columns count from after it, as the document's lines do
  for (;;) {
    host::LineEnd lineEnd = host::findLineEnd(text, start);
    std::string_view line = text.substr(start, lineEnd.at - start);
    ++lineNo;
    spans.clear();
    for (const auto& g : impl_->groups) {
      auto scan = [&](const RE2* re, bool whole) {
        if (!re) return;
        re2::StringPiece rest(line.data(), line.size()), match;
        while (!rest.empty() && RE2::FindAndConsume(&rest, *re, &match)) {
          // An empty match may consume nothing, so step on by a byte or the loop would never end.
          if (match.empty()) {
            if (rest.empty()) break;
            rest.remove_prefix(1);
            continue;
          }
          size_t at = static_cast<size_t>(match.data() - line.data());
          size_t end = at + match.size();
          if (whole && ((at > 0 && joinsWord(line, at - 1)) || (end < line.size() && joinsWord(line, end)))) continue;
          // Offsets are bytes but spans count code points: in "无 NONE" the word starts at byte 4
          // and gets column 3.
          spans.push_back({lineNo, codePointCount(line.substr(0, at)) + 1,
                           codePointCount(std::string_view(match.data(), match.size())),
                           theme == Theme::Dark ? g.dark : g.light, g.bold, g.italic, g.strikethrough, g.underline});
        }
      };
      scan(g.words.get(), true);
      scan(g.patterns.get(), false);
    }
    // Stable, so spans starting together keep scan order, a group's words before its patterns.
    // Overlapping spans are all kept.
    std::stable_sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.column < b.column; });
    // The vector is reused for the next line, so a callback that keeps spans must copy them.
    each(line, text.substr(lineEnd.at, lineEnd.length), spans);
    // Tested after the call, so even an empty text reports one line.
    if (lineEnd.length == 0) break;
    start = lineEnd.next();
  }
}

std::vector<HighlightSpan> Highlighter::spans(std::string_view text, Theme theme) const {
  std::vector<HighlightSpan> out;
  eachLine(text, theme, [&out](std::string_view, std::string_view, std::span<const HighlightSpan> spans) {
    out.insert(out.end(), spans.begin(), spans.end());
  });
  return out;
}

}  // namespace unitpack::engine
