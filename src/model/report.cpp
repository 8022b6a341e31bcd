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
  // A file that could not be read has no text to count in: its place is given in code points.
  if (!f.file->readError.empty()) return {f.span.line + 1, f.span.begin + 1, f.span.line + 1, f.span.end + 1};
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

// What is not given yet of a file that InOrder hands over.
struct KeptFile {
  std::vector<std::vector<Finding>> kept;  // batches not given yet
  bool done = false;
};

// Hands the files' findings over in order. The file whose turn it is gives
// its batches straight through, as they come; a file checked ahead of its
// turn gathers them (in its worker, without the lock) and gives them at its
// end, to be kept until the files before it are done. Whoever gives (one
// thread at a time) gives on from there: what is kept of the next file, and
// of each file after it that is done.
class InOrder {
 public:
  using Take = std::function<void(size_t, std::vector<Finding>&&)>;
  // Thrown to a worker whose findings nobody takes any more.
  struct Abandoned {};

  InOrder(size_t files, const Take& take) : files_(files), take_(take) {}

  // True once it is file `index`'s turn; then it stays so until the file is done.
  bool turnOf(size_t index) const { return next_.load() == index; }

  // Waits until file `index` is fewer than `ahead` files after the one whose
  // turn it is (or the check failed): what the files checked ahead of their
  // turn keep is bounded, however slowly `take` writes. The file whose turn it
  // is never waits, so neither does the one that would let a waiting one on.
  void waitForRoom(size_t index, size_t ahead) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return index < next_.load() + ahead || failure_; });
  }

  // Batches of the file whose turn it is: `ahead` (what it gathered before its turn), then `found`.
  void batch(size_t index, std::vector<Finding>& ahead, std::vector<Finding>&& found) {
    std::unique_lock lock(mutex_);
    if (failure_) throw Abandoned{};
    if (giving_) {  // another thread gives what is kept of this file, this too
      if (!ahead.empty()) files_[index].kept.push_back(std::move(ahead));
      ahead.clear();
      files_[index].kept.push_back(std::move(found));
      return;
    }
    // Nothing of it is kept (see drain()): it gives itself.
    giving_ = true;
    if (!ahead.empty()) give(lock, index, std::move(ahead));
    ahead.clear();
    if (!failure_) give(lock, index, std::move(found));
    giving_ = false;
  }

  // File `index` is checked, with what it gathered ahead of its turn; a file
  // that found nothing gives one empty batch.
  void done(size_t index, std::vector<Finding>&& ahead, bool gave) {
    std::unique_lock lock(mutex_);
    KeptFile& file = files_[index];
    if (!ahead.empty() || !gave) file.kept.push_back(std::move(ahead));
    file.done = true;
    if (giving_) return;  // whoever gives gives this too, in its turn
    giving_ = true;
    drain(lock);
    giving_ = false;
  }

  void fail(std::exception_ptr e) {
    std::lock_guard lock(mutex_);
    keepFailure(std::move(e));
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
  std::condition_variable room_;  // told when the turn moves on or the check fails
  std::vector<KeptFile> files_;
  const Take& take_;
  std::atomic<size_t> next_{0};  // the file whose turn it is; moved on under the lock
  bool giving_ = false;          // a thread is giving: whoever comes finds its batch kept
  std::exception_ptr failure_;

  // Gives what is kept from the file whose turn it is on; stops at a file not
  // yet done, leaving nothing of it kept, so that it gives its next batch itself.
  void drain(std::unique_lock<std::mutex>& lock) {
    while (next_ < files_.size() && !failure_) {
      KeptFile& file = files_[next_];
      if (!file.kept.empty()) {
        std::vector<std::vector<Finding>> ready = std::move(file.kept);
        file.kept.clear();
        for (auto& found : ready) {
          if (failure_) return;
          give(lock, next_, std::move(found));
        }
        continue;  // more may have come while the lock was let go
      }
      if (!file.done) return;
      ++next_;
      room_.notify_all();
    }
  }

  // Keeps the first failure (under the lock) and wakes the workers waiting for room.
  void keepFailure(std::exception_ptr e) {
    if (!failure_) failure_ = std::move(e);
    room_.notify_all();
  }

  void give(std::unique_lock<std::mutex>& lock, size_t index, std::vector<Finding>&& found) {
    lock.unlock();
    try {
      take_(index, std::move(found));
    } catch (...) {
      lock.lock();
      keepFailure(std::current_exception());
      return;
    }
    lock.lock();
  }
};

}  // namespace

void checkFiles(const std::vector<std::pair<const Mod*, const ModFile*>>& files, const CheckSettings& settings,
                unsigned threads, const std::function<void(size_t index, std::vector<Finding>&& found)>& take,
                const std::function<void(size_t done)>& progress, SectionMemos memos) {
  InOrder order(files.size(), take);
  std::atomic<size_t> next{0}, done{0};
  unsigned n = threads ? threads : std::max(1u, std::thread::hardware_concurrency());
  // A few files a worker ahead of the one written: enough to keep every worker
  // busy when the files differ in size, few enough that findings waiting for
  // a slow writer stay small.
  const size_t room = 64 * static_cast<size_t>(n);
  auto work = [&] {
    for (size_t i = next++; i < files.size() && !order.failed(); i = next++) {
      order.waitForRoom(i, room);
      if (order.failed()) return;
      try {
        std::vector<Finding> ahead;
        bool gave = false;
        checkFile(*files[i].first, *files[i].second, settings, memos, [&](std::vector<Finding>&& batch) {
          gave = true;
          if (order.turnOf(i)) {
            order.batch(i, ahead, std::move(batch));
          } else {
            appendFindings(ahead, std::move(batch));
          }
        });
        order.done(i, std::move(ahead), gave);
      } catch (const InOrder::Abandoned&) {
        return;
      } catch (...) {
        order.fail(std::current_exception());
        return;
      }
      ++done;
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < n && t < files.size(); ++t) pool.emplace_back(work);
  std::mutex waiting;
  std::condition_variable finished;
  bool over = false;
  std::thread reporter;
  if (progress) {
    reporter = std::thread([&] {
      std::unique_lock lock(waiting);
      // At least once, even when the files are done before this thread first
      // runs (a busy machine): a run that asks for the line always shows it.
      do {
        progress(done);
      } while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return over; }));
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
  checkFiles(files, settings, threads,
             [&](size_t, std::vector<Finding>&& found) { appendFindings(out, std::move(found)); });
  return out;
}

}  // namespace unitpack::model
