/*
 * Reads request parameters from JSON into plain structs and writes the features' answers back as
 * JSON. Required fields are read with at(), which throws when they are missing, while optional
 * ones fall back to a default or stay unset. The to_json overloads are picked up by the JSON
 * library whenever a struct is placed in a json value, so an answer pulls in the writers of the
 * structs nested in it. The outline takes another path and is written directly as text through
 * JsonText.
 */
#include "lsp/protocol/convert.h"

#include "lsp/protocol/json_text.h"

namespace unitpack::lsp {

// --- parameters

std::string documentUri(const json& params) {
  if (!params.is_object()) throw ResponseError(kInvalidParams, "the parameters are an object");
  return params.at("textDocument").at("uri").get<std::string>();
}

Position positionParam(const json& params) { return params.at("position").get<Position>(); }

Range rangeParam(const json& params) { return params.at("range").get<Range>(); }

// Only the position is required. A context that is missing or no object leaves the other fields at
// their defaults.
CompletionParams completionParams(const json& params) {
  CompletionParams p;
  p.position = positionParam(params);
  if (auto c = params.find("context"); c != params.end() && c->is_object()) {
    // Trigger kind 2 means in the protocol that a typed trigger character started the completion.
    // The contains test must come first, since operator[] on a const json has no defined result
    // for a missing key.
    if (c->contains("triggerKind") && (*c)["triggerKind"] == 2) p.invoked = false;
    if (c->contains("triggerCharacter") && (*c)["triggerCharacter"].is_string())
      p.triggerCharacter = (*c)["triggerCharacter"];
  }
  return p;
}

ReferenceParams referenceParams(const json& params) {
  ReferenceParams p;
  p.position = positionParam(params);
  // A missing context reads as an empty object and so gives true. A context that is present but no
  // object makes the second value() throw.
  p.includeDeclaration = params.value("context", json::object()).value("includeDeclaration", true);
  return p;
}

RenameParams renameParams(const json& params) {
  RenameParams p;
  p.position = positionParam(params);
  p.newName = params.at("newName").get<std::string>();
  return p;
}

CodeActionParams codeActionParams(const json& params) {
  CodeActionParams p;
  p.range = rangeParam(params);
  // A missing or malformed context gives a null json here, the same as a context without "only".
  json only =
      params.contains("context") && params["context"].is_object() ? params["context"].value("only", json()) : json();
  if (only.is_array()) {
    // An empty list still sets p.only, which keeps "no kinds" apart from "no filter given".
    // Entries that are not strings are dropped, so ["quickfix", 5] yields one kind.
    p.only.emplace();
    for (const auto& kind : only) {
      if (kind.is_string()) p.only->push_back(kind.get<std::string>());
    }
  }
  return p;
}

// The empty default matches no stored result id, so semanticTokensDelta then answers with the full
// tokens.
std::string previousResultId(const json& params) { return params.value("previousResultId", std::string()); }

std::string symbolQuery(const json& params) { return params.value("query", ""); }

// The arguments go by place: uri, word, line span. One of the wrong type is passed over, but an
// object in third place must hold both "first" and "last", or at() throws.
CommandParams commandParams(const json& params) {
  CommandParams p;
  p.command = params.at("command").get<std::string>();
  // Leaving out "arguments" is the same as an empty array, whereas an explicit null is returned as
  // it is and rejected below.
  json args = params.value("arguments", json::array());
  if (!args.is_array()) throw ResponseError(kInvalidParams, "the arguments are an array");
  if (!args.empty() && args[0].is_string()) p.uri = args[0].get<std::string>();
  if (args.size() > 1 && args[1].is_string()) p.word = args[1].get<std::string>();
  if (args.size() > 2 && args[2].is_object())
    p.lines = LineSpan{args[2].at("first").get<int>(), args[2].at("last").get<int>()};
  return p;
}

// Reads back what to_json wrote for CompletionItemData. Without both node and key as strings there
// is nothing to resolve, while base may be missing.
std::optional<CompletionItemData> completionItemData(const json& item) {
  if (!item.is_object()) throw ResponseError(kInvalidParams, "a completion item is an object");
  auto data = item.find("data");
  if (data == item.end() || !data->is_object()) return std::nullopt;
  auto node = data->find("node"), key = data->find("key");
  if (node == data->end() || key == data->end() || !node->is_string() || !key->is_string()) return std::nullopt;
  CompletionItemData out{node->get<std::string>(), key->get<std::string>(), std::nullopt};
  if (auto base = data->find("base"); base != data->end() && base->is_string()) out.base = base->get<std::string>();
  return out;
}

std::optional<std::string> completionDocumentation(const json& item) {
  auto doc = item.find("documentation");
  if (doc == item.end()) return std::nullopt;
  // The protocol allows a bare string or a markup object, whose text is under "value". Anything
  // else, null included, throws in value().
  return doc->is_string() ? doc->get<std::string>() : doc->value("value", "");
}

// --- answers

void to_json(json& j, const MarkupContent& m) {
  // A braced list whose elements are all pairs starting with a string becomes a JSON object; other
  // lists become arrays. The writers below rely on this.
  j = {{"kind", m.markdown ? "markdown" : "plaintext"}, {"value", m.value}};
}

void to_json(json& j, const Hover& h) { j = {{"contents", h.contents}, {"range", h.range}}; }

void to_json(json& j, const Location& l) { j = {{"uri", l.uri}, {"range", l.range}}; }

void to_json(json& j, const CompletionItemData& d) {
  j = {{"node", d.node}, {"key", d.key}};
  if (d.base) j["base"] = *d.base;
}

// Unset optional fields are left out rather than written as null.
void to_json(json& j, const CompletionItem& c) {
  j = {{"label", c.label}, {"kind", c.kind}, {"sortText", c.sortText}, {"textEdit", c.textEdit}};
  if (c.detail) j["detail"] = *c.detail;
  if (c.labelDescription) j["labelDetails"] = {{"description", *c.labelDescription}};
  if (c.insertTextFormat) j["insertTextFormat"] = static_cast<int>(*c.insertTextFormat);
  if (c.filterText) j["filterText"] = *c.filterText;
  if (c.documentation) j["documentation"] = *c.documentation;
  if (c.data) j["data"] = *c.data;
}

void to_json(json& j, const CompletionList& l) { j = {{"isIncomplete", l.isIncomplete}, {"items", l.items}}; }

void to_json(json& j, const WorkspaceEdit& e) {
  if (e.versioned) {
    json changes = json::array();
    for (const auto& d : e.documents) {
      // A document without a version gets an explicit null, since the protocol expects the field
      // here. Both branches are wrapped in json to give the conditional one type.
      changes.push_back({{"textDocument", {{"uri", d.uri}, {"version", d.version ? json(*d.version) : json(nullptr)}}},
                         {"edits", d.edits}});
    }
    j = {{"documentChanges", changes}};
    return;
  }
  json changes = json::object();
  // The edits are keyed by uri, so a second entry for the same document would replace the first.
  // The versioned form above keeps both.
  for (const auto& d : e.documents) changes[d.uri] = d.edits;
  j = {{"changes", changes}};
}

void to_json(json& j, const PrepareRenameResult& r) { j = {{"range", r.range}, {"placeholder", r.placeholder}}; }

void to_json(json& j, const DocumentLink& l) { j = {{"range", l.range}, {"target", l.target}}; }

void to_json(json& j, const SymbolInformation& s) {
  j = {{"name", s.name}, {"kind", s.kind}, {"location", s.location}, {"containerName", s.containerName}};
}

void to_json(json& j, const FoldingRange& f) {
  // No characters are given, so the client folds whole lines.
  j = {{"startLine", f.startLine}, {"endLine", f.endLine}, {"kind", "region"}};
}

void to_json(json& j, const SemanticTokens& t) { j = {{"resultId", t.resultId}, {"data", t.data}}; }

void to_json(json& j, const SemanticTokensDelta& t) {
  // Starting from an array makes an empty list come out as [] and not null, which matters when the
  // tokens have not changed.
  json edits = json::array();
  // start and deleteCount count single numbers in the flat data, not tokens of five.
  for (const auto& e : t.edits) edits.push_back({{"start", e.start}, {"deleteCount", e.deleteCount}, {"data", e.data}});
  j = {{"resultId", t.resultId}, {"edits", edits}};
}

void to_json(json& j, const SignatureHelp& h) {
  json signatures = json::array();
  for (const auto& s : h.signatures) {
    json parameters = json::array();
    for (const auto& p : s.parameters) {
      // The two numbers become an array of offsets into the signature's label, the end exclusive.
      // For "f(a, b)" they are [2, 3] and [5, 6].
      parameters.push_back({{"label", {p.labelStart, p.labelEnd}}, {"documentation", p.documentation}});
    }
    signatures.push_back({{"label", s.label}, {"documentation", s.documentation}, {"parameters", parameters}});
  }
  j = {{"signatures", signatures}, {"activeSignature", h.activeSignature}, {"activeParameter", h.activeParameter}};
}

void to_json(json& j, const InlayHint& h) {
  j = {{"position", h.position}, {"label", h.label}, {"kind", static_cast<int>(h.kind)}, {"paddingLeft", true}};
}

// An argument is either a string or a line span. The span is written with the same "first" and
// "last" that commandParams reads when the client sends the command back.
void to_json(json& j, const Command& c) {
  json arguments = json::array();
  for (const auto& a : c.arguments) {
    if (const auto* text = std::get_if<std::string>(&a)) {
      arguments.push_back(*text);
    } else {
      const auto& lines = std::get<LineSpan>(a);
      arguments.push_back({{"first", lines.first}, {"last", lines.last}});
    }
  }
  j = {{"title", c.title}, {"command", c.command}, {"arguments", arguments}};
}

void to_json(json& j, const CodeAction& a) {
  j = {{"title", a.title}, {"kind", a.kind}};
  if (a.isPreferred) j["isPreferred"] = *a.isPreferred;
  // A set but empty list is still written, as [].
  if (a.diagnostics) {
    json diagnostics = json::array();
    for (const auto& d : *a.diagnostics) diagnostics.push_back(toJson(d, std::string()));
    j["diagnostics"] = diagnostics;
  }
  if (a.edit) j["edit"] = *a.edit;
  if (a.command) j["command"] = *a.command;
}

void to_json(json& j, const HighlightStyle& s) {
  j = {{"tokenType", s.tokenType},         {"colour", s.colour},      {"bold", s.bold}, {"italic", s.italic},
       {"strikethrough", s.strikethrough}, {"underline", s.underline}};
}

void to_json(json& j, const MergedView& v) { j = {{"text", v.text}, {"json", v.json}}; }

namespace {

// Writes the objects and the commas between them; the caller supplies the enclosing brackets.
// Names and details go through j.string because they come from the document and may need escaping.
void keySymbolsJson(const std::vector<DocumentSymbol>& keys, JsonText& j) {
  bool first = true;
  for (const auto& k : keys) {
    j.raw(first ? "{\"name\":" : ",{\"name\":");
    first = false;
    j.string(k.name);
    j.raw(",\"kind\":");
    j.number(k.kind);
    j.raw(",\"range\":");
    j.range(k.range);
    j.raw(",\"selectionRange\":");
    j.range(k.selectionRange);
    if (k.detail) {
      j.raw(",\"detail\":");
      j.string(*k.detail);
    }
    j.raw("}");
  }
}

}  // namespace

// The punctuation is written by hand, so each branch must close exactly what it opened. Commas go
// before every object but the first, which lets the flat branch leave the loop early.
std::string documentSymbolsJson(const DocumentSymbols& symbols) {
  JsonText j;
  j.raw("[");
  bool first = true;
  for (const auto& s : symbols.sections) {
    j.raw(first ? "{\"name\":" : ",{\"name\":");
    first = false;
    j.string(s.name);
    j.raw(",\"kind\":");
    j.number(s.kind);
    if (!symbols.hierarchical) {
      j.raw(",\"location\":{\"uri\":");
      j.string(symbols.uri);
      j.raw(",\"range\":");
      j.range(s.range);
      // Closes the location and then the symbol. Children and detail have no place in the flat
      // form.
      j.raw("}}");
      continue;
    }
    j.raw(",\"range\":");
    j.range(s.range);
    j.raw(",\"selectionRange\":");
    j.range(s.selectionRange);
    // The brackets are written even for a section without keys, giving an empty array.
    j.raw(",\"children\":[");
    keySymbolsJson(s.children, j);
    j.raw("]");
    if (s.detail) {
      j.raw(",\"detail\":");
      j.string(*s.detail);
    }
    j.raw("}");
  }
  j.raw("]");
  // A member of a local is not moved on return by itself, so without std::move the whole text
  // would be copied.
  return std::move(j.out);
}

}  // namespace unitpack::lsp
