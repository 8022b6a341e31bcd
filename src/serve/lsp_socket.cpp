#include "serve/lsp_socket.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <condition_variable>
#include <deque>
#include <functional>
#include <ostream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace unitpack::serve {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using nlohmann::json;
using Message = lsp::Channel::Message;

namespace {

// Messages from the socket, waiting for the server's reading thread. Past
// kMaxWaiting bytes or kMaxWaitingMessages the socket stops reading until the
// server has taken half of them: a page that writes faster than its language
// server serves waits, as an editor on a pipe does, rather than grow the
// server's memory.
class Inbox {
 public:
  static constexpr size_t kMaxWaiting = 4u << 20;
  static constexpr size_t kMaxWaitingMessages = 256;

  // Queues a message. False when the socket should read no more: `resume` is
  // then called (on the server's reading thread) once there is room again.
  bool push(Message m, std::function<void()> resume) {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_ += std::max<size_t>(m.bytes, 1);
    queue_.push_back(std::move(m));
    ready_.notify_one();
    if (waiting_ <= kMaxWaiting && queue_.size() <= kMaxWaitingMessages) return true;
    resume_ = std::move(resume);
    return false;
  }
  // The next message, or End once closed and empty.
  Message pop() {
    std::function<void()> resume;
    Message m;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [this] { return !queue_.empty() || closed_; });
      if (queue_.empty()) return {};
      m = std::move(queue_.front());
      queue_.pop_front();
      waiting_ -= std::max<size_t>(m.bytes, 1);
      if (resume_ && waiting_ <= kMaxWaiting / 2 && queue_.size() <= kMaxWaitingMessages / 2) {
        resume = std::move(resume_);
        resume_ = nullptr;
      }
    }
    if (resume) resume();
    return m;
  }
  void close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Message> queue_;
  size_t waiting_ = 0;
  std::function<void()> resume_;
  bool closed_ = false;
};

}  // namespace

Message messageOfFrame(std::string_view payload, bool text, const std::string& rootUri, const std::string& rootName) {
  if (!text) return {Message::Kind::BadFraming, nullptr, "a binary frame is not a message"};
  json value = json::parse(payload.begin(), payload.end(), nullptr, false);
  if (value.is_discarded()) return {Message::Kind::BadJson, nullptr, "the message is not valid JSON"};
  // The server's workspace is the mod folder, whatever the page says.
  auto params = value.is_object() ? value.find("params") : value.end();
  if (value.is_object() && value.value("method", json()) == "initialize" && params != value.end() &&
      params->is_object()) {
    (*params)["rootUri"] = rootUri;
    (*params)["workspaceFolders"] = json::array({{{"uri", rootUri}, {"name", rootName}}});
    params->erase("rootPath");
  }
  Message m{Message::Kind::Ok, std::move(value), {}};
  m.bytes = payload.size();
  return m;
}

// Everything but the inbox is touched only on the network thread.
class LspSocket : public std::enable_shared_from_this<LspSocket> {
 public:
  static constexpr size_t kMaxQueued = 64u << 20;  // bytes waiting to be written

  LspSocket(net::ip::tcp::socket socket, LspSockets& owner) : ws_(std::move(socket)), owner_(owner) { ++owner_.live_; }
  ~LspSocket() {
    --owner_.live_;
    releaseFreedMemory();
  }

  void accept(const beast::http::request<beast::http::string_body>& request) {
    // Pings keep a quiet editor's socket open; a phone that went away is noticed within a minute.
    websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.idle_timeout = std::chrono::seconds(60);
    timeouts.keep_alive_pings = true;
    ws_.set_option(timeouts);
    ws_.read_message_max(kMaxSocketMessage);
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return;
      self->owner_.launch(self);
      self->readNext();
    });
  }

  Inbox& inbox() { return inbox_; }
  net::any_io_executor executor() { return ws_.get_executor(); }

  void queue(std::string text) {
    if (closed_) return;
    if (queued_ + text.size() > kMaxQueued) {
      // A page that stopped reading is dropped rather than let the queue grow without end;
      // the write under way ends with an error and its handler empties the queue.
      closed_ = true;
      inbox_.close();
      beast::error_code ignored;
      beast::get_lowest_layer(ws_).socket().close(ignored);
      return;
    }
    queued_ += text.size();
    outbox_.push_back(std::move(text));
    if (outbox_.size() == 1) writeNext();
  }
  // The server has ended: close once what it sent has gone out.
  void finish() {
    closing_ = true;
    if (outbox_.empty()) closeNow();
  }

 private:
  void readNext() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) { self->onRead(ec); });
  }

  void onRead(beast::error_code ec) {
    if (ec) {
      closed_ = true;
      inbox_.close();
      return;
    }
    std::string_view payload(static_cast<const char*>(buffer_.data().data()), buffer_.size());
    Message m = messageOfFrame(payload, ws_.got_text(), owner_.rootUri_, owner_.rootName_);
    if (m.kind == Message::Kind::Ok && m.value.is_object() &&
        m.value.value("method", json()) == "textDocument/didClose") {
      owner_.trimSoon(ws_.get_executor());
    }
    // Read on once the server has caught up, on the network thread.
    auto resume = [weak = weak_from_this()] {
      if (auto self = weak.lock()) {
        net::post(self->ws_.get_executor(), [self] {
          if (!self->closed_) self->readNext();
        });
      }
    };
    bool room = inbox_.push(std::move(m), std::move(resume));
    buffer_.consume(buffer_.size());
    if (room) readNext();
  }

  void writeNext() {
    ws_.text(true);
    ws_.async_write(net::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) {
        self->closed_ = true;
        self->outbox_.clear();
        self->queued_ = 0;
        self->inbox_.close();
        return;
      }
      self->queued_ -= self->outbox_.front().size();
      self->outbox_.pop_front();
      if (!self->outbox_.empty()) {
        self->writeNext();
      } else if (self->closing_) {
        self->closeNow();
      }
    });
  }

  void closeNow() {
    if (closed_) return;
    closed_ = true;
    ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
  }

  websocket::stream<beast::tcp_stream> ws_;
  LspSockets& owner_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  size_t queued_ = 0;
  bool closing_ = false;
  bool closed_ = false;
  Inbox inbox_;
};

namespace {

// The server's channel: reads wait in the inbox, sends go to the network thread.
class SocketChannel : public lsp::Channel {
 public:
  explicit SocketChannel(std::shared_ptr<LspSocket> socket) : socket_(std::move(socket)) {}
  Message read() override { return socket_->inbox().pop(); }
  void send(const json& message) override { post(message.dump(-1, ' ', false, json::error_handler_t::replace)); }
  void sendResult(const json& id, const std::string& resultJson) override {
    post("{\"jsonrpc\":\"2.0\",\"id\":" + id.dump() + ",\"result\":" + resultJson + "}");
  }
  void sendNotification(const std::string& method, const std::string& paramsJson) override {
    post("{\"jsonrpc\":\"2.0\",\"method\":" + json(method).dump() + ",\"params\":" + paramsJson + "}");
  }
  void stopReading() override { socket_->inbox().close(); }

 private:
  std::shared_ptr<LspSocket> socket_;
  void post(std::string text) {
    net::post(socket_->executor(),
              [socket = socket_, text = std::move(text)]() mutable { socket->queue(std::move(text)); });
  }
};

}  // namespace

LspSockets::LspSockets(lsp::ServerOptions options, std::string rootUri, std::string rootName)
    : options_(std::move(options)), rootUri_(std::move(rootUri)), rootName_(std::move(rootName)) {}

LspSockets::~LspSockets() { endAll(); }

void LspSockets::start(net::ip::tcp::socket socket, const beast::http::request<beast::http::string_body>& request) {
  std::make_shared<LspSocket>(std::move(socket), *this)->accept(request);
}

void LspSockets::launch(std::shared_ptr<LspSocket> socket) {
  std::lock_guard<std::mutex> lock(mutex_);
  reap();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([this, socket, done]() mutable {
    try {
      SocketChannel channel(socket);
      lsp::Server server(options_, channel);
      server.run();
    } catch (const std::exception& e) {
      if (options_.log) *options_.log << "unitpack serve: the language server stopped: " << e.what() << '\n';
    }
    // The socket goes back to the network thread, which alone touches (and so frees) it.
    auto executor = socket->executor();
    net::post(executor, [socket = std::move(socket)] { socket->finish(); });
    *done = true;
  });
  running_.push_back({socket, std::move(thread), done});
}

void releaseFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void LspSockets::trimSoon(const net::any_io_executor& executor) {
  if (trimPending_.exchange(true)) return;
  auto timer = std::make_shared<net::steady_timer>(executor, std::chrono::seconds(2));
  timer->async_wait([this, timer](beast::error_code ec) {
    trimPending_ = false;
    if (!ec) releaseFreedMemory();
  });
}

void LspSockets::reap() {
  for (auto it = running_.begin(); it != running_.end();) {
    if (*it->done) {
      it->thread.join();
      it = running_.erase(it);
    } else {
      ++it;
    }
  }
}

void LspSockets::endAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& r : running_) {
    if (auto socket = r.socket.lock()) socket->inbox().close();
  }
  for (auto& r : running_) r.thread.join();
  running_.clear();
}

}  // namespace unitpack::serve
