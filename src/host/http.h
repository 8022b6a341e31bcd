// The host's Http service: requests the package builds and sends.
//
// A request is set up field by field (HttpRequestRecord) and sent by an
// HttpClient, which runs every transfer on one worker thread of its own
// (libcurl's multi interface). The worker never calls package code: it hands
// each outcome to a completion function, which the Host turns into an event on
// its queue; the Host runs the package's callback later, on its script thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace unitpack::host {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// A request as the package set it up; kept so that front ends can list it.
struct HttpRequestRecord {
  std::string url;
  HttpHeaders headers;
  std::optional<int> connectTimeoutMs, readTimeoutMs;
  std::optional<std::string> method, mediaType;
  std::vector<std::pair<std::string, std::string>> params;      // form or query fields
  std::optional<std::string> jsonParams;                        // a JSON body
  std::vector<std::pair<std::string, std::string>> fileParams;  // field name, local file path
};

// What came back. `code` is absent when no response came (a connection that
// failed, timed out or closed without a status line); `body` is absent then too.
struct HttpResponse {
  HttpHeaders headers;
  std::optional<std::string> body;
  std::optional<int> code;
};

struct HttpOutcome {
  HttpResponse response;
  std::optional<std::string> error;  // set when the transfer failed
};

// The host's defaults for what a request leaves unset.
inline constexpr int kDefaultConnectTimeoutMs = 10000;
inline constexpr int kDefaultReadTimeoutMs = 10000;  // longest silence once connected
inline constexpr size_t kMaxResponseBytes = 16u << 20;

// The address as it goes on the wire: bytes that may not stand in a URL
// (non-ASCII, blanks, controls, quotes, angle brackets…) percent-encoded.
std::string encodeUrl(const std::string& url);

class HttpClient {
 public:
  // Called on the worker thread, once per request, with the id start() gave.
  using Completion = std::function<void(std::uint64_t id, HttpOutcome outcome)>;

  explicit HttpClient(Completion onDone);
  // Stops at once: transfers under way are dropped without a completion.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Queues the request for the worker; thread-safe. The id is never 0.
  std::uint64_t start(HttpRequestRecord request);

 private:
  struct Transfer;
  void run();
  void failAll();
  Completion onDone_;
  void* multi_ = nullptr;  // CURLM*
  std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, HttpRequestRecord>> incoming_;
  std::uint64_t nextId_ = 1;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

}  // namespace unitpack::host
