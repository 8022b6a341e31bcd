/*
 * Turns the comments of one file into a flat list with one entry per code named, and later matches
 * findings against it. Construction does all the reading. `filter` then drops the matching
 * findings and marks the entries that matched, and `unused` reports the entries left unmarked. The
 * mark is the state the two share, so `unused` gives a true answer only once every batch of the
 * file has been through `filter`.
 */
#include "model/suppressions.h"

#include <string_view>

namespace unitpack::model {

namespace {

constexpr std::string_view kBlank = " \t";

// A non-blank result is a view into `s`, not a copy, so the constructor can get a code's column by
// subtracting data pointers.
std::string_view trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") + 1 - first);
}

}  // namespace

Suppressions::Suppressions(const ModFile& file) {
  const SourceFile& src = file.source;
  for (int i = 0; i < src.lineCount(); ++i) {
    const std::string_view line = src.line(i);
    const std::string_view text = trimmed(line);
    // The `#` must be the first thing on the line after blanks, so a `#` behind a key's value is
    // not looked at.
    if (text.size() < 2 || text[0] != '#') continue;
    std::string_view rest = trimmed(text.substr(1));
    constexpr std::string_view kTool = "unitpack:";
    if (!rest.starts_with(kTool)) continue;
    rest = trimmed(rest.substr(kTool.size()));
    // Ours but none of the forms, unclosed or naming no code: kept with no
    // code, so that it is reported rather than silently doing nothing.
    const std::string_view form = rest;
    auto unreadable = [&] {
      const int column = static_cast<int>(form.data() - line.data());
      written_.push_back({i, i, {}, {i, column, column + static_cast<int>(form.size())}});
    };
    int target;
    if (rest.starts_with("ignore-next-line[")) {
      // The target is the very next line, whatever it holds: of two such comments stacked, the
      // first points at the second, not at the key below both.
      target = i + 1;
      rest.remove_prefix(std::string_view("ignore-next-line[").size());
    } else if (rest.starts_with("ignore-file[")) {
      target = -1;
      rest.remove_prefix(std::string_view("ignore-file[").size());
    } else {
      unreadable();
      continue;
    }
    const size_t close = rest.find(']');
    // Brackets holding only commas and blanks count as unreadable, so the loop below adds at least
    // one entry.
    if (close == std::string_view::npos ||
        trimmed(rest.substr(0, close)).find_first_not_of(", \t") == std::string_view::npos) {
      unreadable();
      continue;
    }
    const std::string_view codes = rest.substr(0, close);
    // Empty items are skipped, so `a,,b` gives two entries. The last item sets `at` to one past
    // the size, which ends the loop.
    for (size_t at = 0; at <= codes.size();) {
      size_t comma = codes.find(',', at);
      if (comma == std::string_view::npos) comma = codes.size();
      const std::string_view code = trimmed(codes.substr(at, comma - at));
      if (!code.empty()) {
        // For `# unitpack: ignore-file[a, b]`, code `b` gets columns 27 to 28.
        const int column = static_cast<int>(code.data() - line.data());
        written_.push_back({i, target, std::string(code), {i, column, column + static_cast<int>(code.size())}});
      }
      at = comma + 1;
    }
  }
}

void Suppressions::filter(std::vector<Finding>& batch) {
  if (written_.empty()) return;
  std::erase_if(batch, [&](const Finding& f) {
    bool silenced = false;
    // The loop goes on after a match, so when two entries cover the same finding both are marked
    // and neither is reported as unused.
    for (auto& w : written_) {
      if (w.code != f.code || (w.target != -1 && w.target != f.span.line)) continue;
      w.used = true;
      silenced = true;
    }
    return silenced;
  });
}

// Each finding points at `file`, which must outlive the result.
std::vector<Finding> Suppressions::unused(const ModFile& file) const {
  std::vector<Finding> out;
  const CodeInfo& unused = info(Code::UnusedSuppression);
  for (const auto& w : written_) {
    if (w.used) continue;
    Finding f;
    f.file = &file;
    f.span = w.span;
    f.code = Code::UnusedSuppression;
    f.severity = unused.severity;
    if (w.code.empty()) {
      f.zh = "读不懂的忽略注释：写成 # unitpack: ignore-next-line[代码, …] 或 # unitpack: ignore-file[代码, …]";
      f.en =
          "a suppression that cannot be read: write # unitpack: ignore-next-line[CODE, ...] or "
          "# unitpack: ignore-file[CODE, ...]";
      out.push_back(std::move(f));
      // Left before the fix is added: there is no code here to remove.
      continue;
    }
    if (!codeNamed(w.code)) {
      f.zh = "忽略注释里的 " + w.code + " 不是检查代码";
      f.en = "the suppression names " + w.code + ", which is no check code";
    } else {
      const std::string where = w.target == -1 ? "整个文件" : "下一行";
      f.zh = "忽略注释没有用：" + where + "没有 " + w.code + " 的问题";
      f.en = "unused suppression: " + std::string(w.target == -1 ? "the file" : "the next line") + " has no " + w.code +
             " finding";
    }
    f.fixes.push_back({"删去这个代码", "remove the code", w.span, "", false});
    out.push_back(std::move(f));
  }
  return out;
}

}  // namespace unitpack::model
