// The language server over pipes, as an editor drives it: the time from a
// didChange to the diagnostics it publishes, and completion round trips, on a
// unit file of 10,000 lines.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>

#include "lsp/server/server.h"
#include "lsp/transport/fd_stream.h"
#include "lsp/transport/transport.h"

namespace {

using json = nlohmann::json;
using namespace unitpack;


// A unit file of about 10,000 lines: [core] once, then sections of several
// kinds with their keys.
std::string tenThousandLines() {
  std::string out = "[core]\nname: bench\nprice: 100\nmaxHp: 100\nmass: 100\nradius: 10\n\n"
                    "[graphics]\nimage: a.png\n\n[attack]\ncanAttack: true\n\n[movement]\nmovementType: LAND\n\n";
  int lines = 16;
  for (int i = 0; lines < 10000; ++i) {
    out += "[turret_t" + std::to_string(i) + "]\nx: 0\ny: " + std::to_string(i) +
           "\ncanShoot: true\nprojectile: p1\nbarrelX: 0\nbarrelY: 5\nturnSpeed: 2.5\n\n";
    out += "[action_a" + std::to_string(i) + "]\ntext: 按钮 " + std::to_string(i) +
           "\nprice: 50\nisVisible: if self.hp(lessThan=10)\nbuildSpeed: 2s\n\n";
    lines += 15;
  }
  return out;
}

class Client {
 public:
  Client() {
    int a[2], b[2];
    if (::pipe(a) != 0 || ::pipe(b) != 0) throw std::runtime_error("pipe");
    toServer_ = a[1];
    fromServer_ = b[0];
    serverIn_ = std::make_unique<lsp::FdInput>(a[0]);
    serverBuf_ = std::make_unique<lsp::FdStreamBuf>(b[1]);
    serverOutStream_ = std::make_unique<std::ostream>(serverBuf_.get());
    serverTransport_ = std::make_unique<lsp::Transport>(*serverIn_, *serverOutStream_);
    lsp::ServerOptions o;
    o.packageFile = UNITPACK_BENCH_ARCHIVE;
    o.prefsFile = (std::filesystem::temp_directory_path() / "unitpack-lsp-bench-prefs.json").string();
    server_ = std::make_unique<lsp::Server>(o, *serverTransport_);
    serverFds_[0] = a[0];
    serverFds_[1] = b[1];
    thread_ = std::thread([this] { server_->run(); });
    clientIn_ = std::make_unique<lsp::FdInput>(fromServer_);
    clientBuf_ = std::make_unique<lsp::FdStreamBuf>(toServer_);
    clientOutStream_ = std::make_unique<std::ostream>(clientBuf_.get());
    client_ = std::make_unique<lsp::Transport>(*clientIn_, *clientOutStream_, size_t{1} << 30);
    send(request("initialize", {{"capabilities", {{"textDocument", {{"completion", {{"completionItem", {{"snippetSupport", true}}}}}}}}},
                                {"initializationOptions", {{"diagnosticsDelay", 0}}}}));
    await(id_);
    send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
    send({{"jsonrpc", "2.0"},
          {"method", "textDocument/didOpen"},
          {"params", {{"textDocument", {{"uri", kUri}, {"languageId", "ini"}, {"version", version_}, {"text", tenThousandLines()}}}}}});
    awaitDiagnostics(version_);
  }
  ~Client() {
    send(request("shutdown", nullptr));
    await(id_);
    send({{"jsonrpc", "2.0"}, {"method", "exit"}});
    thread_.join();
    ::close(toServer_);
    ::close(fromServer_);
    ::close(serverFds_[0]);
    ::close(serverFds_[1]);
  }

  static constexpr const char* kUri = "file:///bench.ini";

  json request(const std::string& method, json params) {
    return {{"jsonrpc", "2.0"}, {"id", ++id_}, {"method", method}, {"params", std::move(params)}};
  }
  void send(const json& m) { client_->send(m); }
  json await(int id) {
    while (true) {
      auto m = client_->read();
      if (m.kind == lsp::Transport::Message::Kind::End) throw std::runtime_error("the server stopped");
      if (m.kind == lsp::Transport::Message::Kind::Ok && m.value.contains("id") && m.value["id"] == id &&
          !m.value.contains("method")) {
        return m.value;
      }
    }
  }
  json awaitDiagnostics(int version) {
    while (true) {
      auto m = client_->read();
      if (m.kind == lsp::Transport::Message::Kind::End) throw std::runtime_error("the server stopped");
      if (m.value.value("method", "") == "textDocument/publishDiagnostics" && m.value["params"]["version"] == version) {
        return m.value;
      }
    }
  }
  int nextVersion() { return ++version_; }
  int lastId() const { return id_; }

 private:
  int toServer_ = -1, fromServer_ = -1;
  int serverFds_[2] = {-1, -1};
  std::unique_ptr<lsp::FdInput> serverIn_, clientIn_;
  std::unique_ptr<lsp::FdStreamBuf> serverBuf_, clientBuf_;
  std::unique_ptr<std::ostream> serverOutStream_, clientOutStream_;
  std::unique_ptr<lsp::Transport> serverTransport_, client_;
  std::unique_ptr<lsp::Server> server_;
  std::thread thread_;
  int id_ = 0, version_ = 1;
};

Client& client() {
  static Client c;
  return c;
}

json range(int line, int from, int to) {
  return {{"start", {{"line", line}, {"character", from}}}, {"end", {{"line", line}, {"character", to}}}};
}

// One keystroke in the middle of the file, then the diagnostics of that version.
void BM_LspDidChangeToDiagnostics(benchmark::State& state) {
  Client& c = client();
  bool flip = false;
  for (auto _ : state) {
    int v = c.nextVersion();
    // Line 5000 is inside some section; typing and erasing one character keeps the file as it was.
    json change = flip ? json{{"range", range(5000, 0, 1)}, {"text", ""}} : json{{"range", range(5000, 0, 0)}, {"text", "#"}};
    flip = !flip;
    c.send({{"jsonrpc", "2.0"},
            {"method", "textDocument/didChange"},
            {"params", {{"textDocument", {{"uri", Client::kUri}, {"version", v}}}, {"contentChanges", json::array({change})}}}});
    benchmark::DoNotOptimize(c.awaitDiagnostics(v));
  }
}
BENCHMARK(BM_LspDidChangeToDiagnostics)->Unit(benchmark::kMillisecond);

// An explicit request on an empty line (every key of the node) and the popup after "canShoot:".
void BM_LspCompletionRoundTrip(benchmark::State& state) {
  Client& c = client();
  bool explicitRequest = state.range(0) == 0;
  // Line 24 is the blank line that ends the first turret section; line 19 is "canShoot: true".
  json params = {{"textDocument", {{"uri", Client::kUri}}},
                 {"position", {{"line", explicitRequest ? 24 : 19}, {"character", explicitRequest ? 0 : 9}}},
                 {"context", explicitRequest ? json{{"triggerKind", 1}} : json{{"triggerKind", 2}, {"triggerCharacter", ":"}}}};
  size_t items = 0;
  for (auto _ : state) {
    c.send(c.request("textDocument/completion", params));
    json r = c.await(c.lastId());
    items = r["result"]["items"].size();
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_LspCompletionRoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
