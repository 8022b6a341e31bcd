// The language server's WebSocket of `unitpack serve` on any bytes a page may
// send after the handshake: frames are read with the server's limits (masked,
// fragmented, control frames between, a close), and every message becomes
// what the language server reads: JSON, or a framing or JSON error, an
// initialize always pinned to the mod folder.
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "fuzz_support.h"
#include "serve/lsp_socket.h"

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using unitpack::lsp::Channel;

const std::string kRootUri = "file:///mods/tank%20mod";
const std::string kRootName = "tank mod";
const std::string kHandshake =
    "GET /lsp HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace unitpack;
  boost::asio::io_context io;
  beast::test::stream page(io), server(io);
  page.connect(server);
  // What the page sent waits in the server's input, then the page's end closes;
  // the server's answers (the handshake's, pongs, a close) go to the page's input, unread.
  server.append(kHandshake);
  server.append(fuzz::asText(data, size));
  page.close();
  websocket::stream<beast::test::stream&> ws(server);
  ws.read_message_max(serve::kMaxSocketMessage);
  beast::error_code ec;
  ws.accept(ec);
  if (ec) fuzz::fail("the handshake was refused: " + ec.message());
  for (size_t n = 0;; ++n) {
    if (n > size + 1) fuzz::fail("more messages than bytes: the reader does not advance");
    beast::flat_buffer buffer;
    ws.read(buffer, ec);
    if (ec) break;
    std::string_view payload(static_cast<const char*>(buffer.data().data()), buffer.size());
    Channel::Message m = serve::messageOfFrame(payload, ws.got_text(), kRootUri, kRootName);
    if (m.kind == Channel::Message::Kind::Ok) {
      if (m.value.is_discarded()) fuzz::fail("an Ok message holds no JSON");
      const auto& v = m.value;
      if (v.is_object() && v.value("method", nlohmann::json()) == "initialize" && v.contains("params") &&
          v["params"].is_object() && v["params"].value("rootUri", nlohmann::json()) != kRootUri) {
        fuzz::fail("an initialize names another folder than the mod's");
      }
    } else if (m.kind != Channel::Message::Kind::BadFraming && m.kind != Channel::Message::Kind::BadJson) {
      fuzz::fail("a frame became neither a message nor an error");
    }
  }
  return 0;
}
