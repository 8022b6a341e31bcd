#include "cli/check_fixes.h"

#include <algorithm>
#include <ostream>
#include <string_view>

#include "host/files.h"
#include "model/fixes.h"

namespace unitpack::cli {

void writeDiff(const FixedFile& f, std::ostream& out) {
  auto lines = [](const std::string& text) {
    std::vector<std::string_view> split;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      end = end == std::string::npos ? text.size() : end + 1;
      split.emplace_back(text.data() + at, end - at);
      at = end;
    }
    return split;
  };
  const auto a = lines(f.before), b = lines(f.after);
  const size_t n = std::min(a.size(), b.size());
  std::vector<size_t> changed;
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) changed.push_back(i);
  }
  // A name with a blank ends in a tab, as diff and git write it, so that
  // patch reads the whole name ("units/坦 克.ini") and not its first word.
  const std::string_view end = f.shown.find_first_of(" \t") == std::string::npos ? "\n" : "\t\n";
  out << "--- " << f.shown << end << "+++ " << f.shown << end;
  auto put = [&](char sign, std::string_view line) {
    out << sign << line;
    if (line.empty() || line.back() != '\n') out << "\n\\ No newline at end of file\n";
  };
  constexpr size_t kContext = 3;
  for (size_t c = 0; c < changed.size();) {
    const size_t first = changed[c] >= kContext ? changed[c] - kContext : 0;
    size_t last = changed[c];
    size_t d = c;
    while (d + 1 < changed.size() && changed[d + 1] <= last + 2 * kContext + 1) last = changed[++d];
    last = std::min(n - 1, last + kContext);
    out << "@@ -" << first + 1 << ',' << last - first + 1 << " +" << first + 1 << ',' << last - first + 1 << " @@\n";
    for (size_t i = first; i <= last; ++i) {
      if (a[i] == b[i]) {
        put(' ', a[i]);
      } else {
        put('-', a[i]);
        put('+', b[i]);
      }
    }
    c = d + 1;
  }
}

void fixWhatFixesUncover(std::vector<FixedFile>& fixed, const ModOfFile& modOf) {
  constexpr int kRounds = 8;  // each round fixes what the last uncovered; real files need one or two
  std::vector<FixedFile*> open;
  for (auto& f : fixed) open.push_back(&f);
  for (int round = 1; round < kRounds && !open.empty(); ++round) {
    std::vector<FixedFile*> next;
    for (FixedFile* f : open) {
      auto [mod, settings] = modOf(f->path);
      if (!mod) continue;
      const model::ModFile& file = mod->update(f->path, f->after);
      auto fixes = model::certainFixes(file, model::checkFile(*mod, file, *settings, model::SectionMemos::Drop));
      if (fixes.empty()) continue;
      f->after = model::applyFixes(file, fixes);
      f->fixes += fixes.size();
      next.push_back(f);
    }
    open = std::move(next);
  }
}

void writeFixedFiles(const std::vector<FixedFile>& files) {
  // Read again, each file must be the text checked: one changed since is not fixed.
  std::vector<host::FileWrite> writes;
  writes.reserve(files.size());
  for (const auto& f : files) {
    host::ReadResult now = host::readUserFile(f.path, {host::kMaxUserFileBytes, false, "unit file"});
    if (!now.ok()) throw UsageError{now.message + "; nothing was fixed"};
    if (now.bytes != f.before) throw UsageError{f.shown + ": changed since it was checked; nothing was fixed"};
    host::WriteOptions options;
    options.unchangedSince = now.stamp;  // and it must stay so until it is replaced
    writes.push_back({f.path, f.after, options});
  }
  host::FilesResult r = host::writeUserFiles(writes);
  if (r.ok()) return;
  std::string message = r.message;  // of several files, it says that none was written
  if (r.notRestored.empty()) {
    if (files.size() == 1) message += "; nothing was fixed";
  } else {
    message += "; fixed, and left so:";
    for (const auto& n : r.notRestored) message += " " + n + ";";
  }
  throw UsageError{message};
}

}  // namespace unitpack::cli
