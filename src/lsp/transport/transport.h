// How the server's messages come and go. A Channel carries whole JSON-RPC
// messages; Transport is the channel over a byte stream with the protocol's
// framing (standard input and output), and `unitpack serve` gives the same
// server a channel over a WebSocket, one message per text frame.
//
// JSON-RPC 2.0 over a byte stream with the protocol's framing: each message is
// a header block ("Content-Length: N", optionally "Content-Type: ...", each
// line ended by CRLF, then an empty line) followed by N bytes of UTF-8 JSON.
//
// Reading never trusts the peer: a header block without a usable length, an
// over-long header line or a length over the limit is reported as a framing
// error, and the reader drops input up to the next whole "Content-Length: N"
// line to get back in step (it never waits for a body it will not read); a
// body that is not JSON is reported as such. Sending is safe from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace unitpack::lsp {

// A source of bytes: read() gives up to n bytes, 0 at the end of input.
class Input {
 public:
  virtual ~Input() = default;
  virtual size_t read(char* buffer, size_t n) = 0;
  // Makes a blocked read() give up and report the end of input.
  virtual void stop() {}
};

// A file descriptor (standard input). stop() makes a blocked read() end as
// the end of input, so the reading thread can be joined.
class FdInput : public Input {
 public:
  explicit FdInput(int fd) : fd_(fd) {}
  size_t read(char* buffer, size_t n) override;
  void stop() override { stopped_ = true; }

 private:
  int fd_;
  std::atomic<bool> stopped_{false};
};

class StreamInput : public Input {
 public:
  explicit StreamInput(std::istream& in) : in_(in) {}
  size_t read(char* buffer, size_t n) override;

 private:
  std::istream& in_;
};

// A two-way path for whole messages, the server's only view of its editor.
class Channel {
 public:
  struct Message {
    enum class Kind { Ok, End, BadFraming, BadJson } kind = Kind::End;
    nlohmann::json value;  // Ok: the parsed message
    std::string problem;   // BadFraming, BadJson: what was wrong
    size_t bytes = 0;      // Ok: the size of the message as it came (its JSON text)
  };

  virtual ~Channel() = default;
  // The next message, End once the peer has gone; only one thread reads.
  virtual Message read() = 0;
  // Sends one message; safe from any thread.
  virtual void send(const nlohmann::json& message) = 0;
  // Sends the answer to request `id` whose result is already JSON text (a
  // large outline), so that no JSON tree is built for it.
  virtual void sendResult(const nlohmann::json& id, const std::string& resultJson) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"result", nlohmann::json::parse(resultJson)}});
  }
  // Sends the notification `method` whose parameters are already JSON text
  // (the diagnostics of a large file), so that no JSON tree is built for it.
  virtual void sendNotification(const std::string& method, const std::string& paramsJson) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", nlohmann::json::parse(paramsJson)}});
  }
  // Makes a blocked read() give up and report the end.
  virtual void stopReading() = 0;
};

class Transport : public Channel {
 public:
  static constexpr size_t kDefaultMaxBody = 64u << 20;  // 64 MiB
  static constexpr size_t kMaxHeaderLine = 8192;

  Transport(Input& in, std::ostream& out, size_t maxBody = kDefaultMaxBody);

  Message read() override;
  // Writes one framed message and flushes.
  void send(const nlohmann::json& message) override;
  void sendResult(const nlohmann::json& id, const std::string& resultJson) override;
  void sendNotification(const std::string& method, const std::string& paramsJson) override;
  void stopReading() override { in_.stop(); }
  // The next message's body as it came, unparsed (Kind::Ok with `body` set), for
  // a reader that looks at a large message's beginning only.
  Message readBody(std::string& body);

 private:
  bool fill();                       // reads more input; false at the end
  bool readLine(std::string& line);  // one header line without its CRLF/LF; false at the end
  bool resync();                     // drops input up to the next "Content-Length: N" line
  // The next message's body, valid until the next read.
  Message frame(std::string_view& body);
  void writeFramed(std::string_view head, std::string_view body, std::string_view tail);
  Input& in_;
  std::ostream& out_;
  size_t maxBody_;
  std::string buf_;
  size_t pos_ = 0;
  bool lost_ = false;  // framing was lost: look for the next header first
  std::mutex sendMutex_;
};

}  // namespace unitpack::lsp
