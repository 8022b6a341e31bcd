// Highlighting: where the words of the package's highlight groups stand in a
// text, with the colour of the chosen theme and the group's style.
//
// Words match whole: the characters around a match must not be letters,
// digits, underscores or CJK characters, so NONE in NONE_X and 无 in 无敌 stay
// plain. Expressions added with `add(expr, true)` match wherever RE2 finds them.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/registry.h"

namespace unitpack::engine {

enum class Theme { Dark, Light };

// The colour of a highlight group in a theme: the newer form's colour for that
// theme, else its other theme's; the older form's one colour in both; empty
// when the group has none.
std::string themeColour(const host::HighlightGroupData& group, Theme theme);

struct HighlightSpan {
  int line;       // 1-based
  size_t column;  // 1-based, in code points
  size_t length;  // in code points
  std::string colour;
  bool bold = false, italic = false, strikethrough = false, underline = false;
};

class Highlighter {
 public:
  explicit Highlighter(const host::Registry& registry);
  ~Highlighter();
  Highlighter(const Highlighter&) = delete;
  Highlighter& operator=(const Highlighter&) = delete;

  // Every span of a text, by line and then column.
  std::vector<HighlightSpan> spans(std::string_view text, Theme theme) const;

  // The same a line at a time, so that a whole file is highlighted without
  // holding its spans: `each` gets every line (without the BOM and its line
  // end), its line end and its spans by column (groups in registration order
  // where two start at the same column).
  using LineSpans =
      std::function<void(std::string_view line, std::string_view lineEnd, std::span<const HighlightSpan> spans)>;
  void eachLine(std::string_view text, Theme theme, const LineSpans& each) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace unitpack::engine
