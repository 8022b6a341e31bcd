// The language server on a WebSocket: the socket's text frames are the
// server's messages in both directions. The socket lives on the network
// thread; its lsp::Server runs on a thread of its own and reaches the socket
// through a channel whose reads wait for frames and whose sends are posted to
// the network thread.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http.hpp>
#include <functional>
#include <memory>
#include <thread>

#include "lsp/server/server.h"

namespace unitpack::serve {

class LspSocket;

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

 private:
  friend class LspSocket;
  void launch(std::shared_ptr<LspSocket> socket);
  void reap();  // joins the threads of servers that have ended

  lsp::ServerOptions options_;
  std::string rootUri_, rootName_;
  std::mutex mutex_;
  struct Running {
    std::weak_ptr<LspSocket> socket;
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Running> running_;
};

}  // namespace unitpack::serve
