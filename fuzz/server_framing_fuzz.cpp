// The language server's framing and JSON handling: any bytes are read as
// messages, framing errors and bad JSON are reported, the reader always comes
// to the end of the input; and the server, initialized, serves them without
// crashing and answers in well-framed JSON.
#include <sstream>

#include "fuzz_support.h"
#include "lsp/server/language_server.h"
#include "lsp/transport/transport.h"

namespace {

std::string frame(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace unitpack;
  std::string bytes(fuzz::asText(data, size));
  {
    std::istringstream in(bytes);
    lsp::StreamInput input(in);
    std::ostringstream out;
    lsp::Transport t(input, out, 1 << 16);
    for (size_t n = 0;; ++n) {
      if (n > bytes.size() + 1) fuzz::fail("more messages than bytes: the reader does not advance");
      if (t.read().kind == lsp::Transport::Message::Kind::End) break;
    }
  }
  std::string input = frame(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{}}})") + bytes;
  std::istringstream in(input);
  lsp::StreamInput source(in);
  std::ostringstream out;
  lsp::Transport transport(source, out);
  lsp::ServerOptions o;
  o.packageFile = UNITPACK_FUZZ_ARCHIVE;
  o.prefsFile = "/dev/null";
  std::ostringstream log;
  o.log = &log;
  lsp::Server server(o, transport);
  server.run();
  // What the server wrote reads back as messages.
  std::istringstream answers(out.str());
  lsp::StreamInput answerInput(answers);
  std::ostringstream ignored;
  lsp::Transport reader(answerInput, ignored);
  for (;;) {
    auto m = reader.read();
    if (m.kind == lsp::Transport::Message::Kind::End) break;
    if (m.kind != lsp::Transport::Message::Kind::Ok) fuzz::fail("the server wrote a message that does not read back");
  }
  return 0;
}
