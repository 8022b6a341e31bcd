// Hover: a key's details card as the package defines it, then what the game's
// facts say about the key (type, default, unit, values, version, status); a
// section header's node.
#include "engine/engine.h"
#include "lsp/features/features.h"
#include "package/vocabulary.h"

namespace unitpack::lsp::features {

// Puts a backslash before each character with a Markdown meaning, so leg_1 becomes leg\_1 and
// shows as written. It works on single bytes, which is fine for UTF-8 Chinese because the bytes of
// multi-byte characters are all outside ASCII. Escape a text only once: a second pass would escape
// the backslashes too and make them visible.
std::string escapeMarkdown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (std::string_view("\\`*_[]<>|#~").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// Builds the card from "label:value" lines as they stand in the package. The result ends without a
// line break when there are lines, so what is appended afterwards has to bring its own separator,
// as factsSection does.
std::string detailsCard(const std::string& node, const std::string& key, const std::vector<std::string>& lines,
                        bool markdown) {
  std::string out;
  if (markdown) {
    out = "**" + escapeMarkdown(key) + "** · " + escapeMarkdown(node) + "\n\n";
  } else {
    out = key + " · " + node + "\n";
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    // Only the first ASCII colon splits, so "a:b:c" gives label "a" and value "b:c". A line with
    // no colon, or with nothing before it, has an empty label and prints its value alone.
    size_t colon = l.find(':');
    std::string label = colon == std::string::npos ? std::string() : l.substr(0, colon);
    std::string value = colon == std::string::npos ? l : l.substr(colon + 1);
    if (markdown) {
      out += label.empty() ? escapeMarkdown(value) : "**" + escapeMarkdown(label) + "**：" + escapeMarkdown(value);
      // Two spaces before the newline force a line break in Markdown; a bare newline would flow
      // the lines into one paragraph.
      if (i + 1 < lines.size()) out += "  \n";
    } else {
      out += label.empty() ? value : label + "：" + value;
      if (i + 1 < lines.size()) out += "\n";
    }
  }
  return out;
}

// Returns an empty string for an unknown key or one without facts, so hover can append the result
// unconditionally.
std::string factsSection(std::string_view node, std::string_view key, bool markdown) {
  const package::KeyMatch match = package::findKey(node, key);
  if (!match) return {};
  auto lines = package::factLines(*match.facts());
  // A family's member (action_1_iconExtraImage): its own key's facts, then the family's.
  if (const package::KeyFacts* member = match.memberRow   ? &match.memberRow->facts
                                        : match.memberKey ? &match.memberKey->facts
                                                          : nullptr) {
    auto own = package::factLines(*member);
    own.insert(own.end(), lines.begin(), lines.end());
    lines = std::move(own);
  }
  if (lines.empty()) return {};
  // The blank line before the rule matters: in Markdown, "---" directly under a line of text turns
  // that text into a heading.
  std::string out = markdown ? "\n\n---\n\n**游戏资料**  \n" : "\n\n游戏资料\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto& [label, value] = lines[i];
    out += markdown ? "**" + escapeMarkdown(label) + "**：" + escapeMarkdown(value) : label + "：" + value;
    if (i + 1 < lines.size()) out += markdown ? "  \n" : "\n";
  }
  return out;
}

// Each exit with nullopt means no popup. Headers are answered even without a node; a key needs a
// section whose header has one.
std::optional<Hover> hover(const Context& ctx, const OpenDocument& d, const Position& p) {
  auto at = d.locate(p);
  if (!at) return std::nullopt;
  auto [line, byte] = *at;
  const auto& l = d.doc.line(line);
  const auto& engine = ctx.package.engine();
  bool md = ctx.caps.hoverMarkdown;
  if (l.kind == engine::Document::LineKind::Header) {
    std::string header(engine::trimBlanks(l.text));
    auto node = engine.nodeOfHeader(l.text);
    std::string text =
        node ? (md ? "**" + escapeMarkdown(header) + "** · 节点 `" + *node + "`" : header + " · 节点 " + *node)
             : (md ? "**" + escapeMarkdown(header) + "** · 没有对应的节点" : header + " · 没有对应的节点");
    text += sectionHoverNotes(ctx, d, line, md);
    return Hover{{md, std::move(text)}, d.lineRange(line)};
  }
  if (l.kind != engine::Document::LineKind::Key) return std::nullopt;
  auto k = engine::splitKeyLine(l.text);
  // Has to come before the key range check, which would reject every position in the value.
  if (k && byte > k->colon) return valueHover(ctx, d, line, byte);
  // keyEnd itself is accepted, so a cursor just behind the key's last character still counts as on
  // the key.
  if (!k || byte < k->keyBegin || byte > k->keyEnd) return std::nullopt;
  const auto* section = d.doc.sectionOf(line);
  if (!section) return std::nullopt;
  auto node = engine.nodeOfHeader(section->text);
  if (!node) return std::nullopt;
  std::string key = l.text.substr(k->keyBegin, k->keyEnd - k->keyBegin);
  // The card's title keeps the key as written, while the fact lookups use this English form. It
  // stays translated even when the translated key has no card either, which the findKey branch
  // below relies on.
  std::string english = key;
  auto details = engine.details(*node, key);
  if (!details) {
    // A key written in Chinese: its English key's card.
    if (auto translated = ctx.package.translator().key(key, engine::Direction::ToEnglish)) {
      english = *translated;
      details = engine.details(*node, english);
    }
  }
  std::string card;
  if (details) {
    card = detailsCard(*node, details->regex ? key + "（" + details->recordKey + "）" : key, *details->lines, md);
  } else if (const auto match = package::findKey(*node, english); match.gameKey) {
    // A key the game reads that the package does not offer (an old form such
    // as canBuild_1_name): no card, but its title and the facts.
    std::string title(match.gameKey->title);
    if (match.memberRow) title += "：" + std::string(match.memberRow->title);
    if (match.memberKey) title += "：" + std::string(match.memberKey->title);
    // The two lines are written in the "label:value" form that detailsCard splits, so this card
    // looks like one from the package.
    card = detailsCard(*node, key, {"英文:" + std::string(match.gameKey->key), "中文:" + title}, md);
  } else {
    return std::nullopt;
  }
  card += factsSection(*node, english, md);
  card += keyHoverNotes(ctx, d, line, md);
  Range r{d.position(line, k->keyBegin), d.position(line, k->keyEnd)};
  return Hover{{md, std::move(card)}, r};
}

}  // namespace unitpack::lsp::features
