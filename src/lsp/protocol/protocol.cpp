/*
 * Converts between the editor's JSON and the server's C++ values, and translates columns between
 * UTF-16 units and UTF-8 bytes. Reading a position throws on malformed numbers, while reading the
 * client's capabilities takes anything absent or mistyped as not supported. A diagnostic can be
 * written as a JSON tree or appended straight to a text buffer, so a member added to one form has
 * to be added to the other. The column functions all advance through step(), which keeps them
 * agreed on how an invalid byte counts.
 */
#include "lsp/protocol/protocol.h"

#include "lsp/protocol/json_text.h"

namespace unitpack::lsp {

void to_json(json& j, const Position& p) { j = json{{"line", p.line}, {"character", p.character}}; }
void from_json(const json& j, Position& p) {
  // Negative or fractional numbers are malformed; nlohmann would wrap them.
  const json& line = j.at("line");
  const json& character = j.at("character");
  // The integer tests run first, because get<long long>() would cut 1.5 down to 1. Sign and size
  // are then tested as long long, before the narrowing to int: 2147483648 is refused here and does
  // not become a negative line.
  if (!line.is_number_integer() || !character.is_number_integer() || line.get<long long>() < 0 ||
      character.get<long long>() < 0 || line.get<long long>() > INT32_MAX || character.get<long long>() > INT32_MAX) {
    throw ResponseError(kInvalidParams, "a position holds two non-negative integers");
  }
  p.line = line.get<int>();
  p.character = character.get<int>();
}
void to_json(json& j, const Range& r) { j = json{{"start", r.start}, {"end", r.end}}; }
void from_json(const json& j, Range& r) {
  r.start = j.at("start").get<Position>();
  r.end = j.at("end").get<Position>();
}
void to_json(json& j, const TextEdit& e) { j = json{{"range", e.range}, {"newText", e.newText}}; }

json toJson(const Diagnostic& d, const std::string& uri) {
  json j = {{"range", d.range},
            {"severity", static_cast<int>(d.severity)},
            {"source", "unitpack"},
            {"message", d.message}};
  if (!d.code.empty()) j["code"] = d.code;
  if (!d.codeHref.empty()) j["codeDescription"] = {{"href", d.codeHref}};
  if (d.related) {
    j["relatedInformation"] =
        json::array({{{"location", {{"uri", uri}, {"range", *d.related}}}, {"message", d.relatedMessage}}});
  }
  return j;
}

std::string publishDiagnosticsJson(const std::string& uri, std::optional<int> version,
                                   const std::vector<Diagnostic>& diagnostics) {
  // What every related place repeats, written once.
  JsonText relatedHead;
  relatedHead.raw(",\"relatedInformation\":[{\"location\":{\"uri\":");
  relatedHead.string(uri);
  relatedHead.raw(",\"range\":");
  // Room for all of it at once: a text of megabytes is not grown step by step.
  size_t room = 64 + uri.size();
  for (const auto& d : diagnostics) {
    room += 180 + d.message.size() + d.code.size() + d.codeHref.size();
    if (d.related) room += 96 + relatedHead.out.size() + d.relatedMessage.size();
  }
  JsonText j;
  j.out.reserve(room);
  j.raw("{\"uri\":");
  j.string(uri);
  if (version) {
    j.raw(",\"version\":");
    j.number(*version);
  }
  j.raw(",\"diagnostics\":[");
  for (size_t i = 0; i < diagnostics.size(); ++i) {
    const Diagnostic& d = diagnostics[i];
    j.raw(i == 0 ? "{\"range\":" : ",{\"range\":");
    j.range(d.range);
    j.raw(",\"severity\":");
    j.number(static_cast<int>(d.severity));
    j.raw(",\"source\":\"unitpack\",\"message\":");
    j.string(d.message);
    if (!d.code.empty()) {
      j.raw(",\"code\":");
      j.string(d.code);
    }
    if (!d.codeHref.empty()) {
      j.raw(",\"codeDescription\":{\"href\":");
      j.string(d.codeHref);
      j.raw("}");
    }
    if (d.related) {
      // relatedHead stops inside the open location object. The first brace written after the range
      // closes that object, and the later "}]" closes the entry and its list.
      j.raw(relatedHead.out);
      j.range(*d.related);
      j.raw("},\"message\":");
      j.string(d.relatedMessage);
      j.raw("}]");
    }
    j.raw("}");
  }
  j.raw("]}");
  // out is a member, so a plain return would copy the whole text; the move hands the buffer over.
  return std::move(j.out);
}

namespace {

// A missing key and a non-object on the way both give the one shared null, so callers test only
// the type of what they get. Any other result refers into j and lives no longer than it does.
const json& path(const json& j, std::initializer_list<const char*> keys) {
  static const json null;
  const json* at = &j;
  for (const char* k : keys) {
    if (!at->is_object()) return null;
    auto it = at->find(k);
    if (it == at->end()) return null;
    at = &*it;
  }
  return *at;
}

// Only a JSON true counts; 1 or "true" gives false.
bool flag(const json& j, std::initializer_list<const char*> keys) {
  const json& v = path(j, keys);
  return v.is_boolean() && v.get<bool>();
}

bool listsMarkdown(const json& formats) {
  if (!formats.is_array()) return false;
  for (const auto& f : formats) {
    if (f == "markdown") return true;
  }
  return false;
}

// Length of the UTF-8 sequence starting at s[i], and its UTF-16 units; an
// invalid sequence is one byte and one unit.
struct Step {
  size_t bytes, units;
};
// Needs i < s.size(). The result is at least one byte long, so a loop that adds it to its index
// always moves on.
Step step(std::string_view s, size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The high bits of the lead byte give the length: 0xE4 >> 4 is 0xE, so three bytes. A
  // continuation byte such as 0x80 fits no pattern and gives 0.
  size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return {1, 1};
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return {1, 1};
  }
  // UTF-16 writes the characters of four UTF-8 bytes as a surrogate pair, hence two units.
  return {n, n == 4 ? 2u : 1u};
}

}  // namespace

// Accepts any JSON, null too, since each lookup falls back to false.
ClientCapabilities ClientCapabilities::from(const json& c) {
  ClientCapabilities caps;
  caps.snippets = flag(c, {"textDocument", "completion", "completionItem", "snippetSupport"});
  caps.completionMarkdown =
      listsMarkdown(path(c, {"textDocument", "completion", "completionItem", "documentationFormat"}));
  caps.labelDetails = flag(c, {"textDocument", "completion", "completionItem", "labelDetailsSupport"});
  caps.hoverMarkdown = listsMarkdown(path(c, {"textDocument", "hover", "contentFormat"}));
  caps.hierarchicalSymbols = flag(c, {"textDocument", "documentSymbol", "hierarchicalDocumentSymbolSupport"});
  caps.lineFoldingOnly = flag(c, {"textDocument", "foldingRange", "lineFoldingOnly"});
  caps.applyEdit = flag(c, {"workspace", "applyEdit"});
  caps.workDoneProgress = flag(c, {"window", "workDoneProgress"});
  caps.semanticTokensRefresh = flag(c, {"workspace", "semanticTokens", "refreshSupport"});
  caps.inlayHintRefresh = flag(c, {"workspace", "inlayHint", "refreshSupport"});
  caps.showDocument = flag(c, {"window", "showDocument", "support"});
  caps.documentChanges = flag(c, {"workspace", "workspaceEdit", "documentChanges"});
  return caps;
}

size_t utf16Length(std::string_view s) {
  size_t units = 0;
  for (size_t i = 0; i < s.size();) {
    Step st = step(s, i);
    i += st.bytes;
    units += st.units;
  }
  return units;
}

// For a three-byte character followed by "a", column 1 gives byte 3. For a four-byte character,
// column 1 lies inside its pair and gives byte 0, column 2 gives byte 4.
size_t byteOfUtf16(std::string_view s, size_t units) {
  size_t i = 0, u = 0;
  while (i < s.size()) {
    Step st = step(s, i);
    if (u + st.units > units) break;  // the column is before this character or inside its pair
    i += st.bytes;
    u += st.units;
  }
  return i;
}

// An offset inside a character gives the column where it starts: with a three-byte character
// first, byte 2 gives 0 and byte 3 gives 1.
size_t utf16OfByte(std::string_view s, size_t byte) {
  size_t i = 0, u = 0;
  while (i < s.size() && i < byte) {
    Step st = step(s, i);
    if (i + st.bytes > byte) break;
    i += st.bytes;
    u += st.units;
  }
  return u;
}

}  // namespace unitpack::lsp
