// Test support: servers on the loopback address only.
//
// HttpServer wraps cpp-httplib on 127.0.0.1 and an ephemeral port. RawServer
// answers each connection with fixed bytes (or nothing) and closes it, for the
// answers no HTTP server would give: no status line, a connection dropped.
#pragma once

#include <httplib.h>

#include <atomic>
#include <string>
#include <thread>

namespace unitpack::testing {

class HttpServer {
 public:
  HttpServer();  // throws std::runtime_error when no loopback port is free
  ~HttpServer() { stop(); }
  httplib::Server& server() { return server_; }
  // Starts serving; call after the handlers are set.
  void start();
  void stop();
  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

class RawServer {
 public:
  explicit RawServer(std::string reply);  // throws std::runtime_error when no loopback port is free
  ~RawServer();
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int connections() const { return connections_; }

 private:
  void serve();
  std::string reply_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

}  // namespace unitpack::testing
