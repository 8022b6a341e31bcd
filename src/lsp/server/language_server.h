// The language server: lifecycle (initialize, shutdown, exit), dispatch of
// requests and notifications, cancellation, the document store, debounced
// diagnostics, and the requests it sends the editor itself (showMessageRequest,
// applyEdit).
//
// One thread reads and frames input (and marks cancelled requests at once);
// the serving thread handles messages in order and publishes diagnostics when
// their delay has run out. The package is only ever touched by the serving
// thread, as the host runs package code on one script thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "lsp/protocol/protocol.h"
#include "lsp/state/documents.h"
#include "lsp/state/package_state.h"
#include "lsp/state/workspace.h"
#include "lsp/transport/transport.h"

namespace unitpack::lsp {

namespace features {
struct Context;
}

struct ServerOptions {
  std::string packageFile;            // empty: unitpack.zip beside the executable
  std::string prefsFile;              // empty: the default preferences file
  int versionCode = 60;               // until the editor gives one
  host::NoticeSettings notices;       // configured (--config); the editor's settings go on top
  NoticeSettingsHook noticeSettings;  // empty: the editor's notice settings are only applied
  std::ostream* log = nullptr;        // where the server's own troubles go (stderr)
  model::CheckSettings checks;        // the configured [checks]; each mod's unitpack.toml goes on top
  bool english = false;               // the configured lang: the checks' language until the editor gives one
  // unitpack serve: the folder the server reads within (Workspace::confine);
  // empty: anywhere the editor's documents lead.
  std::filesystem::path confinedTo;
  // False: the editor's notice settings (an address to fetch, a key to trust)
  // are ignored and only the configured ones apply (unitpack serve, whose page
  // is not trusted with them).
  bool editorNotices = true;
};

class Server {
 public:
  Server(ServerOptions options, Channel& channel);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Serves until exit or the end of input. Returns the process's exit code:
  // 0 after shutdown and exit, 1 otherwise.
  int run();
  // Makes run() return as if the input had ended.
  void stop();

 private:
  using Clock = std::chrono::steady_clock;
  using Handler = std::function<json(const json& params)>;
  using TextHandler = std::function<std::string(const json& params)>;  // answers written as JSON text
  using NotificationHandler = std::function<void(const json& params)>;
  class ClientSink;

  void readLoop();
  // Makes the reading thread stop: at once when it waits for room, at its
  // next read otherwise.
  void stopReader();
  void handle(const json& message);
  void handleRequest(const json& id, const std::string& method, const json& params);
  void handleNotification(const std::string& method, const json& params);
  void handleResponse(const json& message);
  void sendError(const json& id, int code, const std::string& message);
  void notify(const std::string& method, json params);
  void request(const std::string& method, json params, std::function<void(const json& result, bool failed)> done);
  void logMessage(MessageType type, const std::string& text);
  void flushPackageLog();

  json initialize(const json& params);
  void loadPackage(int versionCode);
  void changeConfiguration(const json& settings);
  json executeCommand(const json& params);
  OpenDocument* document(const json& params);
  // What a feature reads for the request being handled (cancelled once the client cancels it).
  features::Context context();
  void schedule(const std::string& uri, int delayMs);
  void scheduleWithDependants(const std::string& uri, int delayMs);
  // The wait before diagnostics after a change: the configured delay, else
  // one that grows with what the document's check costs (as clangd's does).
  int diagnosticsDelay(const std::string& uri) const;
  void publishDue();
  void publish(OpenDocument& d);

  ServerOptions options_;
  Channel& transport_;  // the editor's channel

  // Messages read and not yet handled. The reading thread waits while they
  // pass the bound, so an editor that writes faster than the server serves
  // waits on its pipe rather than grow the server's memory.
  struct Queued {
    json message;
    size_t bytes;
  };
  static constexpr size_t kMaxQueuedBytes = 4u << 20;
  static constexpr size_t kMaxQueuedMessages = 256;
  // Whether the reading thread may queue a message of `bytes` (under mutex_).
  bool roomFor(size_t bytes) const;
  // Queues a message (under mutex_): a change that replaces a document's
  // whole text drops the changes of that document queued just before it.
  void enqueue(json message, size_t bytes);

  // Shared with the reading thread.
  std::mutex mutex_;
  std::condition_variable wake_;  // a message was queued, or the input ended
  std::condition_variable room_;  // a message was taken, or the server ends
  std::deque<Queued> queue_;
  size_t queuedBytes_ = 0;
  bool ended_ = false;
  bool requestsPending_ = false;     // the package's requests (notices) still under way
  std::set<std::string> cancelled_;  // ids (dumped) of requests the client cancelled

  enum class State { Uninitialized, Running, ShutDown } state_ = State::Uninitialized;
  bool exited_ = false;
  int exitCode_ = 1;
  ClientCapabilities caps_;
  Settings settings_;
  std::unique_ptr<ClientSink> sink_;
  std::unique_ptr<Package> package_;
  DocumentStore documents_;
  Workspace workspace_{documents_};
  std::map<std::string, Clock::time_point> due_;  // diagnostics waiting for their delay
  std::unordered_map<std::string, Handler> requests_;
  std::unordered_map<std::string, TextHandler> textRequests_;
  std::map<std::string, Clock::duration> checkCost_;  // what the last diagnostics of a document cost
  std::unordered_map<std::string, NotificationHandler> notifications_;
  std::map<std::string, std::function<void(const json&, bool)>> awaiting_;  // our requests, by id
  int nextId_ = 1;
  std::string current_;  // id (dumped) of the request being handled
};

// `unitpack lsp`: serves on standard input and output.
int serveStdio(ServerOptions options, std::ostream& out);

}  // namespace unitpack::lsp
