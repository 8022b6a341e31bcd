// `unitpack serve` in-process: the access rules (the token, the origin), the
// mod folder's path rules and saves, and the language server on a WebSocket.
#include <gtest/gtest.h>
#include <httplib.h>

#include <boost/asio/connect.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "serve/access.h"
#include "serve/mod_folder.h"
#include "serve/url.h"
#include "serve/web_server.h"
#include "support/scratch_dir.h"

namespace unitpack::serve {
namespace {

namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using nlohmann::json;
using testing::ScratchDir;

const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kUnit = "[core]\nname: tank\nmaxHp: 100\n";

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A mod folder with a unit, a folder, a link inside and links out, and a file outside it.
struct ModFixture {
  ScratchDir dir{"serve"};
  fs::path mod = dir / "mod";
  ModFixture() {
    fs::create_directories(mod / "units");
    dir.write("mod/units/tank.ini", kUnit);
    dir.write("secret.txt", "outside\n");
    fs::create_directories(dir / "outside-dir");
    dir.write("outside-dir/x.ini", "[core]\n");
    fs::create_symlink(mod / "units" / "tank.ini", mod / "alias.ini");
    fs::create_symlink(dir / "secret.txt", mod / "out.txt");
    fs::create_directory_symlink(dir / "outside-dir", mod / "outdir");
    dir.write("mod/.hidden/x.ini", "");
  }
};

TEST(ServePaths, EveryPathOutsideTheFolderIsRefusedForReadingAndWriting) {
  ModFixture f;
  ModFolder folder(f.mod);
  using Kind = FileProblem::Kind;
  const struct {
    std::string path;
    Kind kind;
  } cases[] = {
      {"../secret.txt", Kind::Outside},
      {"units/../../secret.txt", Kind::Outside},
      {(f.dir / "secret.txt").string(), Kind::Outside},  // an absolute path
      {"/etc/passwd", Kind::Outside},
      {"out.txt", Kind::Outside},       // a link to a file outside
      {"outdir/x.ini", Kind::Outside},  // through a link to a folder outside
      {"", Kind::BadPath},
      {"units", Kind::BadPath},  // a folder
      {std::string("units/tank.ini\0x", 16), Kind::BadPath},
      {"units/none.ini", Kind::NotFound},
  };
  for (const auto& c : cases) {
    FileProblem problem{};
    EXPECT_FALSE(folder.read(c.path, problem)) << c.path;
    EXPECT_EQ(problem.kind, c.kind) << c.path << ": " << problem.message;
    problem = {};
    EXPECT_FALSE(folder.write(c.path, "x", "*", problem)) << c.path;
    EXPECT_EQ(problem.kind, c.kind) << c.path;
  }
  EXPECT_EQ(slurp(f.dir / "secret.txt"), "outside\n");
  EXPECT_EQ(slurp(f.dir / "outside-dir/x.ini"), "[core]\n");
}

TEST(ServePaths, TheListingHasTheFolderFilesAndNoLinkOut) {
  ModFixture f;
  std::vector<std::string> paths;
  for (const auto& e : ModFolder(f.mod).list()) paths.push_back(e.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"alias.ini", "units/tank.ini"}));
}

TEST(ServeSave, ASaveReplacesTheBytesOnlyWhenTheFileIsAsOpened) {
  ModFixture f;
  ModFolder folder(f.mod);
  FileProblem problem;
  auto opened = folder.read("units/tank.ini", problem);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->bytes, kUnit);

  // Someone else changes the file: the editor's save is refused and nothing is lost.
  f.dir.write("mod/units/tank.ini", "[core]\nname: theirs\n");
  EXPECT_FALSE(folder.write("units/tank.ini", "mine", opened->stamp, problem));
  EXPECT_EQ(problem.kind, FileProblem::Kind::Changed);
  EXPECT_EQ(slurp(f.mod / "units/tank.ini"), "[core]\nname: theirs\n");

  // The user confirmed: "*" overwrites.
  auto stamp = folder.write("units/tank.ini", "[core]\nname: mine\n", "*", problem);
  ASSERT_TRUE(stamp);
  EXPECT_EQ(slurp(f.mod / "units/tank.ini"), "[core]\nname: mine\n");
  // The new stamp is what a following save names.
  EXPECT_TRUE(folder.write("units/tank.ini", "[core]\nname: again\n", *stamp, problem));

  // Through a link inside the folder: the target changes and the link stays a link.
  auto alias = folder.read("alias.ini", problem);
  ASSERT_TRUE(alias);
  ASSERT_TRUE(folder.write("alias.ini", "[core]\nname: linked\n", alias->stamp, problem));
  EXPECT_TRUE(fs::is_symlink(f.mod / "alias.ini"));
  EXPECT_EQ(slurp(f.mod / "units/tank.ini"), "[core]\nname: linked\n");

  // Text that is not UTF-8 is not written.
  EXPECT_FALSE(folder.write("units/tank.ini", "\xff\xfe", "*", problem));
  EXPECT_EQ(problem.kind, FileProblem::Kind::NotText);
}

TEST(ServeUrl, TargetsDecodeAndMalformedEscapesAreRefused) {
  auto t = parseTarget("/api/file?path=units%2F%E5%9D%A6%E5%85%8B.ini&token=a+b");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->path, "/api/file");
  EXPECT_EQ(t->query["path"], "units/\xE5\x9D\xA6\xE5\x85\x8B.ini");
  EXPECT_EQ(t->query["token"], "a b");
  EXPECT_FALSE(parseTarget("/a?path=%4"));
  EXPECT_FALSE(parseTarget("/a%zz"));
  EXPECT_FALSE(parseTarget("/a%00b"));
  EXPECT_EQ(fileUri("/tmp/my mod/坦克"), "file:///tmp/my%20mod/%E5%9D%A6%E5%85%8B");
}

TEST(ServeAccess, OnlyThisRunsTokenOpensIt) {
  Access access(8080, kToken);
  EXPECT_TRUE(access.allows(kToken, ""));
  EXPECT_TRUE(access.allows(std::nullopt, "a=b; unitpack-8080=" + kToken + "; c=d"));
  EXPECT_FALSE(access.allows(std::nullopt, ""));
  EXPECT_FALSE(access.allows(std::string("wrong"), "unitpack-8080=" + kToken));  // a wrong token in the address
  EXPECT_FALSE(access.allows(std::nullopt, "unitpack-8081=" + kToken));          // another server's cookie
  EXPECT_FALSE(access.allows(kToken.substr(0, 63), ""));
  EXPECT_FALSE(access.allows(std::string(), ""));
  EXPECT_NE(Access(1).token(), Access(1).token());
  EXPECT_EQ(Access(1).token().size(), 64u);
}

// A running server on the loopback address with a fixed token.
class ServeServer : public ::testing::Test {
 protected:
  void SetUp() override {
    page.write("index.html", "<!doctype html><title>unitpack</title>");
    page.write("app.js", "console.log(1)");
    ServeOptions options;
    options.modFolder = mod.mod;
    options.pageDir = page.path();
    options.token = kToken;
    options.lsp.packageFile = UNITPACK_TEST_ARCHIVE;
    options.lsp.prefsFile = (page / "prefs.json").string();
    options.lsp.log = &log;
    options.stateDir = state.path();
    server = std::make_unique<WebServer>(options);
    thread = std::thread([this] { server->run(); });
  }
  void TearDown() override {
    server->stop();
    thread.join();
    EXPECT_EQ(log.str().find(kToken), std::string::npos) << "the token reached the log";
  }
  std::string cookie() const { return "unitpack-" + std::to_string(server->port()) + "=" + kToken; }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", server->port());
    c.set_follow_location(false);
    return c;
  }
  httplib::Headers withCookie(httplib::Headers h = {}) const {
    h.emplace("Cookie", cookie());
    return h;
  }

  ModFixture mod;
  ScratchDir page{"serve-page"};
  ScratchDir state{"serve-state"};
  std::ostringstream log;
  std::unique_ptr<WebServer> server;
  std::thread thread;
};

TEST_F(ServeServer, WithoutTheTokenEveryRequestGetsAnEmpty401) {
  auto c = client();
  const std::string wrong = std::string(64, 'f');
  for (const std::string target : {"/", "/app.js", "/api/files", "/api/file?path=units/tank.ini", "/lsp", "/nothing"}) {
    for (const httplib::Headers& h :
         {httplib::Headers{}, httplib::Headers{{"Cookie", "unitpack-1=" + kToken}},
          httplib::Headers{{"Cookie", "unitpack-" + std::to_string(server->port()) + "=" + wrong}}}) {
      auto res = c.Get(target, h);
      ASSERT_TRUE(res) << target;
      EXPECT_EQ(res->status, 401) << target;
      EXPECT_EQ(res->body, "") << target;
    }
    std::string sep = target.find('?') == std::string::npos ? "?" : "&";
    auto res = c.Get(target + sep + "token=" + wrong);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401) << target;
    EXPECT_EQ(res->body, "");
  }
  auto put = c.Put("/api/file?path=units/tank.ini", {{"If-Match", "*"}}, "lost", "text/plain");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 401);
  EXPECT_EQ(slurp(mod.mod / "units/tank.ini"), kUnit);
}

TEST_F(ServeServer, TheTokenInTheAddressBecomesAStrictCookie) {
  auto c = client();
  auto res = c.Get("/?token=" + kToken);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 303);
  EXPECT_EQ(res->get_header_value("Location"), "/");
  std::string set = res->get_header_value("Set-Cookie");
  EXPECT_EQ(set, cookie() + "; Path=/; HttpOnly; SameSite=Strict");
  auto index = c.Get("/", withCookie());
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_NE(index->body.find("unitpack"), std::string::npos);
  EXPECT_NE(index->get_header_value("Content-Security-Policy").find("default-src 'self'"), std::string::npos);
  auto js = c.Get("/app.js", withCookie());
  ASSERT_TRUE(js);
  EXPECT_EQ(js->status, 200);
  EXPECT_EQ(js->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  // Only plain names of the page folder are served.
  auto up = c.Get("/%2E%2E%2Fprefs.json", withCookie());
  ASSERT_TRUE(up);
  EXPECT_EQ(up->status, 404);
}

TEST_F(ServeServer, FilesAreReadAndSavedOnlyInsideTheFolderAndOnlyAsOpened) {
  auto c = client();
  auto list = c.Get("/api/files", withCookie());
  ASSERT_TRUE(list);
  ASSERT_EQ(list->status, 200);
  json l = json::parse(list->body);
  EXPECT_EQ(l["name"], "mod");
  EXPECT_EQ(l["rootUri"], fileUri(fs::canonical(mod.mod).string()));
  EXPECT_EQ(l["files"].size(), 2u);

  auto read = c.Get("/api/file?path=units%2Ftank.ini", withCookie());
  ASSERT_TRUE(read);
  ASSERT_EQ(read->status, 200);
  EXPECT_EQ(read->body, kUnit);
  std::string etag = read->get_header_value("ETag");

  const struct {
    std::string path;
    int status;
  } outside[] = {{"..%2Fsecret.txt", 403}, {"%2Fetc%2Fpasswd", 403}, {"out.txt", 403}, {"nothing.ini", 404}};
  for (const auto& o : outside) {
    auto r = c.Get("/api/file?path=" + o.path, withCookie());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, o.status) << o.path;
    auto w = c.Put("/api/file?path=" + o.path, withCookie({{"If-Match", "*"}}), "x", "text/plain");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->status, o.status) << o.path;
  }
  EXPECT_EQ(slurp(mod.dir / "secret.txt"), "outside\n");

  auto unnamed = c.Put("/api/file?path=units/tank.ini", withCookie(), "x", "text/plain");
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->status, 428);
  auto saved =
      c.Put("/api/file?path=units/tank.ini", withCookie({{"If-Match", etag}}), "[core]\nname: a\n", "text/plain");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, 200);
  EXPECT_EQ(slurp(mod.mod / "units/tank.ini"), "[core]\nname: a\n");
  // The old version's stamp no longer saves: the file changed since it was opened.
  auto stale = c.Put("/api/file?path=units/tank.ini", withCookie({{"If-Match", etag}}), "lost", "text/plain");
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->status, 412);
  EXPECT_NE(json::parse(stale->body)["error"].get<std::string>().find("changed on disk"), std::string::npos);
  EXPECT_EQ(slurp(mod.mod / "units/tank.ini"), "[core]\nname: a\n");

  // Another site's page cannot use the browser's cookie to write.
  auto foreign = c.Put("/api/file?path=units/tank.ini",
                       withCookie({{"If-Match", "*"}, {"Origin", "http://evil.example"}}), "evil", "text/plain");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  EXPECT_EQ(slurp(mod.mod / "units/tank.ini"), "[core]\nname: a\n");
}

TEST_F(ServeServer, PicturesAreServedAsTheyAreAndNothingElseIs) {
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18);
  mod.dir.write("mod/units/tank.png", png);
  mod.dir.write("mod/units/tank.PNG.ini", "[core]\n");
  auto c = client();
  auto ok = c.Get("/api/raw?path=units%2Ftank.png", withCookie());
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, png);
  EXPECT_EQ(ok->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(ok->get_header_value("X-Content-Type-Options"), "nosniff");
  const struct {
    std::string path;
    int status;
  } refused[] = {{"units/tank.PNG.ini", 415}, {"units/tank.ini", 415}, {"..%2Fsecret.png", 403}, {"none.png", 404}};
  for (const auto& r : refused) {
    auto res = c.Get("/api/raw?path=" + r.path, withCookie());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, r.status) << r.path;
  }
  auto anonymous = c.Get("/api/raw?path=units%2Ftank.png");
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->status, 401);
}

TEST_F(ServeServer, ADraftIsKeptOutsideTheModUntilTheFileIsSaved) {
  auto c = client();
  const std::string text = "[core]\r\nname: draft\r\n";
  auto kept = c.Put("/api/draft?path=units%2Ftank.ini", withCookie({{"If-Match", "\"abc\""}}), text, "text/plain");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->status, 200);
  auto list = c.Get("/api/drafts", withCookie());
  ASSERT_TRUE(list);
  EXPECT_EQ(json::parse(list->body)["drafts"],
            json::parse(R"([{"path": "units/tank.ini", "base": "abc", "text": "[core]\r\nname: draft\r\n"}])"));
  EXPECT_EQ(slurp(mod.mod / "units/tank.ini"), kUnit);
  for (const auto& entry : fs::recursive_directory_iterator(mod.mod)) {
    EXPECT_EQ(entry.path().string().find("draft"), std::string::npos) << entry.path();
  }
  // Refused: a path outside, no base, text that is not UTF-8.
  auto outside = c.Put("/api/draft?path=..%2Fsecret.txt", withCookie({{"If-Match", "x"}}), "x", "text/plain");
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->status, 403);
  auto unnamed = c.Put("/api/draft?path=units%2Ftank.ini", withCookie(), "x", "text/plain");
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->status, 428);
  auto binary = c.Put("/api/draft?path=units%2Ftank.ini", withCookie({{"If-Match", "x"}}), "\xff", "text/plain");
  ASSERT_TRUE(binary);
  EXPECT_EQ(binary->status, 415);
  // A save ends it.
  auto saved = c.Put("/api/file?path=units%2Ftank.ini", withCookie({{"If-Match", "*"}}), text, "text/plain");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, 200);
  EXPECT_EQ(json::parse(c.Get("/api/drafts", withCookie())->body)["drafts"], json::array());
  // And so does a DELETE.
  c.Put("/api/draft?path=units%2Ftank.ini", withCookie({{"If-Match", "x"}}), "y", "text/plain");
  auto dropped = c.Delete("/api/draft?path=units%2Ftank.ini", withCookie());
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->status, 200);
  EXPECT_EQ(json::parse(c.Get("/api/drafts", withCookie())->body)["drafts"], json::array());
}

TEST_F(ServeServer, TheNextRunTakesTheLastPortAndTokenWhileThePortIsFree) {
  int port = server->port();
  server->stop();
  thread.join();
  server.reset();
  ServeOptions options;
  options.modFolder = mod.mod;
  options.pageDir = page.path();
  options.lsp.packageFile = UNITPACK_TEST_ARCHIVE;
  options.lsp.log = &log;
  options.stateDir = state.path();
  {
    WebServer again(options);
    EXPECT_EQ(again.port(), port);
    EXPECT_NE(again.address().find("token=" + kToken), std::string::npos);
    // While it holds the port, a third run takes another one, with a token of its own.
    WebServer third(options);
    EXPECT_NE(third.port(), port);
    EXPECT_EQ(third.address().find(kToken), std::string::npos);
  }
  server = std::make_unique<WebServer>(options);
  thread = std::thread([this] { server->run(); });
}

// A WebSocket client of the server's /lsp.
class LspClient {
 public:
  LspClient(int port, const std::string& cookie, const std::string& origin = {}) {
    auto results = resolver_.resolve("127.0.0.1", std::to_string(port));
    boost::asio::connect(ws_.next_layer(), results.begin(), results.end());
    ws_.set_option(websocket::stream_base::decorator([cookie, origin](websocket::request_type& req) {
      if (!cookie.empty()) req.set(beast::http::field::cookie, cookie);
      if (!origin.empty()) req.set(beast::http::field::origin, origin);
    }));
    ws_.handshake(response_, "127.0.0.1:" + std::to_string(port), "/lsp");
  }
  void send(const json& m) { sendText(m.dump()); }
  void sendText(const std::string& text) {
    ws_.text(true);
    ws_.write(boost::asio::buffer(text));
  }
  json next() {
    beast::flat_buffer b;
    ws_.read(b);
    return json::parse(beast::buffers_to_string(b.data()));
  }
  // The answer to request `id`, past notifications.
  json answer(int id) {
    while (true) {
      json m = next();
      if (m.contains("id") && m["id"] == id && !m.contains("method")) return m;
    }
  }
  websocket::response_type response_;

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::resolver resolver_{io_};
  websocket::stream<boost::asio::ip::tcp::socket> ws_{io_};
};

TEST_F(ServeServer, TheSocketRefusesWithoutTheTokenOrFromAnotherOrigin) {
  const struct {
    std::string cookie, origin;
    unsigned status;
  } cases[] = {
      {"", "", 401},
      {"unitpack-" + std::to_string(server->port()) + "=" + std::string(64, '0'), "", 401},
      {cookie(), "http://evil.example", 403},
      {cookie(), "http://127.0.0.1:1", 403},  // another server on this machine is another origin
  };
  for (const auto& c : cases) {
    try {
      LspClient client(server->port(), c.cookie, c.origin);
      ADD_FAILURE() << "the handshake succeeded for " << c.cookie << " " << c.origin;
    } catch (const beast::system_error& e) {
      EXPECT_EQ(e.code(), websocket::error::upgrade_declined) << c.cookie << " " << c.origin;
    }
  }
}

TEST_F(ServeServer, TheSocketSpeaksToTheLanguageServerOneMessageAFrame) {
  LspClient lsp(server->port(), cookie(), "http://127.0.0.1:" + std::to_string(server->port()));
  lsp.send({{"jsonrpc", "2.0"},
            {"id", 1},
            {"method", "initialize"},
            {"params",
             {{"rootUri", "file:///"},
              {"capabilities", json::object()},
              {"initializationOptions", {{"diagnosticsDelay", 0}}}}}});
  json init = lsp.answer(1);
  ASSERT_TRUE(init.contains("result")) << init.dump();
  EXPECT_EQ(init["result"]["serverInfo"]["name"], "unitpack");
  lsp.send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
  std::string uri = fileUri(fs::canonical(mod.mod).string()) + "/units/tank.ini";
  lsp.send({{"jsonrpc", "2.0"},
            {"method", "textDocument/didOpen"},
            {"params",
             {{"textDocument",
               {{"uri", uri}, {"languageId", "ini"}, {"version", 1}, {"text", "[core]\nmaxHp: 1\nmaxHp: 2\n"}}}}}});
  lsp.send({{"jsonrpc", "2.0"},
            {"id", 2},
            {"method", "textDocument/hover"},
            {"params", {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 1}, {"character", 2}}}}}});
  bool hovered = false, diagnosed = false;
  while (!hovered || !diagnosed) {
    json m = lsp.next();
    if (m.value("id", json()) == 2) {
      hovered = true;
      EXPECT_TRUE(m["result"].is_object()) << m.dump();
    } else if (m.value("method", "") == "textDocument/publishDiagnostics") {
      diagnosed = !m["params"]["diagnostics"].empty();
    }
  }
  // Not a message: the server answers with an error (past any notification) and goes on.
  lsp.send(json("x"));  // a JSON text, but not an object
  json bad = lsp.next();
  while (bad.contains("method")) bad = lsp.next();
  EXPECT_EQ(bad["error"]["code"], -32600);
  lsp.sendText("{\"jsonrpc\": \"2.0\", \"id\": 9, \"method\"");  // not JSON at all
  bad = lsp.next();
  while (bad.contains("method")) bad = lsp.next();
  EXPECT_EQ(bad["error"]["code"], -32700);
  lsp.send({{"jsonrpc", "2.0"}, {"id", 3}, {"method", "shutdown"}});
  EXPECT_TRUE(lsp.answer(3).contains("result"));
}

}  // namespace
}  // namespace unitpack::serve
