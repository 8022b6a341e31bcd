// The language server's memory over a long editing session: `unitpack lsp`
// as a child process fed 100,000 changes of a text that keeps its size, as
// fast as the pipe takes them, with diagnostics after every change (so the
// server serves slower than it reads). It once queued every message it had
// read and not yet served: 12 MB grew to hundreds. Asserted by the limit the
// child lives under and by its peak resident set, never by timing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/bounded_run.h"
#include "support/scratch_dir.h"

namespace unitpack::lsp {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::Bounds;
using testing::runBounded;

// Four times what the server holds while it serves a small mod; the queue of
// the 100,000 changes below took 280 MB.
constexpr size_t kDataBound = size_t{64} << 20;

std::string framed(const json& m) {
  std::string body = m.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A unit of about 2 KB whose price line changes and keeps its length.
std::string unitText(int price) {
  std::string t = "[core]\nname: memoryTank\nprice: " + std::to_string(1000 + price % 9000) + "\nmaxHp: 400\n";
  for (int i = 0; i < 24; ++i)
    t += "\n[turret_" + std::to_string(10 + i) + "]\nx: 0\ny: " + std::to_string(10 + i) + "\n";
  return t;
}

enum class Edit { WholeText, Range };

// The session: initialize (diagnostics at once after a change), open, `changes`
// edits, then documentSymbol and shutdown.
std::string session(const std::string& uri, const std::string& root, int changes, Edit edit) {
  std::string in = framed(
      {{"jsonrpc", "2.0"},
       {"id", 1},
       {"method", "initialize"},
       {"params",
        {{"capabilities", {{"textDocument", {{"documentSymbol", {{"hierarchicalDocumentSymbolSupport", true}}}}}}},
         {"rootUri", root},
         {"initializationOptions", {{"diagnosticsDelay", 0}}}}}});
  in += framed({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
  in += framed(
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/didOpen"},
       {"params", {{"textDocument", {{"uri", uri}, {"languageId", "ini"}, {"version", 0}, {"text", unitText(0)}}}}}});
  for (int i = 1; i <= changes; ++i) {
    json change =
        edit == Edit::WholeText
            ? json{{"text", unitText(i)}}
            : json{{"range", {{"start", {{"line", 2}, {"character", 7}}}, {"end", {{"line", 2}, {"character", 11}}}}},
                   {"text", std::to_string(1000 + i % 9000)}};
    in += framed({{"jsonrpc", "2.0"},
                  {"method", "textDocument/didChange"},
                  {"params", {{"textDocument", {{"uri", uri}, {"version", i}}}, {"contentChanges", {change}}}}});
  }
  in += framed({{"jsonrpc", "2.0"},
                {"id", 2},
                {"method", "textDocument/documentSymbol"},
                {"params", {{"textDocument", {{"uri", uri}}}}}});
  in += framed({{"jsonrpc", "2.0"}, {"id", 3}, {"method", "shutdown"}});
  in += framed({{"jsonrpc", "2.0"}, {"method", "exit"}});
  return in;
}

TEST(LspMemory, ResidentMemoryStaysFlatOverAHundredThousandChanges) {
  if (!testing::addressSpaceIsBounded())
    GTEST_SKIP() << "the address sanitizer keeps freed memory and its shadow counts";
  testing::ScratchDir dir{"unitpack-lsp-memory"};
  dir.write("mod-info.txt", "[mod]\ntitle: memory\n");
  fs::create_directories(dir / "units");
  dir.write("units/tank.ini", unitText(0));
  std::string root = "file://" + fs::canonical(dir.path()).string();
  std::string uri = root + "/units/tank.ini";
  const struct {
    const char* what;
    Edit edit;
  } cases[] = {{"whole texts", Edit::WholeText}, {"ranges", Edit::Range}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    long peak[2] = {0, 0};
    int runs[2] = {10000, 100000};
    for (int r = 0; r < 2; ++r) {
      Bounds bounds;
      bounds.data = kDataBound;
      bounds.cpuSeconds = 600;  // a guard, far past what the run takes
      auto run = runBounded({"--prefs", (dir.path() / "prefs.json").string(), "lsp"}, bounds,
                            session(uri, root, runs[r], c.edit));
      ASSERT_EQ(run.signal, 0) << run.describe();
      EXPECT_EQ(run.exitCode, 0) << run.describe();
      // The outline is made of the text after the last change.
      size_t outline = run.outEnd.find("\"id\":2,\"result\"");
      ASSERT_NE(outline, std::string::npos) << run.outEnd.substr(0, 2000);
      std::string price = "\"name\":\"price\"";
      size_t at = run.outEnd.find(price, outline);
      ASSERT_NE(at, std::string::npos) << run.outEnd.substr(outline, 2000);
      std::string last = "\"detail\":\"" + std::to_string(1000 + runs[r] % 9000) + "\"";
      EXPECT_EQ(run.outEnd.find(last, at), run.outEnd.find("\"detail\"", at)) << run.outEnd.substr(at, 400);
      peak[r] = run.peakResidentKb;
    }
    EXPECT_LE(peak[1], peak[0] + peak[0] / 5)
        << "10,000 changes: " << peak[0] << " KiB; 100,000: " << peak[1] << " KiB";
  }
}

}  // namespace
}  // namespace unitpack::lsp
