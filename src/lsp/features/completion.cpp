#include <cstdio>

#include "engine/engine.h"
#include "host/record.h"
#include "lsp/features/features.h"
#include "package/vocabulary.h"

namespace unitpack::lsp::features {

const std::vector<std::string> kTriggerCharacters = {":", ".", " ", "["};

namespace {

// A placeholder "${N:default}" at s[i]: its length and default text.
std::optional<std::pair<size_t, std::string_view>> placeholderAt(std::string_view s, size_t i) {
  if (s.substr(i, 2) != "${") return std::nullopt;
  size_t j = i + 2;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
  if (j == i + 2 || j >= s.size() || s[j] != ':') return std::nullopt;
  size_t close = s.find('}', j + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return std::pair<size_t, std::string_view>{close + 1 - i, s.substr(j + 1, close - j - 1)};
}

bool hasPlaceholder(std::string_view s) {
  for (size_t i = s.find("${"); i != std::string_view::npos; i = s.find("${", i + 1)) {
    if (placeholderAt(s, i)) return true;
  }
  return false;
}

// The text as a snippet: placeholders kept, every other $, } and \ escaped.
std::string snippetOf(std::string_view s, bool keepPlaceholders) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (auto p = placeholderAt(s, i)) {
      if (keepPlaceholders) {
        out += s.substr(i, 2);
        size_t colon = s.find(':', i);
        out += s.substr(i + 2, colon - i - 2);
        out += ':';
        for (char c : p->second) {
          if (c == '$' || c == '}' || c == '\\') out += '\\';
          out += c;
        }
        out += '}';
      } else {
        out += p->second;
      }
      i += p->first;
      continue;
    }
    if (keepPlaceholders && (s[i] == '$' || s[i] == '}' || s[i] == '\\')) out += '\\';
    out += s[i++];
  }
  return out;
}

host::RecordKind recordKindOf(const engine::CompletionItem& item) { return host::recordKind(item.tag, item.icon); }

int kindOf(const engine::CompletionItem& item) {
  switch (recordKindOf(item)) {
    case host::RecordKind::NodeKey: return CompletionKind::Property;
    case host::RecordKind::ValueProposal: return CompletionKind::Value;
    case host::RecordKind::SectionHeader: return CompletionKind::Class;
    case host::RecordKind::Template: return CompletionKind::Snippet;
    case host::RecordKind::MovementType: return CompletionKind::EnumMember;
    case host::RecordKind::SelfName: return CompletionKind::Function;
    case host::RecordKind::Picture: return CompletionKind::File;
    case host::RecordKind::Other: break;
  }
  return CompletionKind::Keyword;
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool startsWithNoCase(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && std::equal(p.begin(), p.end(), s.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// The values the game accepts for a key in the section's node, where the
// package's value blocks propose none of that node (drawType of an effect:
// normal, displacement; a key whose block gives only a hint), as entries
// replacing the word typed.
std::vector<CompletionItem> acceptedValues(const OpenDocument& d, int line, size_t wordStart, size_t byte,
                                           const engine::CompletionResult& result, const std::string& key) {
  std::vector<CompletionItem> out;
  if (!result.node || key.empty()) return out;
  for (const auto* item : result.items) {
    // The node's own block proposes values (not only a hint): it serves the key.
    if (item->valueOf == result.node && item->text && !item->text->empty()) return out;
  }
  package::KeyMatch match = package::findKey(*result.node, key);
  const package::KeyFacts* facts = match.facts();
  if (!facts || facts->accepted.empty()) return out;
  std::string_view title = match.row ? match.row->title : match.gameKey->title;
  std::string_view typed = std::string_view(d.doc.line(line).text).substr(wordStart, byte - wordStart);
  for (std::string_view value : facts->accepted) {
    if (!startsWithNoCase(value, typed)) continue;
    CompletionItem item;
    item.label = value;
    item.kind = CompletionKind::EnumMember;
    item.detail = std::string(title) + "的可选值";
    item.textEdit = {{d.position(line, wordStart), d.position(line, byte)}, std::string(value)};
    item.insertTextFormat = InsertTextFormat::PlainText;
    item.data = CompletionItemData{*result.node, key, std::nullopt};
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace

CompletionList completion(const Context& ctx, const OpenDocument& d, const CompletionParams& params) {
  CompletionList list;
  auto at = d.locate(params.position);
  if (!at) return list;
  auto [line, byte] = *at;
  const std::string& text = d.doc.line(line).text;
  bool invoked = params.invoked;
  const std::string& trigger = params.triggerCharacter;
  // "[" typed at the start of a line asks for the section headers.
  bool headersOnly = false;
  if (!invoked && trigger == "[" && engine::trimBlanks(std::string_view(text).substr(0, byte)) == "[") {
    invoked = true;
    headersOnly = true;
  }
  const auto& engine = ctx.package.engine();
  size_t column = engine::codePointCount(std::string_view(text).substr(0, byte));
  engine::CompletionResult result = engine.complete(d.doc, line, column, invoked);
  std::string_view word = engine::wordBefore(text, byte);
  size_t wordStart = byte - word.size();

  // The key of the cursor's line, for the details card of value proposals.
  std::string lineKey;
  if (auto k = engine::splitKeyLine(text); k && k->colon < byte)
    lineKey = text.substr(k->keyBegin, k->keyEnd - k->keyBegin);

  std::vector<CompletionItem>& items = list.items;
  std::vector<CompletionItem> hints;  // engine entries that insert nothing
  int index = 0;
  auto sortText = [&index] {
    char sort[16];
    std::snprintf(sort, sizeof sort, "%05d", index++);
    return std::string(sort);
  };
  if (!lineKey.empty() && !headersOnly) {
    for (CompletionItem& value : acceptedValues(d, line, wordStart, byte, result, engine.englishKey(lineKey))) {
      value.sortText = sortText();
      items.push_back(std::move(value));
    }
  }
  for (const engine::CompletionItem* item : result.items) {
    if (headersOnly && recordKindOf(*item) != host::RecordKind::SectionHeader) continue;
    std::string label = item->title.value_or(item->text.value_or(""));
    if (label.empty()) continue;
    std::string insert = item->text.value_or(label);
    size_t start = wordStart;
    if (startsWith(insert, "[") && start > 0 && text[start - 1] == '[') --start;
    std::string typed = text.substr(start, byte - start);
    CompletionItem ci;
    ci.label = label;
    ci.kind = kindOf(*item);
    ci.sortText = sortText();
    ci.detail = item->tip;
    // A value of another node's block says whose it is.
    std::optional<std::string> version = item->version;
    if (version && item->valueOf && result.node && *item->valueOf != *result.node) *version += " · " + *item->valueOf;
    if (version) {
      if (ctx.caps.labelDetails) {
        ci.labelDescription = *version;
      } else {
        ci.detail = item->tip ? *item->tip + " · " + *version : *version;
      }
    }
    std::string newText;
    if (insert.empty()) {
      newText = typed;  // a hint that proposes no value: what is typed stays
    } else if (hasPlaceholder(insert) && ctx.caps.snippets) {
      newText = snippetOf(insert, true);
      ci.insertTextFormat = InsertTextFormat::Snippet;
    } else {
      newText = snippetOf(insert, false);
      ci.insertTextFormat = InsertTextFormat::PlainText;
    }
    ci.textEdit = {{d.position(line, start), d.position(line, byte)}, newText};
    // The engine has already chosen: keep what it found by a Chinese tip or a
    // letter case the client would not match.
    if (!typed.empty() && !startsWith(label, typed)) ci.filterText = typed + " " + label;
    if (item->icon && ctx.caps.completionMarkdown) {
      if (const std::string* png = ctx.package.picture(*item->icon)) {
        std::string md = "![" + escapeMarkdown(label) + "](data:image/png;base64," + *png + ")";
        if (item->tip) md += "\n\n" + escapeMarkdown(*item->tip);
        ci.documentation = MarkupContent{true, md};
      }
    }
    if (recordKindOf(*item) == host::RecordKind::NodeKey && item->version && engine.hasNode(*item->version)) {
      ci.data = CompletionItemData{*item->version, label, std::nullopt};
    } else if (!lineKey.empty() && result.node) {
      ci.data = CompletionItemData{*result.node, lineKey, std::nullopt};
    }
    (engine::insertsNothing(*item) ? hints : items).push_back(std::move(ci));
  }
  if (!headersOnly) {
    modCompletions(ctx, d, line, byte, items);
    languageVariants(ctx, d, line, byte, items);
  }
  // A type hint or a blank only where nothing else is proposed (the mod's section names after projectile:).
  if (items.empty()) items = std::move(hints);
  // The engine filters by the word typed; asking again as it grows keeps the
  // proposals the engine's.
  list.isIncomplete = !items.empty();
  return list;
}

std::optional<MarkupContent> resolveCompletion(const Context& ctx, const CompletionItemData& data,
                                               const std::optional<std::string>& documentation) {
  const std::string& node = data.node;
  std::string key = data.key;
  auto details = ctx.package.engine().details(node, key);
  // A language variant without a card of its own shows its base key's.
  if (!details && data.base) {
    key = *data.base;
    details = ctx.package.engine().details(node, key);
  }
  if (!details) return std::nullopt;
  bool md = ctx.caps.completionMarkdown;
  std::string card = detailsCard(node, key, *details->lines, md) + factsSection(node, key, md);
  if (documentation) card = *documentation + (md ? "\n\n---\n\n" : "\n\n") + card;
  return MarkupContent{md, std::move(card)};
}

}  // namespace unitpack::lsp::features
