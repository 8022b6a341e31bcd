/*
 * Runs the language server on two threads. A reader thread moves messages from the channel into a
 * bounded queue, and run() serves them one at a time, publishes the diagnostics that have come due
 * and lets the package's own requests make progress. handle() sorts messages into requests,
 * notifications and responses; the first two are looked up in tables the constructor fills, the
 * last in the callbacks request() stored. The queue, its byte count, ended_ and cancelled_ are
 * shared under mutex_, while documents, package and schedule are used by the serving thread alone.
 * A successful initialize must come first, because it loads the package the handlers dereference.
 */
#include "lsp/server/language_server.h"

#include <malloc.h>

#include <algorithm>
#include <ostream>
#include <thread>

#include "lsp/features/features.h"
#include "lsp/protocol/convert.h"

namespace unitpack::lsp {

namespace {

// After an answer this large the freed memory goes back to the system, so
// that one big outline does not keep the server's footprint up.
constexpr size_t kLargeAnswer = 1 << 20;  // bytes of JSON text
constexpr size_t kLargeAnswerItems = 10000;
void returnMemory() { ::malloc_trim(0); }

// The dumped form keeps the number 1 and the string "1" apart. The same key serves for the
// client's ids in cancelled_ and the server's own in awaiting_.
std::string idKey(const json& id) { return id.dump(); }

// A dialog's text for a message: the title, then the content (tags dropped
// from HTML content).
std::string messageOf(const host::DialogEvent& d) {
  std::string content = d.content;
  if (d.html) {
    std::string plain;
    for (size_t i = 0; i < content.size(); ++i) {
      if (content[i] != '<') {
        plain += content[i];
        continue;
      }
      size_t close = content.find('>', i);
      // A '<' that is never closed is no tag: the rest is kept as text.
      if (close == std::string::npos) {
        plain += content.substr(i);
        break;
      }
      std::string tag = content.substr(i + 1, close - i - 1);
      // The prefix test takes "br", "br/" and "br /" alike, so "a<br/>b" becomes two lines. Tags
      // that match nothing here vanish without a break.
      if (tag.rfind("br", 0) == 0 || tag == "p" || tag == "/p") plain += '\n';
      // The loop's own increment then steps past the '>'.
      i = close;
    }
    content = plain;
  }
  if (d.title.empty()) return content;
  // One line break separates title and content, unless the content already begins with one, as it
  // does after a leading paragraph tag. front() is reached only for content that is not empty.
  return content.empty() ? d.title : d.title + (content.front() == '\n' ? "" : "\n") + content;
}

// The editor's workspace folders: workspaceFolders, else rootUri, else rootPath.
std::vector<fs::path> workspaceFolders(const json& params) {
  std::vector<fs::path> out;
  if (auto f = params.find("workspaceFolders"); f != params.end() && f->is_array()) {
    for (const auto& folder : *f) {
      if (!folder.is_object() || !folder.contains("uri") || !folder["uri"].is_string()) continue;
      if (auto p = pathOfUri(folder["uri"].get<std::string>())) out.push_back(*p);
    }
  }
  if (out.empty()) {
    if (auto r = params.find("rootUri"); r != params.end() && r->is_string()) {
      if (auto p = pathOfUri(r->get<std::string>())) out.push_back(*p);
    } else if (auto rp = params.find("rootPath");
               rp != params.end() && rp->is_string() && !rp->get<std::string>().empty()) {
      out.push_back(fs::path(rp->get<std::string>()).lexically_normal());
    }
  }
  return out;
}

}  // namespace

// What the package shows reaches the editor: a dialog without buttons and a
// toast as window/showMessage, a dialog with buttons as
// window/showMessageRequest whose answer runs the chosen button's action.
class Server::ClientSink : public host::UiSink {
 public:
  explicit ClientSink(Server& s) : server_(s) {}
  void dialog(const host::DialogEvent& d) override {
    // Without buttons there is no choice to wait for, so a notification is enough and no callback
    // is stored.
    if (d.buttons.empty() || !server_.caps_.showMessageActions) {
      server_.notify("window/showMessage", {{"type", static_cast<int>(MessageType::Info)}, {"message", messageOf(d)}});
      return;
    }
    json actions = json::array();
    for (const auto& b : d.buttons) actions.push_back({{"title", b.label}});
    // The answer arrives in a later message, when the event behind d may be gone, so the callback
    // keeps its own copy of the buttons.
    auto buttons = std::make_shared<std::vector<host::DialogButton>>(d.buttons);
    Server& server = server_;
    server_.request("window/showMessageRequest",
                    {{"type", static_cast<int>(MessageType::Info)}, {"message", messageOf(d)}, {"actions", actions}},
                    [buttons, &server](const json& result, bool failed) {
                      // A dialog closed without a choice answers null, which is no object, and
                      // runs nothing.
                      if (failed || !result.is_object() || !result.contains("title")) return;
                      for (const auto& b : *buttons) {
                        // The choice comes back as its title only, so buttons are told apart by
                        // label: of two with the same label, the first that has an action runs.
                        if (result["title"] == b.label && b.action) {
                          b.action();
                          server.flushPackageLog();
                          return;
                        }
                      }
                    });
  }
  void toast(const std::string& text) override {
    server_.notify("window/showMessage", {{"type", static_cast<int>(MessageType::Info)}, {"message", text}});
  }
  // The editor's clipboard is out of reach: the text is shown to copy by hand.
  void copy(const std::string& text) override {
    server_.notify("window/showMessage", {{"type", static_cast<int>(MessageType::Info)}, {"message", "复制：" + text}});
  }
  // Only web addresses are opened, in the editor's browser; anything else is shown.
  void openUrl(const std::string& address) override {
    bool web = address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
    if (web && server_.caps_.showDocument) {
      // The callback does nothing but has to exist: handleResponse() calls whatever was stored,
      // and an empty std::function would throw.
      server_.request("window/showDocument", {{"uri", address}, {"external", true}}, [](const json&, bool) {});
      return;
    }
    server_.notify("window/showMessage", {{"type", static_cast<int>(MessageType::Info)}, {"message", address}});
  }

 private:
  Server& server_;
};

Server::Server(ServerOptions options, Channel& channel)
    : options_(std::move(options)), transport_(channel), sink_(std::make_unique<ClientSink>(*this)) {
  // Starting values, set before initialize() passes the client's own options to settings_.update()
  // and loads the package for the resulting version code.
  settings_.versionCode = options_.versionCode;
  settings_.english = options_.english;
  if (!options_.confinedTo.empty()) workspace_.confine(options_.confinedTo);
  // A request on an open document: null when the document is not open; the
  // request's parameters are read (protocol/convert.h) once it is.
  auto withDoc = [this](auto feature) {
    return [this, feature](const json& params) -> json {
      OpenDocument* d = document(params);
      if (!d) return nullptr;
      // The context is made anew for each call, so the feature works with the package and settings
      // of the moment and with the cancellation mark of the request being served.
      return feature(context(), *d, params);
    };
  };
  using features::Context;
  requests_["textDocument/completion"] = withDoc([](const Context& c, const OpenDocument& d, const json& p) {
    return json(features::completion(c, d, completionParams(p)));
  });
  requests_["completionItem/resolve"] = [this](const json& params) -> json {
    // Resolving needs no open document, because the item's data names the node and key. An item
    // without that data, or without documentation to add, goes back unchanged.
    auto data = completionItemData(params);
    if (!data) return params;
    // The empty braces leave this context without a cancellation check, and no workspace is given.
    Context ctx{*package_, caps_, settings_, {}};
    auto documentation = features::resolveCompletion(ctx, *data, completionDocumentation(params));
    if (!documentation) return params;
    json item = params;
    item["documentation"] = *documentation;
    return item;
  };
  requests_["textDocument/hover"] = withDoc([](const Context& c, const OpenDocument& d, const json& p) {
    return toJsonOrNull(features::hover(c, d, positionParam(p)));
  });
  // The full and delta handlers take the document as non-const: it holds the tokens last given,
  // against which a later delta is made.
  requests_["textDocument/semanticTokens/full"] =
      withDoc([](const Context& c, OpenDocument& d, const json&) { return json(features::semanticTokensFull(c, d)); });
  requests_["textDocument/semanticTokens/full/delta"] = withDoc([](const Context& c, OpenDocument& d, const json& p) {
    return std::visit([](const auto& answer) { return json(answer); },
                      features::semanticTokensDelta(c, d, previousResultId(p)));
  });
  requests_["textDocument/semanticTokens/range"] = withDoc([](const Context& c, const OpenDocument& d, const json& p) {
    Range r = rangeParam(p);
    return json{{"data", features::semanticTokens(c, d, r.start.line, r.end.line)}};
  });
  // This handler returns finished JSON text, which is sent without being built as a tree. A
  // document that is not open therefore gives the text "null" where the other handlers give a null
  // value.
  textRequests_["textDocument/documentSymbol"] = [this](const json& params) -> std::string {
    OpenDocument* d = document(params);
    if (!d) return "null";
    return documentSymbolsJson(features::documentSymbols(context(), *d));
  };
  requests_["textDocument/foldingRange"] =
      withDoc([](const Context& c, const OpenDocument& d, const json&) { return json(features::foldingRanges(c, d)); });
  requests_["textDocument/codeAction"] = withDoc([](const Context& c, const OpenDocument& d, const json& p) {
    return json(features::codeActions(c, d, codeActionParams(p)));
  });
  requests_["workspace/executeCommand"] = [this](const json& params) { return executeCommand(params); };
  requests_["textDocument/inlayHint"] = withDoc([](const Context& c, const OpenDocument& d, const json& p) {
    return json(features::inlayHints(c, d, rangeParam(p)));
  });
  requests_["textDocument/signatureHelp"] = withDoc([](const Context& c, const OpenDocument& d, const json& p) {
    return toJsonOrNull(features::signatureHelp(c, d, positionParam(p)));
  });
  // Navigation over the mod.
  requests_["textDocument/definition"] = withDoc([](const Context& c, const OpenDocument& d, const json& p) {
    return toJsonOrNull(features::definition(c, d, positionParam(p)));
  });
  requests_["textDocument/prepareRename"] = withDoc([](const Context& c, const OpenDocument& d, const json& p) {
    return toJsonOrNull(features::prepareRename(c, d, positionParam(p)));
  });
  requests_["textDocument/references"] = withDoc([](const Context& c, const OpenDocument& d, const json& p) {
    return toJsonOrNull(features::references(c, d, referenceParams(p)));
  });
  requests_["textDocument/rename"] = withDoc([](const Context& c, const OpenDocument& d, const json& p) {
    return toJsonOrNull(features::rename(c, d, renameParams(p)));
  });
  requests_["textDocument/documentLink"] =
      withDoc([](const Context& c, const OpenDocument& d, const json&) { return json(features::documentLinks(c, d)); });
  requests_["workspace/symbol"] = [this](const json& params) {
    return json(features::workspaceSymbols(context(), symbolQuery(params)));
  };

  notifications_["initialized"] = [](const json&) {};
  notifications_["textDocument/didOpen"] = [this](const json& params) {
    const json& td = params.at("textDocument");
    OpenDocument& d =
        documents_.open(td.at("uri").get<std::string>(), td.value("version", 0), td.at("text").get<std::string>());
    workspace_.touched(d.uri);
    // With no delay the check is due at the publishDue() that follows this notification in run().
    scheduleWithDependants(d.uri, 0);
  };
  notifications_["textDocument/didChange"] = [this](const json& params) {
    OpenDocument* d = document(params);
    if (!d) return;
    const json& changes = params.at("contentChanges");
    if (!changes.is_array()) throw ResponseError(kInvalidParams, "contentChanges is an array");
    // The order matters: the range of each change refers to the text as the changes before it left
    // it.
    for (const auto& change : changes) DocumentStore::apply(*d, change);
    d->sentText.reset();
    // The version is taken over before the check is scheduled, so the diagnostics carry the number
    // of the text they were made from.
    if (params["textDocument"].contains("version") && params["textDocument"]["version"].is_number_integer()) {
      d->version = params["textDocument"]["version"];
    }
    workspace_.touched(d->uri);
    scheduleWithDependants(d->uri, diagnosticsDelay(d->uri));
  };
  notifications_["textDocument/didClose"] = [this](const json& params) {
    std::string uri = params.at("textDocument").at("uri").get<std::string>();
    // The files that inherit from it read it from disk again.
    auto readers = workspace_.openDependants(uri);
    documents_.close(uri);
    workspace_.closed(uri);
    due_.erase(uri);
    for (const auto& r : readers) schedule(r, 0);
    checkCost_.erase(uri);
    // The editor keeps showing the last list it received; an empty one clears it.
    notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
  };
  notifications_["textDocument/didSave"] = [](const json&) {};
  notifications_["workspace/didChangeConfiguration"] = [this](const json& params) {
    changeConfiguration(params.value("settings", json()));
  };
}

Server::~Server() = default;

// Both conditions are notified because the two threads wait on different ones: the serving thread
// on wake_ for messages, the reader on room_ for space.
void Server::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  wake_.notify_all();
  room_.notify_all();
}

void Server::readLoop() {
  while (true) {
    Channel::Message m = transport_.read();
    using Kind = Channel::Message::Kind;
    if (m.kind == Kind::End) break;
    if (m.kind != Kind::Ok) {
      // A message that could not be read has no known id, so the error carries null. Reading goes
      // on with the next message.
      sendError(nullptr, m.kind == Kind::BadJson ? kParseError : kInvalidRequest, m.problem);
      continue;
    }
    // A cancellation takes effect at once, even while the serving thread is busy.
    auto method = m.value.is_object() ? m.value.find("method") : m.value.end();
    if (method != m.value.end() && *method == "$/cancelRequest") {
      const json params = m.value.value("params", json::object());
      if (params.is_object() && params.contains("id")) {
        std::lock_guard<std::mutex> lock(mutex_);
        // This only leaves a mark. handleRequest() looks for it before a queued request starts,
        // and a running feature can ask for it through its context.
        cancelled_.insert(idKey(params["id"]));
      }
      continue;
    }
    // A message counts as at least 256 bytes, so a flood of tiny ones also uses up the byte bound.
    size_t bytes = std::max<size_t>(m.bytes, 256);
    std::unique_lock<std::mutex> lock(mutex_);
    // While the queue is full nothing more is read. ended_ is part of the condition so that a
    // reader waiting here can be released when serving ends.
    room_.wait(lock, [&] { return ended_ || roomFor(bytes); });
    if (ended_) return;
    enqueue(std::move(m.value), bytes);
    wake_.notify_all();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // The end of input drops nothing: run() leaves its loop on ended_ only once the queue is empty.
  ended_ = true;
  wake_.notify_all();
}

bool Server::roomFor(size_t bytes) const {
  // One message larger than the bound (a big didOpen) still goes in alone.
  return queue_.empty() || (queue_.size() < kMaxQueuedMessages && queuedBytes_ + bytes <= kMaxQueuedBytes);
}

namespace {

// The document a didChange notification changes, and whether one of its
// changes replaces the whole text; nullptr for any other message.
const json* changedDocument(const json& m, bool* replacesAll) {
  // A message with an id is a request and wants an answer, so it must not be taken for a change
  // that can be dropped.
  if (!m.is_object() || m.contains("id") || m.value("method", json()) != "textDocument/didChange") return nullptr;
  auto params = m.find("params");
  if (params == m.end() || !params->is_object()) return nullptr;
  auto doc = params->find("textDocument");
  auto changes = params->find("contentChanges");
  if (doc == params->end() || !doc->is_object() || changes == params->end() || !changes->is_array()) return nullptr;
  auto uri = doc->find("uri");
  if (uri == doc->end() || !uri->is_string()) return nullptr;
  // The same conditions under which DocumentStore::apply() replaces the whole text. They have to
  // stay alike, or earlier changes could be dropped for one that does not replace them.
  if (replacesAll) {
    *replacesAll = std::any_of(changes->begin(), changes->end(), [](const json& c) {
      return c.is_object() && !c.contains("range") && c.contains("text") && c["text"].is_string();
    });
  }
  return &*uri;
}

}  // namespace

// Called with mutex_ held and after roomFor() has agreed.
void Server::enqueue(json message, size_t bytes) {
  bool replacesAll = false;
  if (const json* uri = changedDocument(message, &replacesAll); uri && replacesAll) {
    // The text those changes made is replaced before anything reads it.
    while (!queue_.empty()) {
      const json* queued = changedDocument(queue_.back().message, nullptr);
      // Only changes at the very end of the queue go. With change, hover, change queued for one
      // document, a new whole text drops the last change and stops at the hover, which must still
      // see the text made by the first.
      if (!queued || *queued != *uri) break;
      // The dropped message's bytes are given back, or the count would creep up and block the
      // reader for good.
      queuedBytes_ -= queue_.back().bytes;
      queue_.pop_back();
    }
  }
  queuedBytes_ += bytes;
  queue_.push_back({std::move(message), bytes});
}

int Server::run() {
  std::thread reader([this] {
    try {
      // An exception that left the thread's function would end the process, so it is caught here
      // and turned into the end of input.
      readLoop();
    } catch (const std::exception&) {
      stop();  // out of memory while reading: served as the end of input
    }
  });
  // However serving ends, by an exception too, the reader gives up and is
  // joined (a thread left joinable would end the whole process).
  struct Joined {
    Server& server;
    std::thread& reader;
    ~Joined() {
      // The reader is released before the join, which would otherwise wait for a thread blocked on
      // input or on a full queue.
      server.stopReader();
      reader.join();
    }
  } joined{*this, reader};
  while (!exited_) {
    json message;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      auto ready = [this] { return !queue_.empty() || ended_; };
      // Answers to the package's requests are looked for every 50 ms while any is under way.
      auto next = Clock::time_point::max();
      if (!due_.empty()) {
        next = std::min_element(due_.begin(), due_.end(), [](const auto& a, const auto& b) {
                 return a.second < b.second;
               })->second;
      }
      if (requestsPending_) next = std::min(next, Clock::now() + std::chrono::milliseconds(50));
      if (next == Clock::time_point::max()) {
        wake_.wait(lock, ready);
      } else {
        wake_.wait_until(lock, next, ready);
      }
      // The queue is looked at before ended_, so messages that arrived before the end of input are
      // still served.
      if (!queue_.empty()) {
        message = std::move(queue_.front().message);
        queuedBytes_ -= queue_.front().bytes;
        queue_.pop_front();
        room_.notify_all();
      } else if (ended_) {
        break;
      }
    }
    // When the wait ended by the clock, nothing was taken and message is still null; only the work
    // below runs.
    if (!message.is_null()) handle(message);
    publishDue();
    if (package_) {
      // drain() tells whether requests are still under way, and so whether the next wait is kept
      // short.
      requestsPending_ = package_->drain();
      flushPackageLog();
    }
  }
  return exitCode_;
}

void Server::stopReader() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;  // a reader waiting for room gives up
    room_.notify_all();
  }
  transport_.stopReading();  // a reader blocked on standard input gives up
}

// Used by the reader thread for unreadable messages and by the serving thread for everything else,
// so transport_ is sent to from both.
void Server::sendError(const json& id, int code, const std::string& message) {
  transport_.send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void Server::notify(const std::string& method, json params) {
  transport_.send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

// Returns at once; done runs later on the serving thread, from handleResponse(). The callback is
// stored under the dumped id, quotes included, because that is the key the response's id yields:
// "unitpack-7" is found under its quoted form.
void Server::request(const std::string& method, json params, std::function<void(const json&, bool)> done) {
  std::string id = "unitpack-" + std::to_string(nextId_++);
  awaiting_[idKey(id)] = std::move(done);
  transport_.send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
}

void Server::logMessage(MessageType type, const std::string& text) {
  notify("window/logMessage", {{"type", static_cast<int>(type)}, {"message", text}});
}

void Server::flushPackageLog() {
  // There is no package until initialize() has loaded one, and a request refused before that ends
  // here too.
  if (!package_) return;
  for (const auto& line : package_->takeLog()) logMessage(MessageType::Log, "package log: " + line);
}

void Server::handle(const json& m) {
  if (!m.is_object()) {
    sendError(nullptr, kInvalidRequest, "a message is a JSON object");
    return;
  }
  if (m.contains("jsonrpc") && m["jsonrpc"] != "2.0") {
    sendError(m.contains("id") ? m["id"] : json(), kInvalidRequest, "jsonrpc must be \"2.0\"");
    return;
  }
  auto method = m.find("method");
  auto id = m.find("id");
  // Without a method it can only be the answer to one of the server's own requests, which needs an
  // id and a result or an error.
  if (method == m.end()) {
    if (id != m.end() && (m.contains("result") || m.contains("error"))) {
      handleResponse(m);
    } else {
      sendError(id != m.end() ? *id : json(), kInvalidRequest, "a message without a method");
    }
    return;
  }
  if (!method->is_string()) {
    sendError(id != m.end() ? *id : json(), kInvalidRequest, "the method is a string");
    return;
  }
  // Absent params become null. A handler that reads a member with at() then throws, which a
  // request answers as invalid parameters and a notification logs.
  json params = m.value("params", json());
  if (id == m.end()) {
    handleNotification(*method, params);
    return;
  }
  // A null or fractional id cannot be answered under its own value, so the error goes out with
  // null.
  if (!id->is_string() && !id->is_number_integer()) {
    sendError(nullptr, kInvalidRequest, "a request id is a number or a string");
    return;
  }
  handleRequest(*id, *method, params);
}

void Server::handleRequest(const json& id, const std::string& method, const json& params) {
  // Kept as a member because context() copies it into the cancellation check it hands to the
  // feature.
  current_ = idKey(id);
  // Run before each answer. A cancellation that came while the request was served has left its
  // mark, and a leftover mark would cancel a later request that uses the same id.
  auto forget = [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_.erase(current_);
  };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // This catches requests cancelled while they waited in the queue; they are answered without
    // being started.
    if (cancelled_.count(current_)) {
      cancelled_.erase(current_);
      sendError(id, kRequestCancelled, "the request was cancelled");
      return;
    }
  }
  // Whatever a handler throws becomes one error answer. ResponseError carries its own code and
  // json::exception means the parameters did not fit; both derive from std::exception, so their
  // handlers have to stand before the general one.
  try {
    json result;
    if (method == "initialize") {
      if (state_ != State::Uninitialized) throw ResponseError(kInvalidRequest, "the server is already initialized");
      result = initialize(params);
    } else if (state_ == State::Uninitialized) {
      throw ResponseError(kServerNotInitialized, "the server is not initialized yet");
    } else if (state_ == State::ShutDown) {
      throw ResponseError(kInvalidRequest, "the server is shut down");
    } else if (method == "shutdown") {
      // result stays null, which is the answer to shutdown. Clearing the schedule stops further
      // diagnostics, and from here on requests are refused and only exit is acted upon.
      state_ = State::ShutDown;
      due_.clear();
    } else if (auto text = textRequests_.find(method); text != textRequests_.end()) {
      std::string answer = text->second(params);
      // Past this point the handler has succeeded; had it thrown, the handlers below would have
      // removed the mark.
      forget();
      transport_.sendResult(id, answer);
      if (answer.size() > kLargeAnswer) returnMemory();
      flushPackageLog();
      return;
    } else {
      auto it = requests_.find(method);
      if (it == requests_.end()) throw ResponseError(kMethodNotFound, "unknown method " + method);
      result = it->second(params);
    }
    forget();
    // Worked out before the next line moves result away. size() counts the outermost items only,
    // not what they contain.
    bool large = (result.is_array() || result.is_object()) && result.size() > kLargeAnswerItems;
    transport_.send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
    if (large) returnMemory();
  } catch (const ResponseError& e) {
    forget();
    sendError(id, e.code, e.what());
  } catch (const json::exception& e) {
    forget();
    sendError(id, kInvalidParams, std::string("invalid parameters: ") + e.what());
  } catch (const std::exception& e) {
    forget();
    sendError(id, kInternalError, e.what());
  }
  flushPackageLog();
}

void Server::handleNotification(const std::string& method, const json& params) {
  if (method == "exit") {
    // As the protocol asks, the exit code is 0 only when shutdown came first.
    exitCode_ = state_ == State::ShutDown ? 0 : 1;
    exited_ = true;
    return;
  }
  if (state_ != State::Running) return;  // before initialize and after shutdown only exit counts
  auto it = notifications_.find(method);
  if (it == notifications_.end()) return;  // unknown notifications ("$/..." among them) are dropped
  try {
    it->second(params);
  } catch (const std::exception& e) {
    // A notification has no id to answer, so a failure goes to the editor's log and serving
    // continues.
    logMessage(MessageType::Error, method + ": " + e.what());
  }
  flushPackageLog();
}

void Server::handleResponse(const json& m) {
  auto it = awaiting_.find(idKey(m["id"]));
  // An id the server did not give out, or one already answered, is ignored.
  if (it == awaiting_.end()) return;
  // The callback is taken out before it runs, because it may itself call request() and add to
  // awaiting_. A second answer with the same id then finds nothing.
  auto done = std::move(it->second);
  awaiting_.erase(it);
  try {
    // Without a result the callback gets null, and its second argument tells whether the editor
    // reported an error.
    done(m.value("result", json()), m.contains("error"));
  } catch (const std::exception& e) {
    logMessage(MessageType::Error, std::string("a dialog button: ") + e.what());
  }
}

json Server::initialize(const json& params) {
  if (!params.is_object()) throw ResponseError(kInvalidParams, "initialize takes an object");
  // The capabilities are read before the package is loaded, since the sink consults them as soon
  // as the package shows something.
  caps_ = ClientCapabilities::from(params.value("capabilities", json::object()));
  workspace_.setConfiguredChecks(options_.checks);
  if (params.contains("initializationOptions")) settings_.update(params["initializationOptions"]);
  // Where notices may not be set from the editor, whatever the client sent for them is dropped
  // before it is used or passed on.
  if (!options_.editorNotices) settings_.notices = json::object();
  workspace_.setFolders(workspaceFolders(params));
  if (options_.noticeSettings) options_.noticeSettings(settings_.notices);
  try {
    loadPackage(settings_.versionCode);
  } catch (const std::exception& e) {
    if (options_.log) *options_.log << "unitpack lsp: " << e.what() << '\n';
    // state_ is still Uninitialized here, so the client may send initialize again.
    throw ResponseError(kInternalError, e.what());
  }
  // Set only after the package is loaded: the handlers run in this state alone and dereference
  // package_ without a test.
  state_ = State::Running;
  // What is announced here has to match the handler tables of the constructor. Sync kind 2 means
  // incremental changes, which DocumentStore::apply() takes as well as whole texts, and utf-16 is
  // the encoding the column conversions assume.
  json capabilities = {
      {"positionEncoding", "utf-16"},
      {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
      {"completionProvider",
       {{"triggerCharacters", features::kTriggerCharacters},
        {"resolveProvider", true},
        {"completionItem", {{"labelDetailsSupport", true}}}}},
      {"hoverProvider", true},
      {"documentSymbolProvider", true},
      {"foldingRangeProvider", true},
      {"semanticTokensProvider",
       {{"legend", {{"tokenTypes", features::kTokenTypes}, {"tokenModifiers", features::kTokenModifiers}}},
        {"full", {{"delta", true}}},
        {"range", true}}},
      {"codeActionProvider",
       {{"codeActionKinds", {"quickfix", "source.fixAll", "refactor.rewrite.unitpack", "source.unitpack"}}}},
      {"inlayHintProvider", true},
      {"signatureHelpProvider", {{"triggerCharacters", features::kSignatureTriggers}, {"retriggerCharacters", {"="}}}},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"renameProvider", {{"prepareProvider", true}}},
      {"documentLinkProvider", {{"resolveProvider", false}}},
      {"workspaceSymbolProvider", true},
      {"executeCommandProvider", {{"commands", features::kCommands}}},
  };
  return {{"capabilities", capabilities}, {"serverInfo", {{"name", "unitpack"}, {"version", "0.1.0"}}}};
}

void Server::loadPackage(int versionCode) {
  // The new package is built completely before it replaces the old one. If loading throws, the old
  // one stays in use, which changeConfiguration() relies on.
  auto fresh = std::make_unique<Package>(options_.packageFile, options_.prefsFile, versionCode,
                                         settings_.noticeSettings(options_.notices), *sink_);
  package_ = std::move(fresh);
  for (const auto& warning : package_->warnings()) {
    notify("window/showMessage",
           {{"type", static_cast<int>(MessageType::Warning)}, {"message", "unitpack: " + warning}});
  }
  flushPackageLog();
}

void Server::changeConfiguration(const json& settings) {
  // A copy of the old settings, so that only what really changed causes a reload or a refresh
  // below.
  Settings before = settings_;
  settings_.update(settings);
  if (!options_.editorNotices) settings_.notices = json::object();
  if (settings_.notices != before.notices && options_.noticeSettings) options_.noticeSettings(settings_.notices);
  if (settings_.versionCode != package_->versionCode()) {
    try {
      loadPackage(settings_.versionCode);
    } catch (const std::exception& e) {
      // The old package still serves, so the setting goes back to its version. Were the failed
      // code kept, the settings and the package would disagree.
      settings_.versionCode = package_->versionCode();
      notify("window/showMessage", {{"type", static_cast<int>(MessageType::Error)}, {"message", e.what()}});
      return;
    }
    // As the host editor does after it restarts the package.
    package_->call("reset");
    // Findings made with the former package may no longer hold, so every open document is checked
    // again.
    for (const auto& [uri, d] : documents_.all()) schedule(uri, 0);
    // A reload always asks for new tokens, a change of theme only in the other branch, so that a
    // change of both asks once.
    if (caps_.semanticTokensRefresh) request("workspace/semanticTokens/refresh", nullptr, [](const json&, bool) {});
  } else if (settings_.theme != before.theme && caps_.semanticTokensRefresh) {
    request("workspace/semanticTokens/refresh", nullptr, [](const json&, bool) {});
  }
  if (settings_.inlayHints != before.inlayHints && caps_.inlayHintRefresh) {
    request("workspace/inlayHint/refresh", nullptr, [](const json&, bool) {});
  }
}

json Server::executeCommand(const json& params) {
  const CommandParams call = commandParams(params);
  const std::string& command = call.command;
  const features::Context ctx = context();
  // Looked up only when a command calls it, because commands such as tips work without a document.
  // Both failures are thrown and become the request's error answer.
  auto doc = [&]() -> OpenDocument& {
    if (!call.uri) throw ResponseError(kInvalidParams, command + " takes a document URI");
    OpenDocument* d = documents_.find(*call.uri);
    if (!d) throw ResponseError(kInvalidParams, "the document is not open: " + *call.uri);
    return *d;
  };
  if (command == "unitpack.translate") {
    OpenDocument& d = doc();
    // A missing word and one that directionOf() does not know both leave this empty and are
    // refused together.
    auto to = call.word ? features::directionOf(*call.word) : std::nullopt;
    if (!to) throw ResponseError(kInvalidParams, "translate takes zh, en or auto");
    std::optional<std::pair<int, int>> lines;
    if (call.lines) lines = {{call.lines->first, call.lines->last}};
    auto edits = features::translationEdits(ctx, d, *to, lines);
    if (!edits.empty()) {
      if (!caps_.applyEdit) throw ResponseError(kRequestFailed, "the editor cannot apply edits");
      // Each edit replaces one whole line's text: the text after them is the
      // lines again with those replaced (one pass, not one re-index per edit).
      std::vector<const std::string*> replaced(static_cast<size_t>(d.doc.lineCount()), nullptr);
      for (const auto& e : edits) {
        if (e.range.start.line >= 0 && e.range.start.line < d.doc.lineCount()) {
          replaced[static_cast<size_t>(e.range.start.line)] = &e.newText;
        }
      }
      // The line texts do not hold the byte-order mark, so it is put back in front.
      std::string after = d.doc.hasBom() ? "\xEF\xBB\xBF" : "";
      after.reserve(d.text().size() + 64);
      for (int i = 0; i < d.doc.lineCount(); ++i) {
        const std::string* line = replaced[static_cast<size_t>(i)];
        // Each line keeps its own ending, so a file with mixed line ends stays as it was.
        after.append(line ? *line : d.doc.line(i).text).append(d.doc.line(i).end);
      }
      // Stored before the request goes out: until the editor reports the change, d.doc still holds
      // the old text.
      d.sentText = std::move(after);
      // Versioned where the editor takes it, so that edits made for an older text are refused.
      const WorkspaceEdit edit{caps_.documentChanges, {{d.uri, d.version, edits}}};
      // The command does not wait for the editor's answer. The callback holds the URI and not the
      // document, which may be closed by the time the answer comes and is looked up again.
      request("workspace/applyEdit", {{"label", "unitpack 翻译"}, {"edit", edit}},
              [this, uri = d.uri](const json& result, bool failed) {
                // An answer that leaves out "applied" is taken as a success.
                if (failed || !result.is_object() || result.value("applied", true)) return;
                if (OpenDocument* refused = documents_.find(uri)) refused->sentText.reset();
                std::string why = result.contains("failureReason") && result["failureReason"].is_string()
                                      ? "：" + result["failureReason"].get<std::string>()
                                      : std::string();
                notify("window/showMessage",
                       {{"type", static_cast<int>(MessageType::Warning)}, {"message", "翻译没有写入" + why}});
              });
    }
    // The number of lines' edits asked for, not of those the editor accepted; 0 when there was
    // nothing to translate, and then no edit is sent.
    return {{"edits", edits.size()}};
  }
  if (command == "unitpack.diagnosis") {
    OpenDocument& d = doc();
    if (!package_->call("diagnosis", features::diagnosisText(ctx, d)))
      throw ResponseError(kRequestFailed, "the package defines no diagnosis");
    return nullptr;
  }
  if (command == "unitpack.tips") {
    if (!package_->call("tips")) throw ResponseError(kRequestFailed, "the package defines no tips");
    return nullptr;
  }
  if (command == "unitpack.highlightStyle") return features::highlightStyle(ctx);
  if (command == "unitpack.showMerged") return toJsonOrNull(features::showMerged(ctx, doc()));
  // checkWorkspace() gives JSON text, parsed here because this handler's answer is a tree.
  if (command == "unitpack.checkWorkspace") return json::parse(features::checkWorkspace(ctx));
  throw ResponseError(kInvalidParams, "unknown command " + command);
}

OpenDocument* Server::document(const json& params) { return documents_.find(documentUri(params)); }

features::Context Server::context() {
  return {*package_, caps_, settings_,
          [this, key = current_] {
            std::lock_guard<std::mutex> lock(mutex_);
            return cancelled_.count(key) > 0;
          },
          &workspace_};
}

// A document's diagnostics, and those of the open documents that inherit from it.
void Server::scheduleWithDependants(const std::string& uri, int delayMs) {
  schedule(uri, delayMs);
  for (const auto& reader : workspace_.openDependants(uri)) schedule(reader, delayMs);
}

int Server::diagnosticsDelay(const std::string& uri) const {
  // A configured delay is used as it is, outside the bounds below; a configured 0 counts as set.
  if (settings_.diagnosticsDelayMs) return *settings_.diagnosticsDelayMs;
  // Twice what the last check took, from 20 ms (keystrokes in a row share
  // one check) up to 500 ms.
  auto cost = checkCost_.find(uri);
  long long ms =
      cost == checkCost_.end() ? 0 : std::chrono::duration_cast<std::chrono::milliseconds>(cost->second).count();
  // A check of 8 ms gives 16, raised to 20; 60 ms gives 120; 400 ms gives 800, cut to 500. A
  // document not checked yet gives the lowest, 20.
  return static_cast<int>(std::clamp(2 * ms, 20LL, 500LL));
}

// A second call replaces the first deadline. With a delay of 120 ms, edits at 0 and 50 ms lead to
// one check at 170 ms.
void Server::schedule(const std::string& uri, int delayMs) {
  due_[uri] = Clock::now() + std::chrono::milliseconds(delayMs);
}

void Server::publishDue() {
  // The time is read once, so a document that comes due while others are being checked waits for
  // the next round and a new message can be served in between.
  auto now = Clock::now();
  for (auto it = due_.begin(); it != due_.end();) {
    if (it->second > now) {
      ++it;
      continue;
    }
    // The key is copied because the erase below destroys it. The entry goes before the check runs,
    // so a failing check is not repeated until something schedules it again.
    std::string uri = it->first;
    it = due_.erase(it);
    if (OpenDocument* d = documents_.find(uri)) publish(*d);
  }
}

void Server::publish(OpenDocument& d) {
  // No client request stands behind this check, so its context has no cancellation test.
  features::Context ctx{*package_, caps_, settings_, {}, &workspace_};
  std::string params;
  try {
    auto started = Clock::now();
    params = publishDiagnosticsJson(d.uri, d.version, features::diagnose(ctx, d));
    // Covers the diagnosing and the writing of the JSON; diagnosticsDelay() derives the next delay
    // from it.
    checkCost_[d.uri] = Clock::now() - started;
  } catch (const std::exception& e) {
    logMessage(MessageType::Error, "diagnostics: " + std::string(e.what()));
    // Nothing is sent after a failure: the editor keeps the findings it has, and the former cost
    // stays.
    return;
  }
  // params is already JSON text and is sent as it stands.
  transport_.sendNotification("textDocument/publishDiagnostics", params);
  flushPackageLog();
}

// Serves descriptor 0 until exit or the end of input and returns the process's exit code. The
// order of the declarations matters: server uses transport, which uses in and out, and being
// declared last it is destroyed first.
int serveStdio(ServerOptions options, std::ostream& out) {
  FdInput in(0);
  Transport transport(in, out);
  Server server(std::move(options), transport);
  return server.run();
}

}  // namespace unitpack::lsp
