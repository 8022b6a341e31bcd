#include "host/ini.h"
#include "lsp/features/features.h"

namespace unitpack::lsp::features {

namespace {

bool endsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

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
  for (const auto& event : ctx.package.callRecorded("diagnosis", text)) {
    if (!event.isDialog) continue;  // the toast: nothing is missing
    std::string_view content = event.dialog.content;
    while (!content.empty()) {
      size_t nl = content.find('\n');
      std::string_view line = content.substr(0, nl);
      content = nl == std::string_view::npos ? std::string_view() : content.substr(nl + 1);
      if (engine::trimBlanks(line).empty()) continue;
      Diagnostic diag;
      diag.message = std::string(line);
      diag.range = d.lineRange(0);
      // "[core] 节点缺少 name 参数": on the section's header line.
      static constexpr std::string_view kLacks = " 节点缺少 ";
      if (size_t at = line.find(kLacks); at != std::string_view::npos && endsWith(line, " 参数")) {
        diag.code = "missing-key";
        if (const auto* s = ini->get(line.substr(0, at)); s && s->line >= 1 && s->line <= d.doc.lineCount()) {
          diag.range = d.lineRange(s->line - 1);
        }
      } else if (line.rfind("缺少 ", 0) == 0) {
        diag.code = "missing-section";  // at the top of the file
      }
      out.push_back(std::move(diag));
    }
  }
  return out;
}

}  // namespace unitpack::lsp::features
