// The language server on a WebSocket: the socket's text frames are the
// server's messages in both directions. The socket lives on the network
// thread; its lsp::Server runs on a thread of its own and reaches the socket
// through a channel whose reads wait for frames and whose sends are posted to
// the network thread. A server's memory goes back to the system when its
// socket closes, and after the page closes a document (malloc_trim, where the
// allocator would keep the freed pages).
#pragma once

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "lsp/server/language_server.h"

namespace unitpack::serve {

class LspSocket;

// The largest message a page may send: a whole file the mod folder serves
// (8 MiB), escaped as JSON, with room to spare.
inline constexpr size_t kMaxSocketMessage = 32u << 20;

// What a frame the page sent is for the language server: a binary frame is a
// framing error, a text that is not JSON a JSON error; an initialize names the
// mod folder as its workspace, whatever the page wrote.
lsp::Channel::Message messageOfFrame(std::string_view payload, bool text, const std::string& rootUri,
                                     const std::string& rootName);

// The language servers of a web server, so that it can end them and wait for
// their threads when it stops.
class LspSockets {
 public:
  LspSockets(lsp::ServerOptions options, std::string rootUri, std::string rootName);
  ~LspSockets();

  // Takes over an upgrade request's socket: answers the WebSocket handshake
  // and starts a language server for it.
  void start(boost::asio::ip::tcp::socket socket,
             const boost::beast::http::request<boost::beast::http::string_body>& request);
  // Ends every language server (their sockets see the end of input) and
  // waits for their threads. Call once the network thread has stopped.
  void endAll();
  // The sockets started and not yet gone, their handshake under way included.
  size_t live() const { return live_; }

 private:
  friend class LspSocket;
  void launch(std::shared_ptr<LspSocket> socket);
  void reap();  // joins the threads of servers that have ended
  // Gives freed memory back to the system a little later, once the servers
  // have handled what the sockets just read (a closed document).
  void trimSoon(const boost::asio::any_io_executor& executor);

  lsp::ServerOptions options_;
  std::string rootUri_, rootName_;
  std::mutex mutex_;
  struct Running {
    std::weak_ptr<LspSocket> socket;
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Running> running_;
  std::atomic<size_t> live_{0};
  std::atomic<bool> trimPending_{false};
};

// Returns the freed pages of every heap arena to the system (glibc); elsewhere nothing.
void releaseFreedMemory();

}  // namespace unitpack::serve
