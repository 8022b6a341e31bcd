#include "serve/web_server.h"

#include <ifaddrs.h>
#include <netinet/in.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <iostream>
#include <thread>

#include "serve/lsp_socket.h"
#include "serve/qr.h"
#include "serve/routes.h"

namespace unitpack::serve {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// One browser connection: requests in order, until it closes or turns into a WebSocket.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, const Site& site, LspSockets& sockets)
      : stream_(std::move(socket)), site_(site), sockets_(sockets) {}

  void read() {
    parser_.emplace();
    parser_->body_limit(ModFolder::kMaxFileBytes + (1u << 16));
    stream_.expires_after(std::chrono::minutes(2));
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->onRead(ec); });
  }

 private:
  void onRead(beast::error_code ec) {
    if (ec == http::error::body_limit) {
      Request req = parser_->release();
      Response res{http::status::payload_too_large, req.version()};
      res.keep_alive(false);
      res.prepare_payload();
      return send(std::move(res));
    }
    if (ec) return close();
    Request req = parser_->release();
    if (auto refused = refuse(site_, req)) return send(std::move(*refused));
    if (websocket::is_upgrade(req)) {
      if (req.target() != "/lsp" && !req.target().starts_with("/lsp?")) {
        Response res{http::status::not_found, req.version()};
        res.keep_alive(false);
        res.prepare_payload();
        return send(std::move(res));
      }
      stream_.expires_never();
      return sockets_.start(stream_.release_socket(), req);
    }
    send(respond(site_, req));
  }

  void send(Response res) {
    auto answer = std::make_shared<Response>(std::move(res));
    http::async_write(stream_, *answer, [self = shared_from_this(), answer](beast::error_code ec, size_t) {
      if (ec || !answer->keep_alive()) return self->close();
      self->read();
    });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  const Site& site_;
  LspSockets& sockets_;
};

// The first IPv4 address of this machine that is not a loopback one: what a
// phone opens when the server listens on every address.
std::string reachableAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "127.0.0.1";
  std::string found;
  for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    auto* in = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
    net::ip::address_v4 address(ntohl(in->sin_addr.s_addr));
    if (!address.is_loopback()) found = address.to_string();
  }
  freeifaddrs(list);
  return found.empty() ? "127.0.0.1" : found;
}

std::filesystem::path defaultPageDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path("page") : exe.parent_path() / "page";
}

tcp::endpoint endpointOf(const std::string& host, int port) {
  beast::error_code ec;
  auto address = net::ip::make_address(host, ec);
  if (ec) throw std::runtime_error("--host " + host + " is not an IP address");
  if (port < 0 || port > 65535) throw std::runtime_error("--port " + std::to_string(port) + " is not a port");
  return {address, static_cast<unsigned short>(port)};
}

}  // namespace

struct WebServer::Impl {
  explicit Impl(ServeOptions o)
      : options(std::move(o)), acceptor(io), pageDir(options.pageDir.empty() ? defaultPageDir() : options.pageDir) {
    ModFolder folder(options.modFolder);  // a missing folder is reported before anything listens
    if (!std::filesystem::is_regular_file(pageDir / "index.html")) {
      throw std::runtime_error("the page is missing: " + (pageDir / "index.html").string() + " (the build makes it)");
    }
    ServeState state(options.stateDir, folder.root());
    // With no port asked for, the last run's port and token while the port is free: a page still open reconnects.
    auto last = options.port == 0 ? state.lastAddress() : std::nullopt;
    beast::error_code ec;
    if (last && last->port > 0 && last->port <= 65535 && listen(endpointOf(options.host, last->port), ec)) {
      if (!options.token) options.token = last->token;
    } else if (!listen(endpointOf(options.host, options.port), ec)) {
      throw std::runtime_error("cannot listen on " + options.host + ":" + std::to_string(options.port) + ": " +
                               ec.message());
    }
    port = acceptor.local_endpoint().port();
    std::ostream& log = options.lsp.log ? *options.lsp.log : std::cerr;
    site.emplace(Site{std::move(folder), options.token ? Access(port, *options.token) : Access(port), pageDir, log,
                      std::move(state), std::to_string(std::chrono::system_clock::now().time_since_epoch().count())});
    site->state.keepAddress(port, site->access.token());
    sockets.emplace(options.lsp, site->folder.rootUri(), site->folder.root().filename().string());
  }

  bool listen(const tcp::endpoint& endpoint, beast::error_code& ec) {
    ec = {};
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec && acceptor.is_open()) {
      beast::error_code ignored;
      acceptor.close(ignored);
    }
    return !ec;
  }

  void accept() {
    acceptor.async_accept(io, [this](beast::error_code ec, tcp::socket socket) {
      if (!acceptor.is_open()) return;
      if (!ec) std::make_shared<HttpSession>(std::move(socket), *site, *sockets)->read();
      accept();
    });
  }

  ServeOptions options;
  net::io_context io;
  tcp::acceptor acceptor;
  std::filesystem::path pageDir;
  int port = 0;
  std::optional<Site> site;
  std::optional<LspSockets> sockets;
};

WebServer::WebServer(ServeOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

WebServer::~WebServer() = default;

int WebServer::port() const { return impl_->port; }

std::string WebServer::address() const {
  auto address = impl_->acceptor.local_endpoint().address();
  std::string host = address.is_unspecified() ? reachableAddress() : address.to_string();
  if (address.is_v6() && !address.is_unspecified()) host = "[" + host + "]";
  return "http://" + host + ":" + std::to_string(impl_->port) + "/?token=" + impl_->site->access.token();
}

void WebServer::run() {
  impl_->accept();
  impl_->io.run();
  impl_->sockets->endAll();
}

void WebServer::stop() {
  net::post(impl_->io, [impl = impl_.get()] {
    beast::error_code ignored;
    impl->acceptor.close(ignored);
    impl->io.stop();
  });
}

int serveCommand(ServeOptions options, std::ostream& out, std::ostream& err) {
  if (options.stateDir.empty()) options.stateDir = defaultStateDir();
  bool open = options.host != "127.0.0.1" && options.host != "::1";
  if (!options.lsp.log) options.lsp.log = &err;
  WebServer server(std::move(options));
  out << server.address() << std::endl;
  if (open) {
    out << qrLines(server.address());
    out << "Open the address above on a phone on the same network, or scan the code. Ctrl-C stops the server."
        << std::endl;
  } else {
    err << "unitpack serve: open the address above in a browser on this machine; Ctrl-C stops the server.\n";
  }
  net::io_context signals_io;
  net::signal_set signals(signals_io, SIGINT, SIGTERM);
  signals.async_wait([&server](beast::error_code, int) { server.stop(); });
  std::thread watcher([&signals_io] { signals_io.run(); });
  server.run();
  signals.cancel();
  signals_io.stop();
  watcher.join();
  return 0;
}

}  // namespace unitpack::serve
