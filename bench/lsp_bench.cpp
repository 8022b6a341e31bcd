// The language server over pipes, as an editor drives it, on unit files of
// 1,000, 10,000 and 100,000 lines made from the shared corpus by
// scripts/bench_inputs.py (the folder is given by UNITPACK_BENCH_INPUTS):
// keystroke to diagnostics (with the repeated headers and keys the corpus
// holds, and without), completion, semantic tokens and the outline; beside
// them the floor's single pass (bench/floor.h) over the same text. And go to
// definition and references with the whole shared corpus opened as one
// workspace folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

#include "floor.h"
#include "lsp/features/features.h"
#include "lsp/protocol/convert.h"
#include "lsp/server/language_server.h"
#include "lsp/state/workspace.h"
#include "lsp/transport/fd_stream.h"
#include "lsp/transport/transport.h"
#include "package/open.h"

namespace {

using json = nlohmann::json;
using namespace unitpack;

std::string inputFile(int lines, bool unique) {
  const char* dir = std::getenv("UNITPACK_BENCH_INPUTS");
  if (!dir) return {};
  std::string name = "lines-" + std::to_string(lines) + (unique ? "-unique" : "") + ".ini";
  std::ifstream in(std::filesystem::path(dir) / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Marks a benchmark skipped for want of its input.
void skipWithoutInputs(benchmark::State& state) {
  state.SkipWithError("no bench inputs (run make bench, which makes them)");
}

std::string uriOf(int lines, bool unique) {
  return "file:///bench-" + std::to_string(lines) + (unique ? "-unique" : "") + ".ini";
}

class Client {
 public:
  // `folder` (when given) is the editor's workspace folder.
  explicit Client(const std::filesystem::path& folder = {}) {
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
    json caps = {{"textDocument",
                  {{"completion", {{"completionItem", {{"snippetSupport", true}}}}},
                   {"documentSymbol", {{"hierarchicalDocumentSymbolSupport", true}}}}}};
    // A fixed delay of 0: the figures are the work, not the wait before it.
    json init = {{"capabilities", caps}, {"initializationOptions", {{"diagnosticsDelay", 0}}}};
    if (!folder.empty()) init["workspaceFolders"] = {{{"uri", lsp::uriOfPath(folder)}, {"name", "corpus"}}};
    send(request("initialize", init));
    await(id_);
    send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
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

  // Opens the document once; false when the input is missing.
  bool open(const std::string& uri, const std::string& text) {
    if (text.empty()) return false;
    if (!opened_.insert(uri).second) return true;
    int v = nextVersion();
    send({{"jsonrpc", "2.0"},
          {"method", "textDocument/didOpen"},
          {"params", {{"textDocument", {{"uri", uri}, {"languageId", "ini"}, {"version", v}, {"text", text}}}}}});
    awaitDiagnostics(uri, v);
    return true;
  }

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
  // The diagnostics of that version arrived: an editor parses the list, which
  // is the client's work, so only the message's beginning (method, uri and
  // version, which the server writes before the list) is read here.
  json awaitDiagnostics(const std::string& uri, int version) {
    static constexpr std::string_view kList = ",\"diagnostics\":";
    std::string body;
    while (true) {
      auto m = client_->readBody(body);
      if (m.kind == lsp::Transport::Message::Kind::End) throw std::runtime_error("the server stopped");
      size_t list = body.find(kList);
      if (list == std::string::npos || body.find("\"textDocument/publishDiagnostics\"") > list) continue;
      json head = json::parse(body.substr(0, list) + "}}", nullptr, false);
      if (head.is_discarded()) continue;
      if (head["params"]["uri"] == uri && head["params"]["version"] == version) return head;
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
  std::set<std::string> opened_;
  int id_ = 0, version_ = 1;
};

Client& client() {
  static Client c;
  return c;
}

json range(int line, int from, int to) {
  return {{"start", {{"line", line}, {"character", from}}}, {"end", {{"line", line}, {"character", to}}}};
}

// Opens the document of the benchmark's size; false (and the benchmark skipped) without inputs.
bool openFor(benchmark::State& state, int lines, bool unique, std::string* uri) {
  *uri = uriOf(lines, unique);
  if (client().open(*uri, inputFile(lines, unique))) return true;
  skipWithoutInputs(state);
  return false;
}

// One keystroke in the middle of the file (a "#" typed at the start of a line
// and erased again), then the diagnostics of that version.
void BM_LspKeystrokeToDiagnostics(benchmark::State& state) {
  int lines = static_cast<int>(state.range(0));
  bool unique = state.range(1) != 0;
  std::string uri;
  if (!openFor(state, lines, unique, &uri)) return;
  Client& c = client();
  bool flip = false;
  for (auto _ : state) {
    int v = c.nextVersion();
    json change = flip ? json{{"range", range(lines / 2, 0, 1)}, {"text", ""}}
                       : json{{"range", range(lines / 2, 0, 0)}, {"text", "#"}};
    flip = !flip;
    c.send({{"jsonrpc", "2.0"},
            {"method", "textDocument/didChange"},
            {"params", {{"textDocument", {{"uri", uri}, {"version", v}}}, {"contentChanges", json::array({change})}}}});
    benchmark::DoNotOptimize(c.awaitDiagnostics(uri, v));
  }
  state.SetLabel(unique ? "no repeats" : "corpus repeats");
}
BENCHMARK(BM_LspKeystrokeToDiagnostics)->ArgsProduct({{1000, 10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);

// A round trip of one request on the document of the benchmark's size (the
// client's parse of the answer included).
void roundTrip(benchmark::State& state, const std::string& method, json extra) {
  std::string uri;
  if (!openFor(state, static_cast<int>(state.range(0)), true, &uri)) return;
  Client& c = client();
  json params = std::move(extra);
  params["textDocument"] = {{"uri", uri}};
  size_t bytes = 0;
  for (auto _ : state) {
    c.send(c.request(method, params));
    bytes = c.await(c.lastId())["result"].dump().size();
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}

// An explicit completion request at the end of the last key line of the
// file's first half: the values of that key.
void BM_LspCompletion(benchmark::State& state) {
  int lines = static_cast<int>(state.range(0));
  engine::Document doc(inputFile(lines, true));
  int line = lines / 2;
  while (line > 0 && doc.line(line).kind != engine::Document::LineKind::Key) --line;
  auto k = engine::splitKeyLine(doc.line(line).text);
  int column = k ? static_cast<int>(k->colon + 1) : 0;
  roundTrip(state, "textDocument/completion",
            {{"position", {{"line", line}, {"character", column}}}, {"context", {{"triggerKind", 1}}}});
}
BENCHMARK(BM_LspCompletion)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The server's own work for the answers that are large: the feature from the
// open document to the JSON text it sends (a client's parse of 17 MB of JSON
// would otherwise be most of the figure).
struct InProcess {
  host::RecordingSink ui;
  lsp::Package package{UNITPACK_BENCH_ARCHIVE,
                       (std::filesystem::temp_directory_path() / "unitpack-lsp-bench-prefs.json").string(),
                       60,
                       {},
                       ui};
  lsp::ClientCapabilities caps;
  lsp::Settings settings;
  std::map<int, lsp::OpenDocument> docs;
  InProcess() { caps.hierarchicalSymbols = true; }
  lsp::OpenDocument* doc(int lines) {
    auto [it, fresh] = docs.try_emplace(lines);
    if (fresh) {
      std::string text = inputFile(lines, true);
      if (text.empty()) return nullptr;
      it->second.uri = uriOf(lines, true);
      it->second.setText(text);
    }
    return &it->second;
  }
};

InProcess& inProcess() {
  static InProcess p;
  return p;
}

// The feature's answer, as `answer(ctx, doc)` gives its size in bytes, on the
// open document of the benchmark's size.
template <typename Answer>
void inProcessAnswer(benchmark::State& state, Answer answer) {
  InProcess& p = inProcess();
  lsp::OpenDocument* d = p.doc(static_cast<int>(state.range(0)));
  if (!d) {
    skipWithoutInputs(state);
    return;
  }
  lsp::features::Context ctx{p.package, p.caps, p.settings, {}};
  size_t bytes = 0;
  for (auto _ : state) bytes = answer(ctx, *d);
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}

void BM_LspSemanticTokens(benchmark::State& state) {
  inProcessAnswer(state, [](const lsp::features::Context& ctx, lsp::OpenDocument& d) {
    return lsp::json(lsp::features::semanticTokensFull(ctx, d)).dump().size();
  });
}
BENCHMARK(BM_LspSemanticTokens)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LspOutline(benchmark::State& state) {
  inProcessAnswer(state, [](const lsp::features::Context& ctx, lsp::OpenDocument& d) {
    return lsp::documentSymbolsJson(lsp::features::documentSymbols(ctx, d)).size();
  });
}
BENCHMARK(BM_LspOutline)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor's single pass over the same text: split, classify, look every
// header and key up, RE2 set included.
void BM_FloorPass(benchmark::State& state) {
  int lines = static_cast<int>(state.range(0));
  bool unique = state.range(1) != 0;
  std::string text = inputFile(lines, unique);
  if (text.empty()) {
    skipWithoutInputs(state);
    return;
  }
  static const floorloop::Table* table = [] {
    package::OpenOptions o;
    o.archive = std::filesystem::path(UNITPACK_BENCH_ARCHIVE);
    static auto host = package::open(std::move(o)).host;
    std::vector<floorloop::KeyEntry> keys;
    for (const auto& k : host->registry().keyTranslations()) keys.push_back({k.english, k.chinese, k.regex});
    std::vector<floorloop::ValueEntry> values;
    for (const auto& v : host->registry().valueTranslations()) {
      floorloop::ValueEntry e{v.keys, v.keyRegex, v.valueRegex, {}};
      for (const auto& p : v.pairs) {
        size_t colon = p.find(':');
        if (colon != std::string::npos) e.pairs.emplace_back(p.substr(0, colon), p.substr(colon + 1));
      }
      values.push_back(std::move(e));
    }
    return new floorloop::Table(keys, values);
  }();
  for (auto _ : state) {
    size_t out = 0;
    table->translate(text, [&](std::string_view piece) { out += piece.size(); });
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FloorPass)->ArgsProduct({{1000, 10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);

// --- navigation over the whole shared corpus, one workspace folder

// The corpus's units folder: UNITPACK_CORPUS, else the checkout's neighbour, else the machine's shared folder.
std::filesystem::path corpusUnits() {
  const char* named = std::getenv("UNITPACK_CORPUS");
  std::filesystem::path corpus = named ? std::filesystem::path(named) : std::filesystem::path(UNITPACK_BENCH_CORPUS);
  if (!std::filesystem::is_directory(corpus)) corpus = "/work/shared/corpus";
  return (corpus / "units").lexically_normal();
}

// A unit of the corpus that copies a file and whose turret names a projectile
// section of its own: the first such file by path, so that every run asks the same.
struct CorpusUse {
  std::filesystem::path file;
  std::string text;
  int useLine = -1, useColumn = 0, headerLine = -1;
};

CorpusUse corpusUse() {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(corpusUnits(), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file() && it->path().extension() == ".ini") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    CorpusUse use{f, std::string((std::istreambuf_iterator<char>(in)), {})};
    std::vector<std::string> lines;
    std::istringstream split(use.text);
    for (std::string l; std::getline(split, l);)
      lines.push_back(l.empty() || l.back() != '\r' ? l : l.substr(0, l.size() - 1));
    for (size_t i = 0; i < lines.size() && use.useLine < 0; ++i) {
      if (lines[i].rfind("projectile:", 0) != 0) continue;
      std::string name = lines[i].substr(11);
      name.erase(0, name.find_first_not_of(' '));
      if (name.empty() || name.find_first_of(" ,") != std::string::npos) continue;
      for (size_t h = 0; h < lines.size(); ++h) {
        if (lines[h] != "[projectile_" + name + "]") continue;
        use.useLine = static_cast<int>(i);
        use.useColumn = static_cast<int>(lines[i].size()) - 1;
        use.headerLine = static_cast<int>(h);
      }
    }
    if (use.useLine >= 0 && use.text.find("copyFrom") != std::string::npos) return use;
  }
  throw std::runtime_error("no unit of the corpus names a projectile of its own file");
}

struct CorpusClient {
  CorpusUse use = corpusUse();
  std::string uri = lsp::uriOfPath(use.file);
  Client client{corpusUnits()};
  double openMs = 0;  // opening the file to its first diagnostics: the corpus is read and parsed on the way

  CorpusClient() {
    auto start = std::chrono::steady_clock::now();
    client.open(uri, use.text);
    openMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  json at(int line, int character) const {
    return {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}};
  }
};

CorpusClient& corpus() {
  static CorpusClient c;
  return c;
}

void BM_LspCorpusDefinition(benchmark::State& state) {
  CorpusClient& c = corpus();
  size_t found = 0;
  for (auto _ : state) {
    c.client.send(c.client.request("textDocument/definition", c.at(c.use.useLine, c.use.useColumn)));
    found = c.client.await(c.client.lastId())["result"].size();
  }
  if (found == 0) state.SkipWithError("the definition was not found");
  state.counters["open_ms"] = c.openMs;
}
BENCHMARK(BM_LspCorpusDefinition)->Unit(benchmark::kMicrosecond);

void BM_LspCorpusReferences(benchmark::State& state) {
  CorpusClient& c = corpus();
  size_t found = 0;
  json params = c.at(c.use.headerLine, 2);
  params["context"] = {{"includeDeclaration", true}};
  for (auto _ : state) {
    c.client.send(c.client.request("textDocument/references", params));
    found = c.client.await(c.client.lastId())["result"].size();
  }
  if (found < 2) state.SkipWithError("the references were not found");
  state.counters["locations"] = static_cast<double>(found);
}
BENCHMARK(BM_LspCorpusReferences)->Unit(benchmark::kMicrosecond);

}  // namespace
