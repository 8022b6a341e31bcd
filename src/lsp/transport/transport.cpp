/*
 * Cuts a byte stream into messages and writes replies in the same framing. Input gathers in buf_,
 * with pos_ marking how much has been used; read() and readBody() both go through frame(), which
 * reads header lines and then waits until the whole body is buffered. A framing error sets lost_,
 * and the next call first runs resync(). The reading state has no lock and belongs to one thread,
 * while the senders share sendMutex_.
 */
#include "lsp/transport/transport.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <istream>
#include <ostream>

#include "host/text.h"

namespace unitpack::lsp {

// Waits in slices of 100 ms so that stopped_ is looked at between them; a plain blocking read
// would not notice stop(). Errors other than an interrupted or not-ready call count as the end of
// input.
size_t FdInput::read(char* buffer, size_t n) {
  while (!stopped_) {
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, 100);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return 0;
    if (r == 0) continue;
    ssize_t got = ::read(fd_, buffer, n);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return got <= 0 ? 0 : static_cast<size_t>(got);
  }
  return 0;
}

size_t StreamInput::read(char* buffer, size_t n) {
  if (!in_) return 0;
  in_.read(buffer, static_cast<std::streamsize>(n));
  return static_cast<size_t>(in_.gcount());
}

Transport::Transport(Input& in, std::ostream& out, size_t maxBody) : in_(in), out_(out), maxBody_(maxBody) {}

bool Transport::fill() {
  if (pos_ > 0 && pos_ == buf_.size()) {
    buf_.clear();
    pos_ = 0;
  } else if (pos_ > (1u << 20)) {
    // Dropping the used part waits until it passes 1 MiB, which keeps a long tail from being
    // shifted on each fill. Views into buf_ do not survive this.
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  char chunk[65536];
  size_t got = in_.read(chunk, sizeof chunk);
  if (got == 0) return false;
  buf_.append(chunk, got);
  return true;
}

bool Transport::readLine(std::string& line) {
  while (true) {
    size_t nl = buf_.find('\n', pos_);
    if (nl != std::string::npos) {
      size_t end = nl > pos_ && buf_[nl - 1] == '\r' ? nl - 1 : nl;
      line.assign(buf_, pos_, end - pos_);
      pos_ = nl + 1;
      return true;
    }
    if (buf_.size() - pos_ > kMaxHeaderLine) {
      // No line end in sight: not a header. Hand back what there is as a bad line.
      line.assign(buf_, pos_, kMaxHeaderLine);
      pos_ += kMaxHeaderLine;
      return true;
    }
    if (!fill()) return false;
  }
}

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// NeedMore means that the text fits so far but ends early: "Conte" could still become a header,
// "Contx" could not.
enum class HeaderMatch { Yes, No, NeedMore };

// Whether `text` starts with a whole "Content-Length: DIGITS" line. Such a line
// cannot occur inside a JSON body (a JSON string holds no raw line end, and the
// name is no JSON outside one), so finding it gets the reader back in step.
HeaderMatch contentLengthLineAt(std::string_view text) {
  static constexpr std::string_view kName = "Content-Length";
  if (text.size() < kName.size()) {
    return host::equalLetterCaseAside(text, kName.substr(0, text.size())) ? HeaderMatch::NeedMore : HeaderMatch::No;
  }
  if (!host::equalLetterCaseAside(text.substr(0, kName.size()), kName)) return HeaderMatch::No;
  size_t i = kName.size();
  auto blanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  blanks();
  if (i == text.size()) return HeaderMatch::NeedMore;
  if (text[i++] != ':') return HeaderMatch::No;
  blanks();
  // Twenty digits are enough for the largest 64-bit size, 18446744073709551615; a 21st is met
  // where a line end is due and gives No.
  size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - digits < 20) ++i;
  if (i == text.size()) return HeaderMatch::NeedMore;
  if (i == digits) return HeaderMatch::No;
  blanks();
  if (i < text.size() && text[i] == '\r') ++i;
  if (i == text.size()) return HeaderMatch::NeedMore;
  return text[i] == '\n' ? HeaderMatch::Yes : HeaderMatch::No;
}

}  // namespace

bool Transport::resync() {
  while (true) {
    for (; pos_ < buf_.size(); ++pos_) {
      char c = buf_[pos_];
      // Any position is tried, not just line starts, because a dropped body may run straight into
      // the next header, as in }Content-Length: 12.
      if (c != 'C' && c != 'c') continue;
      HeaderMatch m = contentLengthLineAt(std::string_view(buf_).substr(pos_));
      if (m == HeaderMatch::Yes) return true;
      if (m == HeaderMatch::NeedMore) break;
    }
    // pos_ stands at the end or at a header that may be cut off: read more.
    if (!fill()) return false;
  }
}

Transport::Message Transport::read() {
  std::string_view body;
  Message m = frame(body);
  if (m.kind != Message::Kind::Ok) return m;
  // The last argument turns exceptions off, so a bad body comes back as a discarded value. frame()
  // has already stepped past it, so lost_ stays unset and the next message reads normally.
  m.value = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
  if (m.value.is_discarded()) return {Message::Kind::BadJson, nullptr, "the message is not valid JSON"};
  m.bytes = body.size();
  return m;
}

Transport::Message Transport::readBody(std::string& text) {
  std::string_view body;
  Message m = frame(body);
  if (m.kind == Message::Kind::Ok) text.assign(body);
  return m;
}

Transport::Message Transport::frame(std::string_view& body) {
  using Kind = Message::Kind;
  if (lost_) {
    lost_ = false;
    if (!resync()) return {};
  }
  std::optional<size_t> length;
  std::string problem;
  std::string line;
  bool any = false;
  while (true) {
    if (!readLine(line)) return {};
    if (line.empty()) {
      if (!any) continue;  // stray blank lines between messages
      break;
    }
    any = true;
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
      // The rest of the block is still read, up to its empty line; one bad line spoils the block
      // even if a valid length follows.
      problem = "a header line without a colon";
      continue;
    }
    std::string_view name = trim(std::string_view(line).substr(0, colon));
    std::string_view value = trim(std::string_view(line).substr(colon + 1));
    if (host::equalLetterCaseAside(name, "Content-Length")) {
      size_t n = 0;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // from_chars stops at the first odd character, so 12abc leaves p short of the end; a minus
      // sign or a value too large sets ec.
      if (ec != std::errc() || p != value.data() + value.size() || value.empty()) {
        problem = "Content-Length is not a number";
      } else {
        length = n;
      }
    }
  }
  if (!problem.empty() || !length) {
    lost_ = true;
    return {Kind::BadFraming, nullptr, problem.empty() ? "no Content-Length header" : problem};
  }
  if (*length > maxBody_) {
    // Not skipped by its length: a peer that never sends the body would wedge
    // the reader. The body, if it comes, is dropped while looking for the next header.
    lost_ = true;
    return {Kind::BadFraming, nullptr,
            "message of " + std::to_string(*length) + " bytes is over the limit of " + std::to_string(maxBody_)};
  }
  while (buf_.size() - pos_ < *length) {
    if (!fill()) return {};
  }
  // Taken only after the last fill(), which may move buf_; advancing pos_ erases nothing, so the
  // view holds until the next read.
  body = std::string_view(buf_.data() + pos_, *length);
  pos_ += *length;
  return {Kind::Ok, nullptr, {}};
}

void Transport::send(const nlohmann::json& message) {
  // The replace handler turns invalid UTF-8 into U+FFFD where the default would throw. The text is
  // built before the lock, so threads wait only for the writing.
  std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::lock_guard<std::mutex> lock(sendMutex_);
  out_ << "Content-Length: " << body.size() << "\r\n\r\n" << body;
  out_.flush();
}

void Transport::writeFramed(std::string_view head, std::string_view body, std::string_view tail) {
  std::lock_guard<std::mutex> lock(sendMutex_);
  // For id 7 and result [] the parts are 33, 2 and 1 bytes, giving Content-Length: 36. The lock
  // spans header and parts, so messages from two threads cannot mix.
  out_ << "Content-Length: " << head.size() + body.size() + tail.size() << "\r\n\r\n" << head << body << tail;
  out_.flush();
}

// resultJson is inserted as it stands, so it must be one complete JSON value or the whole message
// is broken.
void Transport::sendResult(const nlohmann::json& id, const std::string& resultJson) {
  writeFramed("{\"jsonrpc\":\"2.0\",\"id\":" + id.dump() + ",\"result\":", resultJson, "}");
}

void Transport::sendNotification(const std::string& method, const std::string& paramsJson) {
  writeFramed("{\"jsonrpc\":\"2.0\",\"method\":" + nlohmann::json(method).dump() + ",\"params\":", paramsJson, "}");
}

}  // namespace unitpack::lsp
