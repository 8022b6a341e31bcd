/*
 * Translates a document's header and key lines into edits and builds the list of code actions for
 * a selection. codeActions fits the requested range to the document, gathers quick fixes and the
 * fix-all action where the client wants those kinds, then adds entries that carry only a command
 * with its arguments and no edit. directionOf reads the same direction words those commands carry,
 * and translationEdits works out the line edits for a direction.
 */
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
  // The bounds are clamped to the document; a range wholly past its end leaves first above last
  // and yields no edits.
  int first = 0, last = d.doc.lineCount() - 1;
  if (lines) {
    first = std::max(0, lines->first);
    last = std::min(last, lines->second);
  }
  std::vector<TextEdit> edits;
  const auto& translator = ctx.package.translator();
  for (int i = first; i <= last; ++i) {
    // Polls on line indexes divisible by 1024, so a long translation can be abandoned by the
    // exception without a check on each line.
    if ((i & 1023) == 0) ctx.checkCancelled();
    const auto& l = d.doc.line(i);
    if (l.kind != engine::Document::LineKind::Header && l.kind != engine::Document::LineKind::Key) continue;
    std::string out = translator.line(l.text, to);
    if (out != l.text) edits.push_back({d.lineRange(i), std::move(out)});
  }
  return edits;
}

namespace {

// A prefix matches a kind whole or up to a dot: "source" admits "source.fixAll", "sour" does not.
// A missing filter admits everything, an empty list nothing.
bool wanted(const std::optional<std::vector<std::string>>& only, const std::string& kind) {
  if (!only) return true;
  for (const auto& prefix : *only) {
    if (kind == prefix || kind.rfind(prefix + ".", 0) == 0) return true;
  }
  return false;
}

}  // namespace

std::vector<CodeAction> codeActions(const Context& ctx, const OpenDocument& d, const CodeActionParams& params) {
  const Range& r = params.range;
  const auto& only = params.only;
  // In a document of 10 lines, a range from 3 to 50 becomes 3 to 9.
  int first = std::min(r.start.line, d.doc.lineCount() - 1);
  int last = std::min(r.end.line, d.doc.lineCount() - 1);
  if (last > first && r.end.character == 0) --last;  // a selection of whole lines ends at the next line's start
  if (last < first) std::swap(first, last);
  const LineSpan lines{first, last};
  std::vector<CodeAction> out;
  // This assigns to out, so it has to run before the steps that append.
  if (wanted(only, "quickfix")) out = quickFixes(ctx, d, first, last);
  if (wanted(only, "source.fixAll")) {
    for (auto& action : fixAll(ctx, d)) out.push_back(std::move(action));
  }
  auto add = [&](const std::string& title, const std::string& kind, const std::string& command,
                 std::vector<CommandArgument> args) {
    if (!wanted(only, kind)) return;
    CodeAction action;
    action.title = title;
    action.kind = kind;
    action.command = Command{title, command, std::move(args)};
    out.push_back(std::move(action));
  };
  const struct {
    const char* to;
    const char* what;
  } directions[] = {{"zh", "翻译为中文"}, {"en", "翻译为英文"}, {"auto", "自动翻译"}};
  std::string span = first == last ? "第 " + std::to_string(first + 1) + " 行"
                                   : "第 " + std::to_string(first + 1) + "–" + std::to_string(last + 1) + " 行";
  for (const auto& dir : directions) {
    add(span + dir.what, "refactor.rewrite.unitpack", "unitpack.translate", {d.uri, std::string(dir.to), lines});
  }
  for (const auto& dir : directions) {
    add(std::string("全文") + dir.what, "source.unitpack", "unitpack.translate", {d.uri, std::string(dir.to)});
  }
  add("诊断", "source.unitpack", "unitpack.diagnosis", {d.uri});
  add("使用方法", "source.unitpack", "unitpack.tips", {});
  return out;
}

}  // namespace unitpack::lsp::features
