// `unitpack serve`: a web server for editing a mod folder in a browser. It
// serves the page, the mod's files (see ModFolder) and, at /lsp, the language
// server over a WebSocket, one JSON-RPC message per text frame: each socket
// gets its own lsp::Server, the same one `unitpack lsp` runs on standard input
// and output. Every request needs this run's token (see Access).
//
// One thread runs the network (Boost.Beast on one io_context); each socket's
// language server runs on a thread of its own and hands its messages to the
// network thread. What reads the whole mod (the stat sheet, the graph) is
// answered on a small pool of scanning threads (kScanThreads), so the network
// thread serves the other requests meanwhile.
//
// Bounded: at most maxConnections HTTP connections (a new one closes the one
// that has waited longest for a request when the server is full), each waiting
// at most idleSeconds for a request's header; at most maxSessions language
// servers; an accept that finds no free descriptor waits, closing an idle
// connection, instead of trying again at once.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "lsp/server/language_server.h"

namespace unitpack::serve {

// How many answers that read the whole mod are made at once; more wait their
// turn (each scan reads the mod on a thread per core already).
inline constexpr unsigned kScanThreads = 2;

struct ServeOptions {
  std::string host = "127.0.0.1";  // the address to listen on
  int port = 0;                    // 0: a free one
  std::filesystem::path modFolder = ".";
  std::filesystem::path pageDir;  // empty: page/ beside the executable
  lsp::ServerOptions lsp;
  std::optional<std::string> token;  // empty: a random one (tests give their own)
  // Where the last address and the drafts are kept (ServeState); empty: nowhere.
  // serveCommand fills in defaultStateDir().
  std::filesystem::path stateDir;
  size_t maxConnections = 0;  // 0: from the descriptors the process may open (RLIMIT_NOFILE), at most 1024
  size_t maxSessions = 8;     // language servers at once
  int idleSeconds = 15;       // the wait for a request's header, the first one or the next one
  // For tests: called on a scanning thread before it answers a request that
  // reads the whole mod (the stat sheet, the graph).
  std::function<void()> beforeScan;
};

class WebServer {
 public:
  // Binds the address and checks the folder and the page; throws
  // std::runtime_error saying what is wrong.
  explicit WebServer(ServeOptions options);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  int port() const;
  // What to open: http://ADDRESS:PORT/#token=TOKEN, ADDRESS the one a phone
  // can reach when listening on every address. The token stands after '#',
  // which the browser never sends; the page trades it for the cookie.
  std::string address() const;

  // Serves until stop(); every language server has ended when it returns.
  void run();
  // Safe from any thread and from a signal's handler thread.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// `unitpack serve`: prints the address (the first line of `out`), the QR code
// when the server is open to the network, and serves until SIGINT or SIGTERM.
int serveCommand(ServeOptions options, std::ostream& out, std::ostream& err);

}  // namespace unitpack::serve
