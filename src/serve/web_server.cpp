#include "serve/web_server.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/resource.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <iostream>
#include <list>
#include <thread>

#include "host/data_files.h"
#include "serve/lsp_socket.h"
#include "serve/qr.h"
#include "serve/routes.h"

namespace unitpack::serve {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr size_t kMaxHeaderBytes = 16u << 10;
constexpr auto kBodyTime = std::chrono::minutes(2);   // a whole saved file, from a slow phone
constexpr auto kWriteTime = std::chrono::minutes(2);  // an answer, to a slow phone
// Descriptors kept for what is not an HTTP connection: the language servers'
// sockets and the files they and the routes read.
constexpr size_t kReservedDescriptors = 128;

class HttpSession;

// The open HTTP connections, oldest first, so that a full server can close the
// one that has waited longest for a request.
struct Connections {
  std::list<HttpSession*> open;
  size_t max = 1024;
  // Closes the oldest connection that waits for a request; false when none does.
  bool closeOldestIdle();
};

// One browser connection: requests in order, until it closes or turns into a WebSocket.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, Connections& connections, const Site& site, LspSockets& sockets,
              net::thread_pool& scans, const ServeOptions& options)
      : stream_(std::move(socket)),
        connections_(connections),
        site_(site),
        sockets_(sockets),
        scans_(scans),
        options_(options) {}
  ~HttpSession() { leave(); }

  void start() {
    place_ = connections_.open.insert(connections_.open.end(), this);
    listed_ = true;
    read();
  }

  bool idle() const { return idle_; }
  // Closes a connection that waits for a request: the read under way ends.
  void closeIdle() {
    leave();
    beast::error_code ignored;
    stream_.socket().close(ignored);
  }

 private:
  void leave() {
    if (listed_) connections_.open.erase(place_);
    listed_ = false;
    idle_ = false;
  }

  void read() {
    idle_ = listed_;
    parser_.emplace();
    parser_->header_limit(kMaxHeaderBytes);
    parser_->body_limit(ModFolder::kMaxFileBytes + (1u << 16));  // the largest any request may carry
    stream_.expires_after(std::chrono::seconds(options_.idleSeconds));
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, size_t) { self->onHeader(ec); });
  }

  void onHeader(beast::error_code ec) {
    idle_ = false;
    if (ec) return close();
    // The header says how much follows; a chunked body is held to the same bound as it comes.
    std::uint64_t limit = bodyLimit(parser_->get());
    if (parser_->content_length().value_or(0) > limit) return onRead(http::error::body_limit);
    parser_->body_limit(limit);
    if (parser_->is_done()) return onRead({});
    stream_.expires_after(kBodyTime);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code e, size_t) { self->onRead(e); });
  }

  void onRead(beast::error_code ec) {
    if (ec == http::error::body_limit) {
      Response res{http::status::payload_too_large, parser_->get().version()};
      res.set(http::field::cache_control, "no-store");
      res.keep_alive(false);
      res.prepare_payload();
      return send(std::move(res));
    }
    if (ec) return close();
    Request req = parser_->release();
    if (websocket::is_upgrade(req)) {
      if (auto refused = refuseUpgrade(site_, req)) return send(std::move(*refused));
      if (sockets_.live() >= options_.maxSessions) {
        return send(busy(req, "too many editors are open on this server (" + std::to_string(options_.maxSessions) +
                                  "); close one and reload"));
      }
      leave();  // the socket is the language server's now
      stream_.expires_never();
      return sockets_.start(stream_.release_socket(), req);
    }
    if (scansTheMod(req)) return answerOnScanThread(std::move(req));
    send(answered(req));
  }

  Response answered(const Request& req) {
    try {
      return answer(site_, req);
    } catch (const std::exception& e) {
      site_.log << "unitpack serve: " << e.what() << '\n';
      Response res{http::status::internal_server_error, req.version()};
      res.keep_alive(false);
      res.prepare_payload();
      return res;
    }
  }

  // The answer is made on a scanning thread and sent from the network thread;
  // the connection waits for it (it is not idle, so a full server keeps it).
  void answerOnScanThread(Request req) {
    net::post(scans_, [self = shared_from_this(), req = std::move(req)] {
      if (self->options_.beforeScan) self->options_.beforeScan();
      auto res = std::make_shared<Response>(self->answered(req));
      net::post(self->stream_.get_executor(), [self, res] { self->send(std::move(*res)); });
    });
  }

  void send(Response res) {
    auto answer = std::make_shared<Response>(std::move(res));
    stream_.expires_after(kWriteTime);
    http::async_write(stream_, *answer, [self = shared_from_this(), answer](beast::error_code ec, size_t) {
      if (ec || !answer->keep_alive()) return self->close();
      self->read();
    });
  }

  void close() {
    leave();
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Connections& connections_;
  std::list<HttpSession*>::iterator place_;
  bool listed_ = false;
  bool idle_ = false;
  const Site& site_;
  LspSockets& sockets_;
  net::thread_pool& scans_;
  const ServeOptions& options_;
};

bool Connections::closeOldestIdle() {
  for (HttpSession* s : open) {
    if (s->idle()) {
      s->closeIdle();
      return true;
    }
  }
  return false;
}

// How many connections the descriptors this process may open leave room for.
size_t connectionsAllowed() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1024;
  size_t n = static_cast<size_t>(limit.rlim_cur);
  return std::clamp<size_t>(n > kReservedDescriptors ? n - kReservedDescriptors : 0, 16, 1024);
}

// This machine's addresses, of IPv4 and (when `v6`) IPv6, link-local IPv6 ones aside.
std::vector<net::ip::address> interfaceAddresses(bool v6) {
  std::vector<net::ip::address> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr) continue;
    if (a->ifa_addr->sa_family == AF_INET) {
      auto* in = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
      out.push_back(net::ip::address_v4(ntohl(in->sin_addr.s_addr)));
    } else if (v6 && a->ifa_addr->sa_family == AF_INET6) {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(a->ifa_addr);
      net::ip::address_v6::bytes_type bytes;
      std::copy(std::begin(in6->sin6_addr.s6_addr), std::end(in6->sin6_addr.s6_addr), bytes.begin());
      net::ip::address_v6 address(bytes);
      if (!address.is_link_local()) out.push_back(address);
    }
  }
  freeifaddrs(list);
  return out;
}

// The first IPv4 address of this machine that is not a loopback one: what a
// phone opens when the server listens on every address.
std::string reachableAddress() {
  for (const auto& a : interfaceAddresses(false)) {
    if (!a.is_loopback()) return a.to_string();
  }
  return "127.0.0.1";
}

std::string hostName(const net::ip::address& a) { return a.is_v6() ? "[" + a.to_string() + "]" : a.to_string(); }

// The Host header values that name a server listening on `local`.
std::vector<std::string> hostsOf(const tcp::endpoint& local) {
  std::vector<std::string> names;
  std::string port = std::to_string(local.port());
  auto add = [&](const std::string& host) {
    names.push_back(host + ":" + port);
    if (local.port() == 80) names.push_back(host);
  };
  net::ip::address address = local.address();
  bool loopback = address.is_loopback();
  if (address.is_unspecified()) {
    for (const auto& a : interfaceAddresses(address.is_v6())) {
      add(hostName(a));
      loopback = loopback || a.is_loopback();
    }
  } else {
    add(hostName(address));
  }
  if (loopback) add("localhost");
  for (auto& n : names) std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
  return names;
}

std::filesystem::path defaultPageDir() { return host::dataFile("page"); }

tcp::endpoint endpointOf(const std::string& host, int port) {
  beast::error_code ec;
  auto address = net::ip::make_address(host, ec);
  if (ec) throw std::runtime_error("--host " + host + " is not an IP address");
  if (port < 0 || port > 65535) throw std::runtime_error("--port " + std::to_string(port) + " is not a port");
  return {address, static_cast<unsigned short>(port)};
}

}  // namespace

struct WebServer::Impl {
  explicit Impl(ServeOptions o) : options(std::move(o)), acceptor(io), retry(io) {
    ModFolder folder(options.modFolder);  // a missing folder is reported before anything listens
    PageFiles page(options.pageDir.empty() ? defaultPageDir() : options.pageDir);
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
    connections.max = options.maxConnections ? options.maxConnections : connectionsAllowed();
    std::ostream& log = options.lsp.log ? *options.lsp.log : std::cerr;
    site.emplace(Site{std::move(folder), options.token ? Access(port, *options.token) : Access(port), std::move(page),
                      hostsOf(acceptor.local_endpoint()), log, std::move(state),
                      std::to_string(std::chrono::system_clock::now().time_since_epoch().count())});
    site->state.keepAddress(port, site->access.token());
    // The language server reads only inside the folder, and the page chooses no address to fetch nor key to trust.
    lsp::ServerOptions lspOptions = options.lsp;
    lspOptions.confinedTo = site->folder.root();
    lspOptions.editorNotices = false;
    sockets.emplace(std::move(lspOptions), site->folder.rootUri(), site->folder.root().filename().string());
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
      if (ec) return waitAndAccept(ec);
      backoff = {};
      if (connections.open.size() >= connections.max && !connections.closeOldestIdle()) {
        beast::error_code ignored;
        socket.close(ignored);  // every connection is busy with a request: this one waits for none
      } else {
        std::make_shared<HttpSession>(std::move(socket), connections, *site, *sockets, scans, options)->start();
      }
      accept();
    });
  }

  // No descriptor (or no memory) for the connection: one waiting for a request
  // is closed, and the next accept waits a little longer each time, rather
  // than fail again at once.
  void waitAndAccept(beast::error_code ec) {
    if (backoff == std::chrono::milliseconds{}) {
      site->log << "unitpack serve: cannot accept a connection (" << ec.message() << ", " << connections.open.size()
                << " open); waiting\n";
    }
    connections.closeOldestIdle();
    backoff = std::clamp(backoff * 2, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
    retry.expires_after(backoff);
    retry.async_wait([this](beast::error_code e) {
      if (!e) accept();
    });
  }

  ServeOptions options;
  Connections connections;
  std::optional<Site> site;
  std::optional<LspSockets> sockets;
  // After what the handlers hold, so that the handlers go first.
  net::io_context io;
  // After the io_context: its threads end (and drop what they hold) before the io_context goes.
  net::thread_pool scans{kScanThreads};
  tcp::acceptor acceptor;
  net::steady_timer retry;
  std::chrono::milliseconds backoff{};
  int port = 0;
};

WebServer::WebServer(ServeOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

WebServer::~WebServer() = default;

int WebServer::port() const { return impl_->port; }

std::string WebServer::address() const {
  auto address = impl_->acceptor.local_endpoint().address();
  std::string host = address.is_unspecified() ? reachableAddress() : hostName(address);
  return "http://" + host + ":" + std::to_string(impl_->port) + "/#token=" + impl_->site->access.token();
}

void WebServer::run() {
  impl_->accept();
  impl_->io.run();
  // A scan under way ends; one that waits is dropped, as is the answer the network thread no longer sends.
  impl_->scans.stop();
  impl_->scans.join();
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
