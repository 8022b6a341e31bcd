#include "model/report.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace unitpack::model {

Located locate(Finding f, const std::function<std::string(const fs::path&)>& show) {
  const SourceFile& source = f.file->source;
  auto column = [&](int line, int byte) {
    if (line < 0 || line >= source.lineCount()) return 1;
    return codePoints(source.line(line), byte) + 1;
  };
  int line = f.span.line + 1, begin = column(f.span.line, f.span.begin), end = column(f.span.line, f.span.end);
  std::string path = show(f.file->path);
  return {std::move(f), std::move(path), line, begin, line, end};
}

nlohmann::ordered_json checkJson(const std::vector<Located>& found, size_t files, bool english) {
  nlohmann::ordered_json j;
  j["files"] = files;
  j["diagnostics"] = nlohmann::ordered_json::array();
  for (const auto& l : found) {
    j["diagnostics"].push_back({{"file", l.path},
                                {"line", l.line},
                                {"column", l.column},
                                {"end_line", l.endLine},
                                {"end_column", l.endColumn},
                                {"severity", severityName(l.finding.severity)},
                                {"code", l.finding.code},
                                {"message", english ? l.finding.en : l.finding.zh}});
  }
  return j;
}

std::vector<Finding> checkFiles(const std::vector<std::pair<const Mod*, const ModFile*>>& files,
                                const CheckSettings& settings, unsigned threads,
                                const std::function<void(size_t done)>& progress) {
  std::vector<std::vector<Finding>> per(files.size());
  std::atomic<size_t> next{0}, done{0};
  auto work = [&] {
    for (size_t i = next++; i < files.size(); i = next++) {
      per[i] = checkFile(*files[i].first, *files[i].second, settings);
      ++done;
    }
  };
  unsigned n = threads ? threads : std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < n && t < files.size(); ++t) pool.emplace_back(work);
  if (progress) {
    std::thread reporter([&] {
      while (done < files.size()) {
        progress(done);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    work();
    for (auto& t : pool) t.join();
    reporter.join();
  } else {
    work();
    for (auto& t : pool) t.join();
  }
  std::vector<Finding> out;
  for (auto& v : per) {
    for (auto& f : v) out.push_back(std::move(f));
  }
  return out;
}

}  // namespace unitpack::model
