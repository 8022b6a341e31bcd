/*
 * Prints check findings as text, one line each, and closes with a summary line. CheckText::add
 * counts every finding by severity, prints those the style shows and tallies the others by code.
 * CheckText::finish builds the summary from these tallies, so it has to come after the last add.
 * Language and colour follow the style; colourFor decides separately whether a stream should get
 * colour.
 */
#include "cli/check_text.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "cli/session.h"
#include "model/report.h"

namespace unitpack::cli {

namespace {

// The colours GCC and Clang give: the place in bold, each severity its own.
constexpr std::string_view kBold = "\033[1m", kReset = "\033[0m";
std::string_view colourOf(model::Severity s) {
  switch (s) {
    case model::Severity::Error: return "\033[1;31m";    // bold red
    case model::Severity::Warning: return "\033[1;35m";  // bold magenta
    case model::Severity::Note: return "\033[1;36m";     // bold cyan
  }
  // A severity that matches no case is still set off, in plain bold.
  return kBold;
}

// The result indexes counts_, hiddenCodes_ and the word tables in counted, so the enumerators must
// keep the values 0, 1 and 2 in the order error, warning, note.
size_t indexOf(model::Severity s) { return static_cast<size_t>(s); }

// "2 errors", "1 warning"; "2 个错误", "1 条提示".
std::string counted(size_t n, model::Severity s, bool english) {
  static constexpr std::string_view kEnglish[] = {"error", "warning", "note"};
  static constexpr std::string_view kChinese[] = {" 个错误", " 个警告", " 条提示"};
  if (!english) return grouped(n) + std::string(kChinese[indexOf(s)]);
  // Only 1 is singular, so zero gives "0 errors".
  return grouped(n) + " " + std::string(kEnglish[indexOf(s)]) + (n == 1 ? "" : "s");
}

// "A", "A and B", "A, B and C"; in Chinese joined by 、 (`last`: the word before the last).
std::string joined(const std::vector<std::string>& parts, std::string_view between, std::string_view last) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    // With three parts, part 1 is preceded by between and part 2 by last, giving "A, B and C".
    // With two parts only last is used.
    if (i > 0) out += i + 1 == parts.size() ? last : between;
    out += parts[i];
  }
  return out;
}

// What a baseline held back, and the findings of it no longer found.
std::string baselineCounts(size_t held, size_t gone, bool english) {
  if (english) {
    std::string out = "; the baseline held back " + grouped(held) + (held == 1 ? " finding" : " findings");
    if (gone > 0) {
      out += ", and " + grouped(gone) + " of its " + (gone == 1 ? "findings is" : "findings are") +
             " no longer found (--update drops them)";
    }
    return out;
  }
  std::string out = "；基线隐去了 " + grouped(held) + " 个问题";
  if (gone > 0) out += "，基线中另有 " + grouped(gone) + " 个问题已不再出现（--update 会删去它们）";
  return out;
}

}  // namespace

// Puts a comma wherever the digits left are a multiple of three: 1234567 has 6 left at index 1 and
// 3 left at index 4, giving 1,234,567. The test i > 0 keeps 123 from starting with a comma.
std::string grouped(size_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

void CheckText::add(const std::string& path, const std::vector<model::Finding>& found) {
  for (const auto& f : found) {
    // Counted before the test for shown, because the summary also reports what was held back.
    ++counts_[indexOf(f.severity)];
    if (!shown(f.severity)) {
      ++hiddenCodes_[indexOf(f.severity)][model::codeId(f.code)];
      continue;
    }
    model::Place at = model::placeOf(f);
    const std::string& message = style_.english ? f.en : f.zh;
    std::string place = path + ':' + std::to_string(at.line) + ':' + std::to_string(at.column) + ':';
    std::string_view severity = model::severityName(f.severity);
    if (style_.colour) {
      std::string_view c = colourOf(f.severity);
      // Each coloured piece is reset at once, so the message itself keeps the terminal's normal
      // colour.
      out_ << kBold << place << kReset << ' ' << c << severity << ':' << kReset << ' ' << message << ' ' << c << '['
           << f.code << ']' << kReset << '\n';
    } else {
      out_ << place << ' ' << severity << ": " << message << " [" << f.code << "]\n";
    }
  }
}

void CheckText::finish(size_t files) {
  const bool en = style_.english;
  std::vector<std::string> shownParts, hiddenParts;
  for (auto s : {model::Severity::Error, model::Severity::Warning, model::Severity::Note}) {
    size_t n = counts_[indexOf(s)];
    if (shown(s)) {
      std::string part = counted(n, s, en);
      // A shown severity is listed even at zero, but coloured only when there is something to
      // report.
      shownParts.push_back(style_.colour && n > 0 ? std::string(colourOf(s)) + part + std::string(kReset) : part);
      continue;
    }
    // A hidden severity without findings is left out of the summary altogether.
    if (n == 0) continue;
    // The codes not shown, the most frequent first.
    std::vector<std::pair<std::string_view, size_t>> codes(hiddenCodes_[indexOf(s)].begin(),
                                                           hiddenCodes_[indexOf(s)].end());
    // Being stable, the sort keeps codes with equal counts in the order the container held them,
    // so the line does not vary between equal runs.
    std::stable_sort(codes.begin(), codes.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> byCode;
    for (const auto& [code, count] : codes) byCode.push_back(std::string(code) + " " + grouped(count));
    hiddenParts.push_back(counted(n, s, en) + (en ? " (" : "（") + joined(byCode, en ? ", " : "、", en ? ", " : "、") +
                          (en ? ")" : "）"));
  }
  std::string line;
  if (en) {
    line = "checked " + grouped(files) + (files == 1 ? " file: " : " files: ") + joined(shownParts, ", ", " and ");
    if (!hiddenParts.empty()) line += ", and " + joined(hiddenParts, ", ", " and ") + "; --notes shows them";
  } else {
    line = "检查了 " + grouped(files) + " 个文件：" + joined(shownParts, "、", "、");
    if (!hiddenParts.empty()) line += "；另有 " + joined(hiddenParts, "、", "和 ") + "未显示，--notes 显示它们";
  }
  // The pair holds the findings held back first, then those no longer found.
  if (baseline_) line += baselineCounts(baseline_->first, baseline_->second, en);
  out_ << line << '\n';
}

// An explicit always or never wins over the environment. Any other mode acts as auto: a non-empty
// NO_COLOR or a TERM of "dumb" turns colour off, and otherwise the stream must be a terminal.
bool colourFor(const std::string& mode, const std::ostream& out) {
  if (mode == "always") return true;
  if (mode == "never") return false;
  if (const char* no = std::getenv("NO_COLOR"); no && *no) return false;
  if (const char* term = std::getenv("TERM"); term && std::string_view(term) == "dumb") return false;
  return isTerminal(out);
}

std::string checkingProgress(size_t done, size_t files, bool english) {
  if (english) return "checking " + grouped(done) + "/" + grouped(files) + " files";
  return "正在检查 " + grouped(done) + "/" + grouped(files) + " 个文件";
}

}  // namespace unitpack::cli
