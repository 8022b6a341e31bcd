/*
 * Builds one JSON document from a const Host by reading its state, running nothing and printing
 * nothing. dumpHost fills the document section by section, and small helpers turn entries, colours
 * and highlight groups into values of their own. ordered_json keeps keys in the order they are
 * inserted, so the order of the statements is the order of the output. Values that arrive as plain
 * json pass through a text round trip first.
 */
#include "cli/dump.h"

namespace unitpack::cli {

using nlohmann::ordered_json;

// The shape follows the form: a bare string for Text, an object for the two others, so a reader
// tells them apart by JSON type and by whether "tip" is there.
ordered_json entryJson(const host::Entry& e) {
  switch (e.form) {
    case host::Entry::Form::Text: return e.text;
    case host::Entry::Form::TitleText: return {{"title", e.title}, {"text", e.text}};
    case host::Entry::Form::TitleTipText: return {{"title", e.title}, {"tip", e.tip}, {"text", e.text}};
  }
  // Reached only if form holds a value outside the three cases.
  return nullptr;
}

namespace {

ordered_json entriesJson(const std::vector<host::Entry>& entries) {
  ordered_json out = ordered_json::array();
  for (const auto& e : entries) out.push_back(entryJson(e));
  return out;
}

ordered_json colourJson(const std::optional<std::pair<std::string, std::string>>& c) {
  if (!c) return nullptr;
  // Two plain strings in braces make an array, not an object: red and blue give ["red","blue"].
  return {c->first, c->second};
}

ordered_json highlightJson(const host::HighlightGroupData& g) {
  ordered_json j;
  // Null here means the group is not of the new form, which is different from a style that is off
  // (false).
  auto style = [&](bool v) { return g.newForm ? ordered_json(v) : ordered_json(nullptr); };
  j["bold"] = style(g.bold);
  j["italic"] = style(g.italic);
  j["strikethrough"] = style(g.strikethrough);
  j["underline"] = style(g.underline);
  j["dark"] = colourJson(g.dark);
  j["light"] = colourJson(g.light);
  j["colour"] = colourJson(g.colour);
  j["flags"] = g.flags ? ordered_json{g.flags->first, g.flags->second} : ordered_json(nullptr);
  j["words"] = g.words;
  j["patterns"] = g.patterns;
  return j;
}

// The same value with its keys in order; text that is not UTF-8 (what a script
// stored) becomes U+FFFD instead of stopping the dump.
ordered_json ordered(const nlohmann::json& value) {
  // Plain json holds its keys sorted and ordered_json keeps the order it parses, so keys stored as
  // b, a come out as a, b.
  return ordered_json::parse(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

ordered_json dumpHost(const host::Host& host) {
  const auto& reg = host.registry();
  ordered_json out;
  out["preferences"] = ordered(host.preferences().values());
  out["modules_run"] = host.modulesRun();
  // Made an object at once, so that a host without globals gives {} and not null; the lists below
  // start as array() for the same reason, giving [].
  ordered_json globals = ordered_json::object();
  for (const auto& [name, value] : host.globals().values()) globals[name] = ordered(value);
  out["globals"] = globals;
  out["functions"] = host.globals().functionNames();

  ordered_json nodes = ordered_json::array();
  for (const auto& n : reg.nodes()) {
    // A node carries either its headers or its english and chinese names, never both sets of keys.
    if (n.headerForm) {
      nodes.push_back({{"name", n.name}, {"headers", n.headers}});
    } else {
      nodes.push_back({{"name", n.name}, {"english", n.english}, {"chinese", n.chinese}});
    }
  }
  out["nodes"] = nodes;

  ordered_json nodeSets = ordered_json::array();
  for (const auto& s : reg.nodeKeywordSets()) {
    nodeSets.push_back({{"node", s.node}, {"rule", s.rule}, {"entries", entriesJson(s.entries)}});
  }
  out["node_keyword_sets"] = nodeSets;

  ordered_json globalSets = ordered_json::array();
  for (const auto& s : reg.globalKeywordSets()) {
    // A set without a prefix gives null, which stays distinct from an empty prefix.
    globalSets.push_back({{"prefix", s.prefix ? ordered_json(*s.prefix) : ordered_json(nullptr)},
                          {"auto_popup", s.autoPopup},
                          {"entries", entriesJson(s.entries)}});
  }
  out["global_keyword_sets"] = globalSets;

  ordered_json details = ordered_json::array();
  for (const auto& d : reg.details()) {
    details.push_back({{"node", d.node}, {"key", d.key}, {"regex", d.regex}, {"lines", d.lines}});
  }
  out["details"] = details;

  ordered_json keys = ordered_json::array();
  for (const auto& k : reg.keyTranslations()) {
    keys.push_back({{"english", k.english}, {"chinese", k.chinese}, {"regex", k.regex}});
  }
  out["key_translations"] = keys;

  ordered_json values = ordered_json::array();
  for (const auto& v : reg.valueTranslations()) {
    values.push_back({{"keys", v.keys}, {"pairs", v.pairs}, {"key_regex", v.keyRegex}, {"value_regex", v.valueRegex}});
  }
  out["value_translations"] = values;

  ordered_json groups = ordered_json::array();
  for (const auto& g : reg.highlightGroups()) groups.push_back(highlightJson(g));
  out["highlight_groups"] = groups;

  ordered_json requests = ordered_json::array();
  for (const auto& r : host.requests()) {
    ordered_json headers = ordered_json::array();
    // As headers is already an array, push_back appends each pair as a two-element array; on an
    // object the same braces would add a key. Pairs keep their order, and a repeated name would
    // not overwrite the earlier one.
    for (const auto& [k, v] : r.headers) headers.push_back({k, v});
    ordered_json req = {{"url", r.url}, {"headers", headers}};
    // Unlike the optional fields after it, this key is present in every request, with null when
    // unset.
    req["connect_timeout_ms"] = r.connectTimeoutMs ? ordered_json(*r.connectTimeoutMs) : ordered_json(nullptr);
    if (r.readTimeoutMs) req["read_timeout_ms"] = *r.readTimeoutMs;
    // What a request leaves unset is not listed.
    if (r.method) req["method"] = *r.method;
    if (r.mediaType) req["media_type"] = *r.mediaType;
    if (!r.params.empty()) {
      ordered_json params = ordered_json::array();
      for (const auto& [k, v] : r.params) params.push_back({k, v});
      req["params"] = params;
    }
    if (r.jsonParams) req["json_params"] = *r.jsonParams;
    if (!r.fileParams.empty()) {
      ordered_json files = ordered_json::array();
      for (const auto& [k, v] : r.fileParams) files.push_back({k, v});
      req["file_params"] = files;
    }
    requests.push_back(req);
  }
  out["requests"] = requests;
  return out;
}

}  // namespace unitpack::cli
