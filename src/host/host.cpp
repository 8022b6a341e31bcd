/*
 * Runs a package's modules and scripts and carries its HTTP requests from sending to callback. A
 * request is built in an Http, copied into the host's history and started; its answer goes into a
 * queue guarded by a mutex, and drainEvents later matches it by id to the waiting callbacks and
 * runs them on the caller's thread. Module and callback errors derived from std::exception end up
 * in the package log instead of reaching the caller. One script engine serves successive runs
 * until it is exhausted.
 */
#include "host/host.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "host/files.h"

namespace unitpack::host {

Host::Host(Options options)
    : archive_(std::move(options.archive)),
      preferences_(options.preferences ? std::move(options.preferences) : std::make_shared<Preferences>()),
      ui_(options.ui ? options.ui : &nullSink_),
      versionCode_(options.versionCode),
      editor_(std::move(options.editor)),
      notices_(std::move(options.notices)),
      scriptLimits_(options.scriptLimits),
      uploadFolders_(std::move(options.uploadFolders)),
      reads_(options.reads) {}

Host::~Host() {
  // The worker goes first, so that nothing arrives while the rest is taken down.
  httpClient_.reset();
  pending_.clear();
  arrived_.clear();
  scripts_.reset();
}

void Host::addModule(const std::string& path, Module module) { modules_[path] = std::move(module); }

void Host::runModule(const std::string& path) {
  auto it = modules_.find(path);
  if (it == modules_.end()) {
    log("module " + path + " is not in the package; skipped");
    return;
  }
  modulesRun_.push_back(path);
  // Copied: a module may add modules while it runs.
  Module module = it->second;
  // A counter, not a flag, because a module may run another: drainEvents must stay idle until the
  // outermost one has returned.
  ++moduleDepth_;
  try {
    module(*this);
  } catch (const std::exception& e) {
    log("module " + path + " stopped with an error: " + e.what());
  }
  --moduleDepth_;
}

std::optional<std::string> Host::readZipFile(const std::string& path) const {
  if (!archive_) return std::nullopt;
  return archive_->read(path);
}

// --- Http

Http& Http::setUrl(std::string url) {
  record_.url = std::move(url);
  return *this;
}
// A name already present, compared exactly, keeps its place and gets the new value; otherwise the
// header goes to the end.
Http& Http::putHeader(std::string name, std::string value) {
  for (auto& [n, v] : record_.headers) {
    if (n == name) {
      v = std::move(value);
      return *this;
    }
  }
  record_.headers.emplace_back(std::move(name), std::move(value));
  return *this;
}
Http& Http::setConnectTime(int ms) {
  record_.connectTimeoutMs = ms;
  return *this;
}
Http& Http::setReadTime(int ms) {
  record_.readTimeoutMs = ms;
  return *this;
}
Http& Http::setMethod(std::string method) {
  record_.method = std::move(method);
  return *this;
}
Http& Http::setMediaType(std::string type) {
  record_.mediaType = std::move(type);
  return *this;
}
Http& Http::setParams(std::vector<std::pair<std::string, std::string>> params) {
  record_.params = std::move(params);
  return *this;
}
Http& Http::setJsonParams(std::string json) {
  record_.jsonParams = std::move(json);
  return *this;
}
// The path is checked before anything is added, so a refused file leaves the record as it was.
Http& Http::setFileParams(std::string name, const std::string& path) {
  record_.fileParams.emplace_back(std::move(name), host_->uploadableFile(path).string());
  return *this;
}
void Http::call(HttpCallback onResponse, HttpErrorCallback onError) {
  host_->send(record_, std::move(onResponse), std::move(onError));
}

namespace {

// The mod that holds `file`: the nearest folder above it with mod-info.txt,
// else the file's own folder.
std::filesystem::path modOf(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::absolute(file, ec).parent_path();
  for (auto f = folder; !f.empty(); f = f.parent_path()) {
    if (std::filesystem::is_regular_file(f / "mod-info.txt", ec)) return f;
    // The parent of a root folder is the root itself, so without this check the climb would never
    // end.
    if (f == f.parent_path()) break;
  }
  return folder;
}

// Compares whole path components, not characters: /mods/ab/x is not within /mods/a, though the
// text begins the same. The file is inside when every component of the folder has been matched.
bool isWithin(const std::filesystem::path& file, const std::filesystem::path& folder) {
  auto [f, _] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  return f == folder.end();
}

}  // namespace

std::vector<std::filesystem::path> Host::uploadFolders() const {
  if (!uploadFolders_.empty()) return uploadFolders_;
  std::vector<std::filesystem::path> folders;
  if (archive_) folders.push_back(std::filesystem::absolute(archive_->file()).parent_path());
  if (!editor_.name().empty() && editor_.name() != "-") folders.push_back(modOf(editor_.name()));
  return folders;
}

std::filesystem::path Host::uploadableFile(const std::string& path) const {
  std::error_code ec;
  // Links and ".." are resolved before the folder check, so a link inside an upload folder that
  // points elsewhere is judged by its target.
  std::filesystem::path file = std::filesystem::canonical(path, ec);
  if (ec || !std::filesystem::is_regular_file(file, ec)) {
    throw std::invalid_argument(path + ": no such file to upload");
  }
  for (const auto& folder : uploadFolders()) {
    // A folder that cannot be resolved is passed over, and the others still count.
    std::filesystem::path root = std::filesystem::canonical(folder, ec);
    if (!ec && isWithin(file, root)) return file;
  }
  throw std::invalid_argument(path + ": a request uploads only files of the package's folder and the open mod");
}

void Host::send(HttpRequestRecord request, HttpCallback onResponse, HttpErrorCallback onError) {
  requests_.push_back(request);
  if (!httpClient_) {
    httpClient_ = std::make_unique<HttpClient>([this](std::uint64_t id, HttpOutcome outcome) {
      {
        // The queue is all this callback touches, and the lock covers it; pending_ has no lock and
        // must stay with the thread that sends and drains.
        std::lock_guard<std::mutex> lock(arrivedMutex_);
        arrived_.emplace_back(id, std::move(outcome));
      }
      arrivedCv_.notify_all();
    });
  }
  // The callback is registered before the worker can answer: both happen on
  // this thread, and answers are only taken from the queue here.
  std::uint64_t id = httpClient_->start(std::move(request));
  pending_[id] = {std::move(onResponse), std::move(onError)};
}

size_t Host::drainEvents() {
  // A callback that drains again gets 0 here, so callbacks never nest.
  if (moduleDepth_ > 0 || draining_) return 0;
  draining_ = true;
  size_t ran = 0;
  for (;;) {
    std::pair<std::uint64_t, HttpOutcome> event;
    {
      // The lock covers only the taking of one answer. It is free again before the callback runs,
      // so new answers can be queued meanwhile, and the loop picks them up too.
      std::lock_guard<std::mutex> lock(arrivedMutex_);
      if (arrived_.empty()) break;
      event = std::move(arrived_.front());
      arrived_.pop_front();
    }
    auto it = pending_.find(event.first);
    if (it == pending_.end()) continue;
    // Taken out of pending_ before it runs, so the callback can send new requests and is no longer
    // counted as pending itself.
    Waiting waiting = std::move(it->second);
    pending_.erase(it);
    ++ran;
    try {
      const HttpOutcome& o = event.second;
      // A failed request without an error function falls through to onResponse.
      if (o.error && waiting.onError) {
        waiting.onError(*o.error);
      } else if (waiting.onResponse) {
        waiting.onResponse(o.response);
      }
    } catch (const std::exception& e) {
      log("the callback of a request stopped with an error: " + std::string(e.what()));
    }
  }
  draining_ = false;
  return ran;
}

bool Host::waitForRequests(std::chrono::milliseconds limit) {
  // The deadline is fixed once for all rounds: with a limit of 500 ms and a first answer after
  // 300, about 200 remain for the rest.
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    drainEvents();
    // Inside a module or a callback the drain does nothing, so an answer already queued would end
    // each wait at once and the loop would spin until something else stopped it.
    if (pending_.empty() || moduleDepth_ > 0 || draining_) return pending_.empty();
    std::unique_lock<std::mutex> lock(arrivedMutex_);
    if (!arrivedCv_.wait_until(lock, deadline, [this] { return !arrived_.empty(); })) return pending_.empty();
  }
}

// --- script engine

bool Host::runCode(const std::string& text, const std::string& chunkName) {
  // Stays 0 unless an exhausted engine is replaced, in which case the new one starts with the old
  // one's retained bytes already counted.
  size_t retained = 0;
  if (scripts_ && scripts_->exhausted()) {
    log("the script engine ran out of memory in an earlier run; it starts afresh");
    // What the host keeps for the old engine's scripts stays counted.
    retained = scripts_->retainedBytes();
    scripts_.reset();
  }
  if (!scripts_) scripts_ = std::make_unique<ScriptEngine>(*this, scriptLimits_, retained);
  return scripts_->run(text, chunkName);
}

bool Host::runScriptFile(const std::filesystem::path& file) {
  ReadOptions options;
  options.utf8 = false;  // Lua reads bytes
  options.kind = "script";
  // The default size bound of ReadOptions still applies: 64 << 20, or 67108864 bytes.
  ReadResult script = readUserFile(file, options);
  if (!script.ok()) {
    log("script " + script.message);
    return false;
  }
  return runCode(script.bytes, file.filename().string());
}

}  // namespace unitpack::host
