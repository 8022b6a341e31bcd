#include "model/report.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

namespace unitpack::model {

Place placeOf(const Finding& f) {
  const SourceFile& source = f.file->source;
  auto column = [&](int line, int byte) {
    if (line < 0 || line >= source.lineCount()) return 1;
    return codePoints(source.line(line), byte) + 1;
  };
  int line = f.span.line + 1;
  return {line, column(f.span.line, f.span.begin), line, column(f.span.line, f.span.end)};
}

JsonArrayWriter::JsonArrayWriter(std::ostream& out, const nlohmann::ordered_json& document, std::string_view key)
    : out_(out) {
  std::string text = document.dump(2);
  std::string marker = nlohmann::json(key).dump() + ": []";
  size_t at = text.rfind(marker);
  if (at == std::string::npos) throw std::logic_error("JsonArrayWriter: the document has no empty array there");
  size_t lineStart = text.rfind('\n', at) + 1;  // npos + 1 == 0 on the first line
  indent_.assign(at - lineStart + 2, ' ');
  size_t open = at + marker.size() - 1;  // the ]
  after_ = text.substr(open);
  out_.write(text.data(), static_cast<std::streamsize>(open));
}

void JsonArrayWriter::add(const nlohmann::ordered_json& element) {
  out_ << (empty_ ? "\n" : ",\n");
  empty_ = false;
  std::string text = element.dump(2);
  size_t begin = 0;
  for (size_t end = text.find('\n');; end = text.find('\n', begin)) {
    // Strings hold no raw line end: each line of the dump is a line of the element.
    out_ << indent_;
    out_.write(text.data() + begin,
               static_cast<std::streamsize>((end == std::string::npos ? text.size() : end) - begin));
    if (end == std::string::npos) break;
    out_ << '\n';
    begin = end + 1;
  }
}

void JsonArrayWriter::finish() {
  if (!empty_) out_ << '\n' << std::string_view(indent_).substr(2);
  out_ << after_ << '\n';
}

namespace {

nlohmann::ordered_json checkDocument(size_t files) {
  nlohmann::ordered_json j;
  j["files"] = files;
  j["diagnostics"] = nlohmann::ordered_json::array();
  return j;
}

}  // namespace

CheckJson::CheckJson(std::ostream& out, size_t files, bool english)
    : writer_(out, checkDocument(files), "diagnostics"), english_(english) {}

void CheckJson::add(const std::string& path, const std::vector<Finding>& found) {
  for (const auto& f : found) {
    Place at = placeOf(f);
    writer_.add({{"file", path},
                 {"line", at.line},
                 {"column", at.column},
                 {"end_line", at.endLine},
                 {"end_column", at.endColumn},
                 {"severity", severityName(f.severity)},
                 {"code", f.code},
                 {"message", english_ ? f.en : f.zh}});
  }
}

namespace {

// Hands the files' findings over in order: a worker that finishes a file
// gives over every file ready from the first not yet given, unless another
// is already doing so (which then gives this one too).
class InOrder {
 public:
  InOrder(size_t files, const std::function<void(size_t, std::vector<Finding>)>& take) : found_(files), take_(take) {}

  void done(size_t index, std::vector<Finding> found) {
    std::unique_lock lock(mutex_);
    found_[index] = std::move(found);
    if (giving_) return;
    giving_ = true;
    while (next_ < found_.size() && found_[next_] && !failure_) {
      size_t i = next_++;
      std::vector<Finding> ready = std::move(*found_[i]);
      found_[i].reset();
      lock.unlock();
      try {
        take_(i, std::move(ready));
      } catch (...) {
        lock.lock();
        failure_ = std::current_exception();
        break;
      }
      lock.lock();
    }
    giving_ = false;
  }

  bool failed() {
    std::lock_guard lock(mutex_);
    return failure_ != nullptr;
  }
  void rethrow() {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  std::mutex mutex_;
  std::vector<std::optional<std::vector<Finding>>> found_;
  const std::function<void(size_t, std::vector<Finding>)>& take_;
  size_t next_ = 0;
  bool giving_ = false;
  std::exception_ptr failure_;
};

}  // namespace

void checkFiles(const std::vector<std::pair<const Mod*, const ModFile*>>& files, const CheckSettings& settings,
                unsigned threads, const std::function<void(size_t index, std::vector<Finding> found)>& take,
                const std::function<void(size_t done)>& progress, SectionMemos memos) {
  InOrder order(files.size(), take);
  std::atomic<size_t> next{0}, done{0};
  auto work = [&] {
    for (size_t i = next++; i < files.size() && !order.failed(); i = next++) {
      order.done(i, checkFile(*files[i].first, *files[i].second, settings, memos));
      ++done;
    }
  };
  unsigned n = threads ? threads : std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < n && t < files.size(); ++t) pool.emplace_back(work);
  std::mutex waiting;
  std::condition_variable finished;
  bool over = false;
  std::thread reporter;
  if (progress) {
    reporter = std::thread([&] {
      std::unique_lock lock(waiting);
      while (!over) {
        progress(done);
        finished.wait_for(lock, std::chrono::milliseconds(100));
      }
    });
  }
  work();
  for (auto& t : pool) t.join();
  if (reporter.joinable()) {
    {
      std::lock_guard lock(waiting);
      over = true;
    }
    finished.notify_one();
    reporter.join();
  }
  order.rethrow();
}

std::vector<Finding> checkFiles(const std::vector<std::pair<const Mod*, const ModFile*>>& files,
                                const CheckSettings& settings, unsigned threads) {
  std::vector<Finding> out;
  checkFiles(files, settings, threads, [&](size_t, std::vector<Finding> found) {
    out.insert(out.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  });
  return out;
}

}  // namespace unitpack::model
