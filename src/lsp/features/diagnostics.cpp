#include "host/ini.h"
#include "package/other/diagnosis.h"
#include "lsp/features/features.h"

namespace unitpack::lsp::features {

namespace {

// The text with some lines replaced, for parsing again past a failure.
std::string joined(const std::vector<std::string>& lines) {
  size_t size = 0;
  for (const auto& l : lines) size += l.size() + 1;
  std::string out;
  out.reserve(size);
  for (const auto& l : lines) {
    out += l;
    out += '\n';
  }
  return out;
}

// Every repeated header and key: the parser stops at the first, so each one
// found is neutralised (a header renamed to one nobody writes, a key line
// emptied) and the text parsed again.
void duplicates(const Context& ctx, const OpenDocument& d, const host::IniArray::Failure& first,
                std::vector<Diagnostic>& out) {
  static constexpr int kMost = 100;
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(d.doc.lineCount()));
  for (int i = 0; i < d.doc.lineCount(); ++i) lines.push_back(d.doc.line(i).text);
  host::IniArray::Failure f = first;
  for (int n = 0; n < kMost; ++n) {
    int at = f.line - 1, before = f.firstLine - 1;
    if (at < 0 || at >= d.doc.lineCount()) break;
    Diagnostic diag;
    diag.severity = DiagnosticSeverity::Error;
    diag.range = d.lineRange(at);
    if (before >= 0 && before < d.doc.lineCount()) diag.related = d.lineRange(before);
    std::string_view text = engine::trimBlanks(d.doc.line(at).text);
    std::string firstLine = std::to_string(f.firstLine);
    if (d.doc.line(at).kind == engine::Document::LineKind::Header) {
      diag.code = "duplicate-section";
      diag.message = "节点 " + std::string(text) + " 重复出现（第 " + firstLine + " 行已有）";
      diag.relatedMessage = "第一次出现";
      lines[static_cast<size_t>(at)] = "[\x7f" + std::to_string(n) + "]";
    } else {
      auto k = engine::splitKeyLine(d.doc.line(at).text);
      std::string key = k ? d.doc.line(at).text.substr(k->keyBegin, k->keyEnd - k->keyBegin) : std::string(text);
      const auto* section = d.doc.sectionOf(at);
      diag.code = "duplicate-key";
      diag.message = "参数 " + key + " 在 " + (section ? section->text : std::string("文件")) + " 中重复出现（第 " +
                     firstLine + " 行已有）";
      diag.relatedMessage = "第一次出现";
      lines[static_cast<size_t>(at)].clear();
    }
    out.push_back(std::move(diag));
    ctx.checkCancelled();
    if (host::IniArray::parse(joined(lines), &f)) break;
  }
}

}  // namespace

std::vector<Diagnostic> diagnose(const Context& ctx, const OpenDocument& d) {
  std::vector<Diagnostic> out;
  std::string text = d.doc.text();
  host::IniArray::Failure failure{};
  auto ini = host::IniArray::parse(text, &failure);
  if (!ini) {
    // The package's diagnosis says nothing about a file that does not parse.
    duplicates(ctx, d, failure, out);
    return out;
  }
  ctx.checkCancelled();
  // The package's diagnosis: a missing section at the top of the file, a
  // missing key on its section's header.
  for (const auto& missing : package::findMissing(*ini)) {
    Diagnostic diag;
    diag.message = package::message(missing);
    diag.range = d.lineRange(0);
    diag.code = missing.isSection() ? "missing-section" : "missing-key";
    if (const auto* s = missing.isSection() ? nullptr : ini->get(missing.section);
        s && s->line >= 1 && s->line <= d.doc.lineCount()) {
      diag.range = d.lineRange(s->line - 1);
    }
    out.push_back(std::move(diag));
  }
  return out;
}

}  // namespace unitpack::lsp::features
