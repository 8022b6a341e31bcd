#include "cli/editor_commands.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <ostream>
#include <span>

#include "engine/engine.h"
#include "engine/highlighter.h"
#include "engine/translator.h"
#include "host/line_ends.h"
#include "host/record.h"
#include "model/key_info.h"
#include "package/vocabulary.h"

namespace unitpack::cli {

namespace {

using nlohmann::ordered_json;

std::optional<int> positiveNumber(std::string_view s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < 1) return std::nullopt;
  return v;
}

ordered_json optionalJson(const std::optional<std::string>& s) { return s ? ordered_json(*s) : ordered_json(nullptr); }

// The archive path of the entry's picture, for icons that show one.
ordered_json imageOf(const engine::CompletionItem& item) {
  auto path = item.icon ? host::pictureOf(*item.icon) : std::nullopt;
  return path ? ordered_json(*path) : ordered_json(nullptr);
}

std::string padded(const std::string& s, size_t width) {
  size_t w = host::displayWidth(s);
  return s + std::string(width > w ? width - w : 0, ' ');
}

}  // namespace

int completeCommand(const CommonOptions& o, const CompleteArgs& a, std::ostream& out, std::ostream& err) {
  FilePosition at = parsePosition(a.position);
  std::string text = readInputFile(at.file);
  // Keys written in Chinese and translated headers reach their sets through the translations.
  Session session(o, out, err, at.file, text, true, host::RegistryParts::only(true, false, true, false));
  engine::Engine engine(session.host().registry());
  engine::Document doc(text);
  engine::CompletionResult result;
  try {
    result = engine.complete(doc, at.line - 1, static_cast<size_t>(at.column - 1), a.invoked);
  } catch (const std::out_of_range& e) {
    throw UsageError{a.position + ": " + e.what()};
  }
  if (o.json) {
    ordered_json entries = ordered_json::array();
    for (const auto* item : result.items) {
      entries.push_back({{"title", optionalJson(item->title)},
                         {"tip", optionalJson(item->tip)},
                         {"text", optionalJson(item->text)},
                         {"version", optionalJson(item->version)},
                         {"tag", optionalJson(item->tag)},
                         {"icon", optionalJson(item->icon)},
                         {"priority", item->priority ? ordered_json(*item->priority) : ordered_json(nullptr)},
                         {"source", item->fromNodeSet ? "node" : "global"},
                         {"prefix", optionalJson(item->prefix)},
                         {"image", imageOf(*item)}});
    }
    ordered_json j = {{"section", result.section ? ordered_json(result.section->text) : ordered_json(nullptr)},
                      {"node", optionalJson(result.node)},
                      {"entries", entries}};
    printJson(out, j);
    return 0;
  }
  out << (result.section ? result.section->text : std::string("(no section)"));
  out << "  " << (result.node ? "node " + *result.node : std::string("no node")) << "  " << result.items.size()
      << " entries\n";
  size_t titleWidth = 0, tipWidth = 0;
  for (const auto* item : result.items) {
    titleWidth = std::max(titleWidth, host::displayWidth(item->title.value_or("")));
    tipWidth = std::max(tipWidth, host::displayWidth(item->tip.value_or("")));
  }
  titleWidth = std::min<size_t>(titleWidth, 40);
  tipWidth = std::min<size_t>(tipWidth, 40);
  for (const auto* item : result.items) {
    out << "  " << padded(item->title.value_or(""), titleWidth) << "  " << padded(item->tip.value_or(""), tipWidth)
        << "  " << item->version.value_or("") << '\n';
  }
  return 0;
}

namespace {

// "; did you mean …?" with the keys of the node near `key` that have a details
// record, found as the checks find a misspelt key (model::nearestKeys), and by
// their Chinese titles (model::keysTitledNear); "" when none is near.
std::string nearKeysNote(const engine::Engine& engine, const std::string& node, const std::string& key) {
  constexpr size_t kMost = 3;
  std::vector<std::string> near = model::nearestKeys(node, key, kMost);
  for (auto& k : model::keysTitledNear(node, key, kMost)) {
    if (std::find(near.begin(), near.end(), k) == near.end()) near.push_back(std::move(k));
  }
  std::vector<std::string> named;  // each as "maxHp (最大生命值)"
  for (const auto& k : near) {
    if (named.size() == kMost || !engine.details(node, k)) continue;
    package::KeyMatch match = package::findWrittenKey(node, k);
    std::string_view title = match.row ? match.row->title : match.gameKey ? match.gameKey->title : "";
    // Each in the language the key was written in first, the other beside it.
    bool chinese = std::any_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (title.empty()) {
      named.push_back(k);
    } else {
      named.push_back(chinese ? std::string(title) + " (" + k + ")" : k + " (" + std::string(title) + ")");
    }
  }
  if (named.empty()) return "";
  std::string note = "; did you mean " + named[0];
  for (size_t i = 1; i < named.size(); ++i) note += (i + 1 == named.size() ? " or " : ", ") + named[i];
  return note + "?";
}

}  // namespace

int detailsCommand(const CommonOptions& o, std::string node, const std::string& key, std::ostream& out,
                   std::ostream& err) {
  // A key written in Chinese is found through the translations.
  Session session(o, out, err, {}, {}, true, host::RegistryParts::only(false, true, true, false));
  engine::Engine engine(session.host().registry());
  // As hover does: a section type as written in files, a key written in Chinese.
  auto found = engine.nodeOfSectionType(node);
  if (!found) {
    throw UsageError{
        "unknown node " + node +
        " (a node such as core or legorarm, or a section type as written in files, such as leg or turret_main)"};
  }
  node = *found;
  auto d = engine.details(node, key);
  if (!d) d = engine.details(node, engine.englishKey(key));
  if (!d) {
    err << "unitpack: no details record for " << key << " in " << node << nearKeysNote(engine, node, key) << '\n';
    return 1;
  }
  if (o.json) {
    ordered_json j = {
        {"node", d->node}, {"key", key}, {"regex", d->regex}, {"record_key", d->recordKey}, {"lines", *d->lines}};
    printJson(out, j);
    return 0;
  }
  size_t labelWidth = 0;
  for (const auto& l : *d->lines) labelWidth = std::max(labelWidth, host::displayWidth(l.substr(0, l.find(':'))));
  out << "─── " << node << " · " << key << (d->regex ? "  (by " + d->recordKey + ")" : "") << " ───\n";
  for (const auto& l : *d->lines) {
    size_t colon = l.find(':');
    out << padded(l.substr(0, colon), labelWidth) << "  " << (colon == std::string::npos ? "" : l.substr(colon + 1))
        << '\n';
  }
  return 0;
}

namespace {

// The lines of --lines, checked against the text (counted only then: a whole
// file is not read once more for it).
engine::LineSpan lineSpanOf(const TranslateArgs& a, std::string_view text) {
  if (a.lines.empty()) return {};
  size_t dash = a.lines.find('-');
  auto from = positiveNumber(std::string_view(a.lines).substr(0, dash));
  auto until = dash == std::string::npos ? from : positiveNumber(std::string_view(a.lines).substr(dash + 1));
  if (!from || !until || *until < *from) throw UsageError{"--lines takes A or A-B with 1 <= A <= B, not " + a.lines};
  int lineCount = host::countLines(text);  // as the document model counts them
  if (*until > lineCount) {
    throw UsageError{a.file + ":" + std::to_string(*until) + ": past the end of the file (" +
                     std::to_string(lineCount) + " lines)"};
  }
  return {*from - 1, *until - 1};
}

}  // namespace

int translateCommand(const CommonOptions& o, const TranslateArgs& a, std::ostream& out, std::ostream& err) {
  engine::Direction to = a.to == "zh"     ? engine::Direction::ToChinese
                         : a.to == "en"   ? engine::Direction::ToEnglish
                         : a.to == "auto" ? engine::Direction::Auto
                                          : throw UsageError{"--to takes zh, en or auto, not " + a.to};
  if (a.inPlace && !a.output.empty()) throw UsageError{"give either -o OUT or --in-place, not both"};
  InputFile file = readInput(a.file, "unit file", kMaxNamedFileBytes);
  engine::LineSpan span = lineSpanOf(a, file.text);
  // The editor holds the one copy of the input; the translation streams from it.
  Session session(o, out, err, a.file, std::move(file.text), true,
                  host::RegistryParts::only(false, false, true, false));
  const std::string& input = session.host().editor().getText();
  engine::Translator translator(session.host().registry());
  std::string target = a.inPlace ? a.file : a.output;
  if (target.empty() || target == "-") {
    translator.text(
        input, to,
        [&out](std::string_view bytes) { out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); }, span);
    return 0;
  }
  // Streamed into the new file: no second copy of the translation.
  writeOutputFile(
      target,
      [&](const host::ByteSink& sink) {
        translator.text(
            input, to, [&sink](std::string_view bytes) { sink(bytes); }, span);
      },
      &file, a.force);
  return 0;
}

namespace {

ordered_json spanJson(const engine::HighlightSpan& s) {
  return {{"line", s.line},
          {"column", s.column},
          {"length", s.length},
          {"colour", s.colour},
          {"bold", s.bold},
          {"italic", s.italic},
          {"strikethrough", s.strikethrough},
          {"underline", s.underline}};
}

// {"spans": [...]} as printJson writes it, one span at a time as the lines come.
class SpanListWriter {
 public:
  explicit SpanListWriter(std::ostream& out) : out_(out) { out_ << "{\n  \"spans\": ["; }
  void add(const engine::HighlightSpan& s) {
    std::string text = spanJson(s).dump(2, ' ', false, ordered_json::error_handler_t::replace);
    out_ << (any_ ? ",\n    " : "\n    ");
    for (char c : text) {
      out_ << c;
      if (c == '\n') out_ << "    ";  // nested one level deeper; strings hold no raw line feed
    }
    any_ = true;
  }
  void finish() { out_ << (any_ ? "\n  ]\n}\n" : "]\n}\n"); }

 private:
  std::ostream& out_;
  bool any_ = false;
};

// A line with each span in its colour (24-bit ANSI); a span that starts inside
// the one before is left out, and one without a colour is written plain.
void writeColoured(std::ostream& out, std::string_view line, std::span<const engine::HighlightSpan> spans) {
  size_t at = 0;  // bytes written of this line
  for (const auto& s : spans) {
    size_t b = *engine::byteOffsetOfColumn(line, s.column - 1);
    size_t e = *engine::byteOffsetOfColumn(line, s.column - 1 + s.length);
    if (b < at) continue;
    unsigned rgb = 0;
    std::string_view hex = std::string_view(s.colour).substr(s.colour.empty() ? 0 : 1);
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
    out << line.substr(at, b - at);
    if (ec != std::errc() || end != hex.data() + hex.size()) {
      out << line.substr(b, e - b);
    } else {
      out << "\x1b[" << (s.bold ? "1;" : "") << (s.italic ? "3;" : "") << (s.underline ? "4;" : "")
          << (s.strikethrough ? "9;" : "") << "38;2;" << (rgb >> 16) << ';' << ((rgb >> 8) & 0xFF) << ';'
          << (rgb & 0xFF) << 'm' << line.substr(b, e - b) << "\x1b[0m";
    }
    at = e;
  }
  out << line.substr(at);
}

}  // namespace

int highlightCommand(const CommonOptions& o, const std::string& file, const std::string& theme, std::ostream& out,
                     std::ostream& err) {
  if (theme != "dark" && theme != "light") throw UsageError{"--theme takes dark or light, not " + theme};
  // The editor holds the one copy of the input; the spans are written a line at a time.
  Session session(o, out, err, file, std::move(readInput(file, "unit file", kMaxNamedFileBytes).text), true,
                  host::RegistryParts::only(false, false, false, true));
  const std::string& input = session.host().editor().getText();
  engine::Highlighter highlighter(session.host().registry());
  auto chosen = theme == "dark" ? engine::Theme::Dark : engine::Theme::Light;
  if (o.json) {
    SpanListWriter list(out);
    highlighter.eachLine(input, chosen, [&list](std::string_view, std::string_view, auto spans) {
      for (const auto& s : spans) list.add(s);
    });
    list.finish();
    return 0;
  }
  highlighter.eachLine(input, chosen, [&out](std::string_view line, std::string_view lineEnd, auto spans) {
    writeColoured(out, line, spans);
    out << lineEnd;
  });
  return 0;
}

}  // namespace unitpack::cli
