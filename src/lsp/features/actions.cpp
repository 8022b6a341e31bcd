#include "lsp/features/features.h"

namespace unitpack::lsp::features {

const std::vector<std::string> kCommands = {"unitpack.translate",  "unitpack.diagnosis",
                                            "unitpack.tips",       "unitpack.highlightStyle",
                                            "unitpack.showMerged", "unitpack.checkWorkspace"};

std::optional<engine::Direction> directionOf(const std::string& word) {
  if (word == "zh") return engine::Direction::ToChinese;
  if (word == "en") return engine::Direction::ToEnglish;
  if (word == "auto") return engine::Direction::Auto;
  return std::nullopt;
}

std::vector<TextEdit> translationEdits(const Context& ctx, const OpenDocument& d, engine::Direction to,
                                       std::optional<std::pair<int, int>> lines) {
  int first = 0, last = d.doc.lineCount() - 1;
  if (lines) {
    first = std::max(0, lines->first);
    last = std::min(last, lines->second);
  }
  std::vector<TextEdit> edits;
  const auto& translator = ctx.package.translator();
  for (int i = first; i <= last; ++i) {
    if ((i & 1023) == 0) ctx.checkCancelled();
    const auto& l = d.doc.line(i);
    if (l.kind != engine::Document::LineKind::Header && l.kind != engine::Document::LineKind::Key) continue;
    std::string out = translator.line(l.text, to);
    if (out != l.text) edits.push_back({d.lineRange(i), std::move(out)});
  }
  return edits;
}

namespace {

bool wanted(const json& only, const std::string& kind) {
  if (!only.is_array()) return true;
  for (const auto& k : only) {
    if (!k.is_string()) continue;
    const std::string& prefix = k.get_ref<const std::string&>();
    if (kind == prefix || kind.rfind(prefix + ".", 0) == 0) return true;
  }
  return false;
}

}  // namespace

json codeActions(const Context& ctx, const OpenDocument& d, const json& params) {
  Range r = params.at("range").get<Range>();
  json only =
      params.contains("context") && params["context"].is_object() ? params["context"].value("only", json()) : json();
  int first = std::min(r.start.line, d.doc.lineCount() - 1);
  int last = std::min(r.end.line, d.doc.lineCount() - 1);
  if (last > first && r.end.character == 0) --last;  // a selection of whole lines ends at the next line's start
  if (last < first) std::swap(first, last);
  json lines = {{"first", first}, {"last", last}};
  json out = wanted(only, "quickfix") ? quickFixes(ctx, d, first, last) : json::array();
  if (wanted(only, "source.fixAll")) {
    for (auto& action : fixAll(ctx, d)) out.push_back(std::move(action));
  }
  auto add = [&](const std::string& title, const std::string& kind, const std::string& command, json args) {
    if (!wanted(only, kind)) return;
    out.push_back(
        {{"title", title}, {"kind", kind}, {"command", {{"title", title}, {"command", command}, {"arguments", args}}}});
  };
  const struct {
    const char* to;
    const char* what;
  } directions[] = {{"zh", "翻译为中文"}, {"en", "翻译为英文"}, {"auto", "自动翻译"}};
  std::string span = first == last ? "第 " + std::to_string(first + 1) + " 行"
                                   : "第 " + std::to_string(first + 1) + "–" + std::to_string(last + 1) + " 行";
  for (const auto& dir : directions) {
    add(span + dir.what, "refactor.rewrite.unitpack", "unitpack.translate", json::array({d.uri, dir.to, lines}));
  }
  for (const auto& dir : directions) {
    add(std::string("全文") + dir.what, "source.unitpack", "unitpack.translate", json::array({d.uri, dir.to}));
  }
  add("诊断", "source.unitpack", "unitpack.diagnosis", json::array({d.uri}));
  add("使用方法", "source.unitpack", "unitpack.tips", json::array());
  return out;
}

}  // namespace unitpack::lsp::features
