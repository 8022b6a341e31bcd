// Chinese as a view: the file stays in the form the game loads, and each key
// shows its Chinese title beside it (a key written in Chinese shows its
// English key), each header its node and its other form ([turret_main] shows
// 炮塔 · [炮塔_main], [腿_1] shows legorarm · [leg_1]).
#include "engine/engine.h"
#include "engine/translator.h"
#include "lsp/features/features.h"

namespace unitpack::lsp::features {

namespace {

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return !(static_cast<unsigned char>(c) & 0x80); });
}

// The "中文" line of a details record.
std::optional<std::string> chineseTitle(const engine::DetailsResult& d) {
  static constexpr std::string_view kLabel = "中文:";
  for (const auto& l : *d.lines) {
    if (l.compare(0, kLabel.size(), kLabel) == 0 && l.size() > kLabel.size()) return l.substr(kLabel.size());
  }
  return std::nullopt;
}

}  // namespace

std::vector<InlayHint> inlayHints(const Context& ctx, const OpenDocument& d, const Range& range) {
  std::vector<InlayHint> out;
  if (!ctx.settings.inlayHints) return out;
  int first = std::max(0, range.start.line), last = std::min(d.doc.lineCount() - 1, range.end.line);
  const auto& engine = ctx.package.engine();
  const auto& translator = ctx.package.translator();
  std::optional<std::string> node;
  if (const auto* s = d.doc.sectionOf(first); s && s->line < first) node = engine.nodeOfHeader(s->text);
  for (int i = first; i <= last; ++i) {
    const auto& line = d.doc.line(i);
    if (line.kind == engine::Document::LineKind::Header) {
      node = engine.nodeOfHeader(line.text);
      std::string header(engine::trimBlanks(line.text));
      auto other =
          translator.key(header, isAscii(header) ? engine::Direction::ToChinese : engine::Direction::ToEnglish);
      std::string label = node ? *node : std::string("没有对应的节点");
      if (other) label += " · " + *other;
      out.push_back({d.position(i, line.text.size()), std::move(label), InlayHintKind::Type});
      continue;
    }
    if (line.kind != engine::Document::LineKind::Key || !node) continue;
    auto k = engine::splitKeyLine(line.text);
    if (!k) continue;
    std::string key = line.text.substr(k->keyBegin, k->keyEnd - k->keyBegin);
    std::optional<std::string> label;
    if (!isAscii(key)) {
      label = translator.key(key, engine::Direction::ToEnglish);
    } else if (auto details = engine.details(*node, key)) {
      label = chineseTitle(*details);
    }
    if (label && *label != key) out.push_back({d.position(i, k->keyEnd), *label, InlayHintKind::Parameter});
    if ((i - first) % 256 == 0) ctx.checkCancelled();
  }
  return out;
}

}  // namespace unitpack::lsp::features
