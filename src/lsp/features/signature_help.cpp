// Signature help inside logic expressions: the innermost open call before the
// cursor, its function's arguments and which one is being written (by its
// name for a unit function's named arguments, by position for the others).
#include "lsp/features/features.h"
#include "model/key_info.h"
#include "package/game_data.h"

namespace unitpack::lsp::features {

namespace {

using package::LogicFunction;

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

struct OpenCall {
  std::string_view name;       // the function, without what stands before its dot
  std::string_view argsSoFar;  // from after the bracket to the cursor
};

// The innermost call whose bracket is still open at the end of `before`.
std::optional<OpenCall> openCall(std::string_view before) {
  int depth = 0;
  for (size_t i = before.size(); i > 0; --i) {
    char c = before[i - 1];
    if (c == ')') ++depth;
    if (c != '(') continue;
    if (depth > 0) {
      --depth;
      continue;
    }
    size_t end = i - 1, start = end;
    while (start > 0 && isNameChar(before[start - 1])) --start;
    if (start == end) return std::nullopt;  // a bracket of grouping
    return OpenCall{before.substr(start, end - start), before.substr(i)};
  }
  return std::nullopt;
}

// Which argument is being written: commas at the call's own depth count, and a
// named argument counts by its name.
int activeArgument(const LogicFunction& f, std::string_view args) {
  int index = 0, depth = 0;
  size_t argStart = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == '(') ++depth;
    if (args[i] == ')') --depth;
    if (args[i] == ',' && depth == 0) {
      ++index;
      argStart = i + 1;
    }
  }
  std::string_view current = args.substr(argStart);
  size_t eq = current.find('=');
  if (f.namedArguments() && eq != std::string_view::npos) {
    std::string_view name = current.substr(0, eq);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    for (size_t a = 0; a < f.arguments.size(); ++a) {
      if (f.arguments[a].name == name) return static_cast<int>(a);
    }
  }
  return index;
}

// name(a=, b=) or name(a, b), and each argument's place in it (UTF-16).
struct Signature {
  std::string label;
  std::vector<std::pair<size_t, size_t>> places;
};
Signature signatureOf(const LogicFunction& f) {
  Signature s{std::string(f.name) + "(", {}};
  auto parameter = [&](std::string_view name) {
    if (!s.places.empty()) s.label += ", ";
    size_t start = utf16Length(s.label);
    s.label += name;
    if (f.namedArguments()) s.label += "=";
    s.places.emplace_back(start, utf16Length(s.label));
  };
  for (const auto& a : f.arguments) parameter(a.name);
  if (f.resourceArguments) parameter(package::resourceArgument().name);
  s.label += ")";
  return s;
}

bool isLogicValue(model::ValueType type) {
  return type == model::ValueType::Logic || type == model::ValueType::LogicNumber ||
         type == model::ValueType::LogicUnit;
}

}  // namespace

std::optional<Hover> logicFunctionHover(const Context& ctx, const OpenDocument& d, int line, size_t byte) {
  const std::string& text = d.doc.line(line).text;
  auto k = engine::splitKeyLine(text);
  const auto* section = d.doc.sectionOf(line);
  if (!k || !section || byte < k->valueBegin || byte > k->valueEnd) return std::nullopt;
  const auto& engine = ctx.package.engine();
  auto node = engine.nodeOfHeader(section->text);
  if (!node) return std::nullopt;
  const model::KeyInfo* info =
      model::lookupKey(*node, engine.englishKey(text.substr(k->keyBegin, k->keyEnd - k->keyBegin)));
  if (!info || !isLogicValue(info->type)) return std::nullopt;
  size_t begin = byte, end = byte;
  while (begin > k->valueBegin && isNameChar(text[begin - 1])) --begin;
  while (end < k->valueEnd && isNameChar(text[end])) ++end;
  if (begin == end) return std::nullopt;
  // Not inside a quoted text, and no argument's name (type=…).
  const std::string_view before = std::string_view(text).substr(k->valueBegin, begin - k->valueBegin);
  if ((std::count(before.begin(), before.end(), '\'') + std::count(before.begin(), before.end(), '"')) % 2) {
    return std::nullopt;
  }
  size_t after = text.find_first_not_of(' ', end);
  if (after != std::string::npos && text[after] == '=' && text.compare(after, 2, "==") != 0) return std::nullopt;
  const LogicFunction* f = package::findLogicFunction(std::string_view(text).substr(begin, end - begin));
  if (!f) return std::nullopt;
  const bool md = ctx.caps.hoverMarkdown;
  const std::string label = signatureOf(*f).label;
  std::string value = md ? "`" + label + "` · " + escapeMarkdown(f->zh) : label + " · " + std::string(f->zh);
  return Hover{{md, std::move(value)}, Range{d.position(line, begin), d.position(line, end)}};
}

const std::vector<std::string> kSignatureTriggers = {"(", ","};

std::optional<SignatureHelp> signatureHelp(const Context& ctx, const OpenDocument& d, const Position& p) {
  (void)ctx;
  auto at = d.locate(p);
  if (!at) return std::nullopt;
  const std::string& text = d.doc.line(at->first).text;
  auto k = engine::splitKeyLine(text);
  if (!k || at->second <= k->colon) return std::nullopt;
  std::string_view before = std::string_view(text).substr(0, at->second);
  auto call = openCall(before.substr(k->colon + 1));
  if (!call) return std::nullopt;
  const LogicFunction* f = package::findLogicFunction(call->name);
  if (!f || (f->arguments.empty() && !f->resourceArguments)) return std::nullopt;
  const Signature s = signatureOf(*f);
  SignatureInformation signature{s.label, std::string(f->zh), {}};
  for (size_t i = 0; i < s.places.size(); ++i) {
    std::string_view meaning = i < f->arguments.size() ? f->arguments[i].zh : package::resourceArgument().zh;
    signature.parameters.push_back({s.places[i].first, s.places[i].second, std::string(meaning)});
  }
  int active = activeArgument(*f, call->argsSoFar);
  active = std::min(active, static_cast<int>(signature.parameters.size()) - 1);
  return SignatureHelp{{std::move(signature)}, 0, active};
}

}  // namespace unitpack::lsp::features
