/*
 * Keeps a multiset of known findings, keyed by file, check code and a hash of the flagged line,
 * and moves it to and from JSON. The fingerprint takes no line number, so a finding keeps its key
 * when lines are added above it. Equal findings in one file share a key, which is why a count
 * stands beside it. Reading validates the whole document before returning a baseline; matching
 * then uses up the counts, so what is left, listed or written afterwards is only what was not
 * taken.
 */
#include "model/baseline.h"

#include <sodium.h>

#include <cctype>
#include <nlohmann/json.hpp>

#include "host/files.h"
#include "host/uri.h"

namespace unitpack::model {

namespace {

constexpr int kFormat = 1;

std::string_view trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

std::string lineFingerprint(const Finding& f) {
  std::string_view line = f.file->source.line(f.span.line);
  std::string_view at;
  // A span that does not fit the line leaves the flagged text empty, and the fingerprint then
  // rests on the code and the line alone.
  if (f.span.begin >= 0 && f.span.begin <= f.span.end && static_cast<size_t>(f.span.end) <= line.size()) {
    at = line.substr(static_cast<size_t>(f.span.begin), static_cast<size_t>(f.span.end - f.span.begin));
  }
  // The byte order mark goes only after the flagged text is cut, since removing it first would
  // shift the span by three bytes.
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  // The three parts, each ended by a NUL byte, which none of them holds as a
  // separator: no two different findings give the same bytes to hash.
  std::string hashed;
  hashed.append(codeId(f.code)).append(1, '\0').append(trimmed(line)).append(1, '\0').append(at).append(1, '\0');
  unsigned char digest[16];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(hashed.data()), hashed.size(),
                     nullptr, 0);
  // In lower case, as hashes are usually written (git, code-scanning services).
  std::string hex;
  for (unsigned char b : digest) {
    hex += static_cast<char>(std::tolower(host::hexDigit(b >> 4)));
    hex += static_cast<char>(std::tolower(host::hexDigit(b)));
  }
  return hex;
}

std::optional<Baseline> Baseline::read(const std::filesystem::path& file, std::string& error) {
  host::ReadResult read = host::readUserFile(file, {host::kMaxUserFileBytes, true, "baseline file"});
  if (!read.ok()) {
    error = read.message;
    return std::nullopt;
  }
  const std::string name = file.string();
  // With exceptions turned off, a syntax error gives a discarded value, tested next.
  nlohmann::json doc = nlohmann::json::parse(read.bytes, nullptr, false);
  if (doc.is_discarded()) {
    error = name + ": not a JSON text (unitpack check --baseline FILE --update writes one)";
    return std::nullopt;
  }
  if (!doc.is_object() || !doc.contains("unitpack_baseline") || !doc.contains("findings") ||
      !doc["findings"].is_array()) {
    error = name + ": not a baseline of unitpack check (no \"unitpack_baseline\" and \"findings\")";
    return std::nullopt;
  }
  if (doc["unitpack_baseline"] != kFormat) {
    error = name + ": a baseline of another format (" + doc["unitpack_baseline"].dump() +
            "; this unitpack reads format " + std::to_string(kFormat) + ")";
    return std::nullopt;
  }
  Baseline baseline;
  size_t index = 0;
  for (const auto& entry : doc["findings"]) {
    ++index;
    // The pointer returned points into doc, so it holds only while doc is alive and unchanged.
    auto text = [&](const char* field) -> const std::string* {
      if (!entry.is_object() || !entry.contains(field) || !entry[field].is_string() ||
          entry[field].get_ref<const std::string&>().empty()) {
        return nullptr;
      }
      return &entry[field].get_ref<const std::string&>();
    };
    const std::string *path = text("file"), *code = text("code"), *fingerprint = text("fingerprint");
    size_t count = 1;
    bool countOk = true;
    if (entry.is_object() && entry.contains("count")) {
      // Refuses 0, -1, 1.5 and "2"; an entry without a count stands for one finding.
      countOk = entry["count"].is_number_unsigned() && entry["count"].get<size_t>() > 0;
      if (countOk) count = entry["count"].get<size_t>();
    }
    if (!path || !code || !fingerprint || !countOk) {
      error = name + ": finding " + std::to_string(index) +
              " needs a \"file\", a \"code\" and a \"fingerprint\" (texts) and a \"count\" from 1";
      return std::nullopt;
    }
    baseline.add({*path, *code, *fingerprint}, count);
  }
  return baseline;
}

// Repeated keys add up: counts 2 and 1 give 3. The count must be at least 1, because take
// decrements before it compares with 0.
void Baseline::add(const BaselineKey& key, size_t count) { left_[key] += count; }

// With a count of 2, two calls succeed and the third returns false. Spent keys are erased, so
// files and text no longer show them.
bool Baseline::take(const BaselineKey& key) {
  auto it = left_.find(key);
  if (it == left_.end()) return false;
  if (--it->second == 0) left_.erase(it);
  return true;
}

void Baseline::dropFile(const std::string& file) {
  // Empty strings sort before all others, so this finds the file's first key, and its other keys
  // follow directly.
  auto it = left_.lower_bound({file, "", ""});
  while (it != left_.end() && it->first.file == file) it = left_.erase(it);
}

std::set<std::string> Baseline::files() const {
  std::set<std::string> out;
  for (const auto& [key, count] : left_) out.insert(key.file);
  return out;
}

size_t Baseline::size() const {
  size_t n = 0;
  for (const auto& [key, count] : left_) n += count;
  return n;
}

std::string Baseline::text() const {
  std::string out = "{\n  \"unitpack_baseline\": " + std::to_string(kFormat) + ",\n  \"findings\": [";
  bool first = true;
  for (const auto& [key, count] : left_) {
    out += first ? "\n" : ",\n";
    first = false;
    // A path may hold bytes that are not UTF-8, on which dump would throw by default; they are
    // written as replacement characters.
    out += "    {\"file\": " + nlohmann::json(key.file).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
           ", \"code\": " + nlohmann::json(key.code).dump() +
           ", \"fingerprint\": " + nlohmann::json(key.fingerprint).dump() + ", \"count\": " + std::to_string(count) +
           "}";
  }
  // Without findings the bracket closes at once, giving [].
  out += first ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace unitpack::model
