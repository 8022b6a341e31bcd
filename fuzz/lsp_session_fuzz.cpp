// The language server over a whole editing session made from the input: a
// mod of several files on disk (fuzz_mod.h), some of them opened, then edits
// and every kind of request at places the input chooses (inside a character's
// bytes, past a line's end, past the last line), closes, and the end. Every
// message the server sends must be UTF-8 JSON, framed, and every request
// answered exactly once, whatever the files hold.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "fuzz_mod.h"
#include "fuzz_support.h"
#include "lsp/server/language_server.h"
#include "lsp/state/workspace.h"
#include "lsp/transport/transport.h"

namespace {

using namespace unitpack;
namespace fs = std::filesystem;
using nlohmann::json;

std::string framed(const json& m) {
  // dump() throws on a string that is not UTF-8, which is why raw recipe bytes pass through
  // withValidUtf8 before they reach a message.
  std::string body = m.dump();
  // Content-Length counts bytes, not characters: a body holding one Chinese character of three
  // bytes adds 3.
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The process's own folder for the mod, removed when it ends.
const fs::path& scratch() {
  // A function-local static, so the path is fixed at the first call and the destructor runs at
  // normal exit. The process id in the name keeps parallel fuzzing processes out of each other's
  // folders.
  static const struct Folder {
    fs::path path = fs::temp_directory_path() / ("unitpack-fuzz-lsp-" + std::to_string(::getpid()));
    ~Folder() {
      std::error_code ignored;
      // The error_code overload reports failure without throwing; an exception leaving a
      // destructor would end the process.
      fs::remove_all(path, ignored);
    }
  } folder;
  return folder.path;
}

// The mod on disk, afresh for each input.
fs::path writeMod(const std::vector<fuzz::RecipeFile>& files) {
  fs::path root = scratch() / "mod";
  // Clears the whole scratch folder and not just the mod, so a prefs.json left there by an earlier
  // input cannot influence this one.
  fs::remove_all(scratch());
  fs::create_directories(root);
  std::ofstream(root / "mod-info.txt") << "[mod]\ntitle: fuzz\n";
  for (const auto& f : files) {
    // Names such as "sub/u3.ini" need their folder made first, since ofstream creates none.
    fs::create_directories((root / f.name).parent_path());
    std::ofstream(root / f.name, std::ios::binary) << f.text;
  }
  return root;
}

// Composes the client's side as one byte string before the server starts, so no answer can
// influence a later step and the same input gives the same session. The recipe is held by
// reference: it must outlive the session, and the caller's done() sees what the steps have used
// up.
class Session {
 public:
  Session(fuzz::Recipe& recipe, std::string rootUri) : r_(recipe), root_(std::move(rootUri)) {}

  void request(const std::string& method, json params) {
    int id = next_++;
    // Ids count up from 1 and are not reused, so this map can later be matched one to one with the
    // answers.
    asked_[id] = method;
    in_ += framed({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
  }
  // Carries no id and is left out of asked_, because JSON-RPC gives notifications no answer.
  void notify(const std::string& method, json params) {
    in_ += framed({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }
  json position() { return {{"line", r_.pick(24)}, {"character", r_.pick(48)}}; }
  json at(const std::string& uri) { return {{"textDocument", {{"uri", uri}}}, {"position", position()}}; }
  // The two ends are drawn separately, so a range may run backwards.
  json range() { return {{"start", position()}, {"end", position()}}; }

  // One step of the session on one of the files.
  void step(const std::vector<std::string>& uris) {
    // Needs a non-empty list: pick(0) gives 0, which would index past the end. The file chosen may
    // be closed or never opened.
    const std::string& uri = uris[r_.pick(uris.size())];
    json doc = {{"uri", uri}};
    // Cases 0 to 20 are named, so default is reached by 21 alone: a byte of 43 gives 43 % 22 = 21,
    // a didOpen.
    switch (r_.pick(22)) {
      case 0:
      case 1: {
        json change = {{"range", range()}, {"text", host::withValidUtf8(r_.raw(12))}};
        // One time in eight the change has no range, which in the protocol replaces the whole
        // document.
        if (r_.pick(8) == 0) change = {{"text", host::withValidUtf8(r_.raw(64))}};
        // One counter serves all files. It starts at 1, the version of the opening didOpen
        // messages, so the first change sends 2 and each file's versions keep rising, with gaps.
        notify("textDocument/didChange",
               {{"textDocument", {{"uri", uri}, {"version", ++version_}}}, {"contentChanges", {change}}});
        break;
      }
      case 2: request("textDocument/hover", at(uri)); break;
      case 3: request("textDocument/completion", at(uri)); break;
      case 4: request("textDocument/documentSymbol", {{"textDocument", doc}}); break;
      case 5: request("textDocument/semanticTokens/full", {{"textDocument", doc}}); break;
      case 6: request("textDocument/semanticTokens/full/delta", {{"textDocument", doc}, {"previousResultId", "1"}}); break;
      case 7: request("textDocument/semanticTokens/range", {{"textDocument", doc}, {"range", range()}}); break;
      case 8: request("textDocument/foldingRange", {{"textDocument", doc}}); break;
      case 9:
        request("textDocument/codeAction",
                {{"textDocument", doc}, {"range", range()}, {"context", {{"diagnostics", json::array()}}}});
        break;
      case 10: request("textDocument/inlayHint", {{"textDocument", doc}, {"range", range()}}); break;
      case 11: request("textDocument/definition", at(uri)); break;
      case 12: {
        json p = at(uri);
        p["context"] = {{"includeDeclaration", r_.pick(2) == 1}};
        request("textDocument/references", p);
        break;
      }
      case 13: request("textDocument/prepareRename", at(uri)); break;
      case 14: {
        json p = at(uri);
        p["newName"] = host::withValidUtf8(r_.raw(10));
        request("textDocument/rename", p);
        break;
      }
      case 15: request("textDocument/documentLink", {{"textDocument", doc}}); break;
      case 16: request("textDocument/signatureHelp", at(uri)); break;
      case 17: request("workspace/symbol", {{"query", host::withValidUtf8(r_.raw(4))}}); break;
      case 18: {
        static const char* const kCommands[] = {"unitpack.showMerged", "unitpack.checkWorkspace",
                                                "unitpack.translate", "unitpack.highlightStyle"};
        std::string command = kCommands[r_.pick(std::size(kCommands))];
        request("workspace/executeCommand", {{"command", command}, {"arguments", {uri, r_.pick(2) ? "zh" : "en"}}});
        break;
      }
      case 19: request("completionItem/resolve", {{"label", host::withValidUtf8(r_.raw(8))}}); break;
      case 20: notify("textDocument/didClose", {{"textDocument", doc}}); break;
      default: {
        // (Re)opened with the disk's text, or one of its own.
        notify("textDocument/didOpen", {{"textDocument",
                                         {{"uri", uri},
                                          {"languageId", "ini"},
                                          {"version", ++version_},
                                          {"text", host::withValidUtf8(r_.raw(80))}}}});
        break;
      }
    }
  }

  std::string& input() { return in_; }
  const std::map<int, std::string>& asked() const { return asked_; }

 private:
  fuzz::Recipe& r_;
  std::string root_;
  std::string in_;
  std::map<int, std::string> asked_;
  int next_ = 1;
  int version_ = 1;
};

// Every message the server wrote: framed, UTF-8, JSON; each request answered once.
void checkAnswers(const std::string& out, const std::map<int, std::string>& asked) {
  std::istringstream answers(out);
  lsp::StreamInput input(answers);
  std::ostringstream ignored;
  lsp::Transport reader(input, ignored, size_t{1} << 30);
  std::map<int, int> answered;
  for (;;) {
    std::string body;
    auto m = reader.readBody(body);
    if (m.kind == lsp::Channel::Message::Kind::End) break;
    if (m.kind != lsp::Channel::Message::Kind::Ok) fuzz::fail("the server wrote a message that is not framed");
    if (!fuzz::isUtf8(body)) fuzz::fail("the server wrote a message that is not UTF-8: " + body.substr(0, 200));
    // With exceptions off, a bad body comes back as a discarded value, so it is reported through
    // fail() with a description.
    json value = json::parse(body, nullptr, false);
    if (value.is_discarded() || !value.is_object()) fuzz::fail("the server wrote a message that is not JSON");
    // value() throws on anything but an object, so the check above must come first. A missing key
    // yields null, which differs from "2.0" and fails too.
    if (value.value("jsonrpc", json()) != "2.0") fuzz::fail("a message without jsonrpc 2.0");
    // Must precede the id count: the server numbers its own requests, and one of those ids could
    // equal a session id.
    if (value.contains("method")) continue;  // a notification, or a request of the server's
    if (value.contains("id") && value["id"].is_number_integer()) ++answered[value["id"].get<int>()];
  }
  for (const auto& [id, method] : asked) {
    // Indexing adds a zero for an id that was never answered, so a missing answer fails here just
    // as a double one does.
    if (answered[id] != 1) {
      fuzz::fail(method + " (request " + std::to_string(id) + ") answered " + std::to_string(answered[id]) + " times");
    }
  }
}

}  // namespace

// Writes the mod, composes the complete session, runs the server over it until run() returns, and
// only then checks what was written.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = fuzz::asText(data, size);
  // The first half of the input makes the mod, the rest the session.
  auto files = fuzz::modOf(bytes.substr(0, bytes.size() / 2));
  // An input too short, or a written mod without one usable name, gives no files, and step() needs
  // at least one.
  if (files.empty()) return 0;
  fs::path root = writeMod(files);
  std::string rootUri = lsp::uriOfPath(root);
  std::vector<std::string> uris;
  for (const auto& f : files) uris.push_back(lsp::uriOfPath((root / f.name).lexically_normal()));
  fuzz::Recipe recipe(bytes.substr(bytes.size() / 2));
  Session s(recipe, rootUri);
  json caps = {{"textDocument",
                {{"documentSymbol", {{"hierarchicalDocumentSymbolSupport", true}}},
                 {"completion", {{"completionItem", {{"snippetSupport", true}, {"labelDetailsSupport", true}}}}},
                 {"hover", {{"contentFormat", {"markdown"}}}}}},
               {"workspace", {{"applyEdit", true}, {"workspaceEdit", {{"documentChanges", true}}}}}};
  s.request("initialize", {{"capabilities", caps},
                           {"rootUri", rootUri},
                           {"initializationOptions", {{"diagnosticsDelay", 0}, {"inlayHints", true}}}});
  s.notify("initialized", json::object());
  // At most three files are opened, with the text they have on disk; the others start out known to
  // the server from disk alone.
  for (size_t i = 0; i < files.size() && i < 3; ++i) {
    s.notify("textDocument/didOpen",
             {{"textDocument", {{"uri", uris[i]}, {"languageId", "ini"}, {"version", 1}, {"text", files[i].text}}}});
  }
  // Stops once the recipe is used up, since every further choice would be 0 and repeat the same
  // change. A step begun on the last bytes is still finished, with zeros.
  for (int n = 0; n < 64 && !recipe.done(); ++n) s.step(uris);
  // The protocol wants shutdown before exit. As a request it is recorded too, so it must be
  // answered like the others.
  s.request("shutdown", nullptr);
  s.notify("exit", nullptr);

  std::istringstream in(s.input());
  lsp::StreamInput source(in);
  std::ostringstream out;
  lsp::Transport transport(source, out);
  lsp::ServerOptions o;
  o.packageFile = UNITPACK_FUZZ_ARCHIVE;
  o.prefsFile = (scratch() / "prefs.json").string();
  std::ostringstream log;
  // The server gets a pointer to the log, which is declared before it and so outlives it.
  o.log = &log;
  lsp::Server server(o, transport);
  server.run();
  checkAnswers(out.str(), s.asked());
  return 0;
}
