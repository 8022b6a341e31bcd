// `unitpack serve` in-process: the access rules (the token, the origin), the
// mod folder's path rules and saves, and the language server on a WebSocket.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <boost/asio/connect.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <fstream>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "host/uri.h"
#include "serve/access.h"
#include "serve/compress.h"
#include "serve/mod_folder.h"
#include "serve/url.h"
#include "serve/web_server.h"
#include "support/loopback.h"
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
const std::string kIndex =
    "<!doctype html><title>unitpack</title><link rel=\"icon\" href=\"icon.svg\">"
    "<script type=\"module\" src=\"app.js\"></script>";

std::string appJs() {
  std::string js;
  for (int i = 0; i < 200; ++i) js += "console.log(" + std::to_string(i) + ");\n";
  return js;
}

// The bytes of a gzip stream, unpacked.
std::string gunzip(const std::string& packed) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
  std::string out;
  char chunk[1 << 16];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
  }
  inflateEnd(&z);
  EXPECT_EQ(status, Z_STREAM_END);
  return out;
}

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
}

TEST(ServeAccess, OnlyThisRunsTokenOpensIt) {
  Access access(8080, kToken);
  EXPECT_TRUE(access.matches(kToken));
  EXPECT_TRUE(access.allows("a=b; unitpack-8080=" + kToken + "; c=d"));
  EXPECT_FALSE(access.allows(""));
  EXPECT_FALSE(access.allows("unitpack-8081=" + kToken));  // another server's cookie
  EXPECT_FALSE(access.allows("unitpack-8080=" + kToken.substr(0, 63)));
  EXPECT_FALSE(access.matches(kToken.substr(0, 63)));
  EXPECT_FALSE(access.matches(""));
  EXPECT_NE(Access(1).token(), Access(1).token());
  EXPECT_EQ(Access(1).token().size(), 64u);
}

TEST(ServeCompress, GzipReadsBackAndAcceptEncodingIsRead) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "[core]\nname: tank" + std::to_string(i) + "\n";
  std::string packed = gzip(text);
  EXPECT_LT(packed.size(), text.size() / 4);
  EXPECT_EQ(gunzip(packed), text);
  const struct {
    std::string header;
    bool gzip;
  } cases[] = {
      {"gzip", true},
      {"gzip, deflate, br", true},
      {"deflate, GZip;q=0.5", true},
      {"*", true},
      {"", false},
      {"deflate, br", false},
      {"gzip;q=0", false},
      {"gzip; q=0.000", false},
      {"*;q=0, br", false},
      {"gzipx", false},
  };
  for (const auto& c : cases) EXPECT_EQ(acceptsGzip(c.header), c.gzip) << c.header;
}

// A running server on the loopback address with a fixed token.
class ServeServer : public ::testing::Test {
 protected:
  void SetUp() override {
    page.write("index.html", kIndex);
    page.write("app.js", appJs());
    page.write("icon.svg", "<svg/>");
    ServeOptions options;
    options.modFolder = mod.mod;
    options.pageDir = page.path();
    options.token = kToken;
    options.lsp.packageFile = UNITPACK_TEST_ARCHIVE;
    options.lsp.prefsFile = (page / "prefs.json").string();
    options.lsp.log = &log;
    options.stateDir = state.path();
    options.beforeScan = [this] {
      std::function<void()> gate;
      {
        std::lock_guard lock(gateMutex);
        gate = std::move(scanGate);
      }
      if (gate) gate();
    };
    server = std::make_unique<WebServer>(options);
    thread = std::thread([this] { server->run(); });
  }
  // Run by the next scan (the stat sheet, the graph) before it reads the mod, once.
  void holdNextScan(std::function<void()> gate) {
    std::lock_guard lock(gateMutex);
    scanGate = std::move(gate);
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
    c.set_decompress(false);  // the tests ask for gzip themselves and read it as it comes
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
  std::mutex gateMutex;
  std::function<void()> scanGate;
};

TEST_F(ServeServer, WithoutTheCookieOnlyThePageIsServedAndTheRestGetsAnEmpty401) {
  auto c = client();
  const std::string wrong = std::string(64, 'f');
  for (const std::string target : {"/api/files", "/api/file?path=units/tank.ini", "/lsp", "/nothing"}) {
    for (const httplib::Headers& h :
         {httplib::Headers{}, httplib::Headers{{"Cookie", "unitpack-1=" + kToken}},
          httplib::Headers{{"Cookie", "unitpack-" + std::to_string(server->port()) + "=" + wrong}}}) {
      auto res = c.Get(target, h);
      ASSERT_TRUE(res) << target;
      EXPECT_EQ(res->status, 401) << target;
      EXPECT_EQ(res->body, "") << target;
    }
    // A token in the address opens nothing: it would stay in the history and the logs.
    std::string sep = target.find('?') == std::string::npos ? "?" : "&";
    auto res = c.Get(target + sep + "token=" + kToken);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401) << target;
    EXPECT_FALSE(res->has_header("Set-Cookie"));
  }
  auto put = c.Put("/api/file?path=units/tank.ini", {{"If-Match", "*"}}, "lost", "text/plain");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 401);
  EXPECT_EQ(slurp(mod.mod / "units/tank.ini"), kUnit);
  // The page holds nothing of the mod.
  for (const std::string target : {"/", "/app.js", "/icon.svg"}) {
    auto res = c.Get(target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << target;
  }
}

TEST_F(ServeServer, TheTokenAfterTheHashIsTradedForAStrictCookie) {
  std::string address = server->address();
  EXPECT_EQ(address, "http://127.0.0.1:" + std::to_string(server->port()) + "/#token=" + kToken);
  auto c = client();
  const struct {
    std::string token;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {std::string(64, '0'), {}, 401},
      {kToken.substr(1), {}, 401},
      {"", {}, 401},
      {kToken, {{"Origin", "http://evil.example"}}, 403},  // another site's page cannot take a cookie
      {kToken, {{"Origin", "http://127.0.0.1:" + std::to_string(server->port())}}, 204},
      {kToken + "\n", {}, 204},
  };
  for (const auto& t : cases) {
    auto res = c.Post("/api/session", t.headers, t.token, "text/plain");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, t.status) << t.token;
    if (t.status == 204) {
      EXPECT_EQ(res->get_header_value("Set-Cookie"), cookie() + "; Path=/; HttpOnly; SameSite=Strict");
    } else {
      EXPECT_FALSE(res->has_header("Set-Cookie")) << t.token;
    }
  }
  auto tooLong = c.Post("/api/session", std::string(4096, 'a'), "text/plain");
  ASSERT_TRUE(tooLong);
  EXPECT_EQ(tooLong->status, 413);
  auto files = c.Get("/api/files", withCookie());
  ASSERT_TRUE(files);
  EXPECT_EQ(files->status, 200);
  auto up = c.Get("/%2E%2E%2Fprefs.json", withCookie());  // only plain names of the page folder are served
  ASSERT_TRUE(up);
  EXPECT_EQ(up->status, 404);
}

TEST_F(ServeServer, AHostHeaderThatNamesAnotherServerIsRefused) {
  auto c = client();
  std::string port = std::to_string(server->port());
  const struct {
    std::string host;
    int status;
  } cases[] = {
      {"127.0.0.1:" + port, 200},    {"localhost:" + port, 200},
      {"LocalHost:" + port, 200},    {"evil.example", 421},
      {"evil.example:" + port, 421}, {"127.0.0.1", 421},
      {"127.0.0.1:1", 421},          {"127.0.0.2:" + port, 421},
      {"[::1]:" + port, 421},        {"localhost.evil.example:" + port, 421},
  };
  for (const auto& h : cases) {
    for (const std::string target : {"/", "/api/files"}) {
      auto res = c.Get(target, withCookie({{"Host", h.host}}));
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, h.status) << h.host << " " << target;
      if (h.status != 200) {
        EXPECT_EQ(res->body, "");
      }
    }
  }
}

TEST_F(ServeServer, TextIsGzippedAndThePageCachedByHashedNamesAndETags) {
  auto c = client();
  const httplib::Headers gz = {{"Accept-Encoding", "gzip, deflate, br"}};
  auto index = c.Get("/", gz);
  ASSERT_TRUE(index);
  ASSERT_EQ(index->status, 200);
  EXPECT_EQ(index->get_header_value("Cache-Control"), "private, no-cache");
  EXPECT_NE(index->get_header_value("Content-Security-Policy").find("default-src 'self'"), std::string::npos);
  std::string html = index->get_header_value("Content-Encoding") == "gzip" ? gunzip(index->body) : index->body;
  // The page names its files by names that change with their bytes.
  size_t at = html.find("src=\"app.");
  ASSERT_NE(at, std::string::npos) << html;
  std::string hashed = html.substr(at + 5, html.find('"', at + 5) - at - 5);
  EXPECT_TRUE(hashed.ends_with(".js") && hashed != "app.js") << hashed;
  EXPECT_EQ(html.find("\"app.js\""), std::string::npos);
  EXPECT_EQ(html.find("\"icon.svg\""), std::string::npos);

  auto js = c.Get("/" + hashed, gz);
  ASSERT_TRUE(js);
  ASSERT_EQ(js->status, 200);
  EXPECT_EQ(js->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
  EXPECT_EQ(js->get_header_value("Content-Encoding"), "gzip");
  EXPECT_EQ(js->get_header_value("Vary"), "Accept-Encoding");
  EXPECT_EQ(js->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_LT(js->body.size(), appJs().size() / 2);
  EXPECT_EQ(gunzip(js->body), appJs());
  auto plainJs = c.Get("/" + hashed);  // a browser that takes no gzip gets the bytes as they are
  ASSERT_TRUE(plainJs);
  EXPECT_EQ(plainJs->body, appJs());
  EXPECT_FALSE(plainJs->has_header("Content-Encoding"));

  // What is asked again by its ETag: 304 without a body while it is current.
  for (const std::string target : {"/", "/app.js", "/api/files", "/api/file?path=units/tank.ini"}) {
    auto first = c.Get(target, withCookie(gz));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200) << target;
    std::string etag = first->get_header_value("ETag");
    ASSERT_FALSE(etag.empty()) << target;
    auto again = c.Get(target, withCookie({{"If-None-Match", etag}, {"Accept-Encoding", "gzip"}}));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304) << target;
    EXPECT_EQ(again->body, "");
    EXPECT_EQ(again->get_header_value("ETag"), etag);
    auto other = c.Get(target, withCookie({{"If-None-Match", "\"something else\""}}));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200) << target;
  }

  // The file list, gzipped; and a file, gzipped, whose ETag still names the version a save replaces.
  for (int i = 0; i < 100; ++i) mod.dir.write("mod/units/tank_" + std::to_string(i) + ".ini", kUnit);
  auto list = c.Get("/api/files", withCookie(gz));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->get_header_value("Content-Encoding"), "gzip");
  EXPECT_EQ(json::parse(gunzip(list->body))["files"].size(), 102u);
  std::string big;
  while (big.size() < 4096) big += kUnit;
  mod.dir.write("mod/units/big.ini", big);
  auto read = c.Get("/api/file?path=units/big.ini", withCookie(gz));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->get_header_value("Content-Encoding"), "gzip");
  EXPECT_EQ(gunzip(read->body), big);
  auto saved = c.Put("/api/file?path=units/big.ini", withCookie({{"If-Match", read->get_header_value("ETag")}}),
                     "[core]\n", "text/plain");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, 200);
  // Errors are never kept.
  auto missing = c.Get("/api/file?path=none.ini", withCookie(gz));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->get_header_value("Cache-Control"), "no-store");
}

TEST_F(ServeServer, FilesAreReadAndSavedOnlyInsideTheFolderAndOnlyAsOpened) {
  auto c = client();
  auto list = c.Get("/api/files", withCookie());
  ASSERT_TRUE(list);
  ASSERT_EQ(list->status, 200);
  json l = json::parse(list->body);
  EXPECT_EQ(l["name"], "mod");
  EXPECT_EQ(l["rootUri"], host::fileUri(fs::canonical(mod.mod).string()));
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

TEST_F(ServeServer, TheStatSheetIsMadeOffTheNetworkThreadWhileOtherRequestsAreServed) {
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  holdNextScan([&] {
    entered.set_value();
    released.wait();
  });
  auto table = std::async(std::launch::async, [&] { return client().Get("/api/table", withCookie()); });
  entered.get_future().wait();
  // The scan is held: the network thread still serves the list, a file and the page.
  auto c = client();
  auto files = c.Get("/api/files", withCookie());
  ASSERT_TRUE(files);
  EXPECT_EQ(files->status, 200);
  auto read = c.Get("/api/file?path=units/tank.ini", withCookie());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->body, kUnit);
  release.set_value();
  auto sheet = table.get();
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->status, 200) << sheet->body;
  json units = json::parse(sheet->body)["units"];
  ASSERT_FALSE(units.empty());
  EXPECT_EQ(units[0]["name"]["value"], "tank");
}

TEST_F(ServeServer, TheGraphKeepsTheFolderRulesOnItsScanningThread) {
  auto c = client();
  const struct {
    std::string target;
    int status;
  } cases[] = {
      {"/api/graph?path=../secret.txt", 403},
      {"/api/graph?path=outdir/x.ini", 403},
      {"/api/graph?path=units/none.ini", 404},
      {"/api/graph?path=units/tank.ini", 200},
  };
  for (const auto& k : cases) {
    auto r = c.Get(k.target, withCookie());
    ASSERT_TRUE(r) << k.target;
    EXPECT_EQ(r->status, k.status) << k.target << ": " << r->body;
  }
  auto graph = c.Get("/api/graph?path=units/tank.ini", withCookie());
  EXPECT_NE(graph->body.find("<svg"), std::string::npos);
  // Without the cookie it is refused like any other request.
  auto refused = c.Get("/api/table");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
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
    ws_.read_message_max(256u << 20);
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
  std::string uri = host::fileUri(fs::canonical(mod.mod).string()) + "/units/tank.ini";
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

// An initialized language server on the socket, and requests by number.
class LspSession {
 public:
  LspSession(int port, const std::string& cookie, const json& initializationOptions = json::object())
      : client_(port, cookie) {
    json options = initializationOptions;
    options["diagnosticsDelay"] = 0;
    client_.send({{"jsonrpc", "2.0"},
                  {"id", 0},
                  {"method", "initialize"},
                  {"params", {{"capabilities", json::object()}, {"initializationOptions", options}}}});
    EXPECT_TRUE(client_.answer(0).contains("result"));
    client_.send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
  }
  json request(const std::string& method, const json& params) {
    int id = ++next_;
    client_.send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    return client_.answer(id);
  }
  void notify(const std::string& method, const json& params) {
    client_.send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }
  void open(const std::string& uri, const std::string& text) {
    notify("textDocument/didOpen",
           {{"textDocument", {{"uri", uri}, {"languageId", "ini"}, {"version", 1}, {"text", text}}}});
  }

 private:
  LspClient client_;
  int next_ = 0;
};

// A page that holds the token asks the language server for what lies outside
// the mod folder: a document outside it, copyFrom paths that climb out, are
// absolute, or go through a link out; the merged view, definition, links and
// the workspace's symbols give nothing of it.
TEST_F(ServeServer, TheLanguageServerReadsNothingOutsideTheFolder) {
  mod.dir.write("outside-dir/mod-info.txt", "[mod]\ntitle: theirs\n");
  mod.dir.write("outside-dir/secret.ini", "[core]\nname: outsider\nsecretKey: 42\n");
  fs::create_symlink(mod.dir / "outside-dir/secret.ini", mod.mod / "units/linked.ini");
  std::string outside = fs::canonical(mod.dir / "outside-dir").string();
  std::string root = host::fileUri(fs::canonical(mod.mod).string());
  LspSession lsp(server->port(), cookie());
  const struct {
    std::string uri, copyFrom;
  } cases[] = {
      {root + "/units/probe1.ini", outside + "/secret.ini"},
      {root + "/units/probe2.ini", "../../outside-dir/secret.ini"},
      {root + "/units/probe3.ini", "ROOT:../outside-dir/secret.ini"},
      {root + "/units/probe4.ini", "linked.ini"},
      {host::fileUri(outside) + "/probe5.ini", "secret.ini"},  // a document outside the folder
      {host::fileUri(outside) + "/../mod/units/probe6.ini", "../../outside-dir/secret.ini"},
      {"untitled:probe7", outside + "/secret.ini"},
  };
  for (const auto& c : cases) {
    std::string text = "[core]\ncopyFrom: " + c.copyFrom + "\nname: probe\n";
    lsp.open(c.uri, text);
    json merged = lsp.request("workspace/executeCommand", {{"command", "unitpack.showMerged"}, {"arguments", {c.uri}}});
    EXPECT_EQ(merged.dump().find("secretKey"), std::string::npos) << c.copyFrom << ": " << merged.dump();
    json definition = lsp.request("textDocument/definition",
                                  {{"textDocument", {{"uri", c.uri}}}, {"position", {{"line", 1}, {"character", 12}}}});
    EXPECT_EQ(definition.dump().find("secret"), std::string::npos) << c.copyFrom << ": " << definition.dump();
    json links = lsp.request("textDocument/documentLink", {{"textDocument", {{"uri", c.uri}}}});
    EXPECT_EQ(links.dump().find("outside-dir"), std::string::npos) << c.copyFrom << ": " << links.dump();
  }
  json symbols = lsp.request("workspace/symbol", {{"query", "outsider"}});
  EXPECT_EQ(symbols["result"], json::array()) << symbols.dump();

  // Inside the folder the same requests read on: the merged view has what the unit copies.
  std::string inside = root + "/units/copies.ini";
  lsp.open(inside, "[core]\ncopyFrom: tank.ini\n");
  json merged = lsp.request("workspace/executeCommand", {{"command", "unitpack.showMerged"}, {"arguments", {inside}}});
  EXPECT_NE(merged.dump().find("maxHp"), std::string::npos) << merged.dump();
  json definition = lsp.request("textDocument/definition",
                                {{"textDocument", {{"uri", inside}}}, {"position", {{"line", 1}, {"character", 12}}}});
  EXPECT_NE(definition.dump().find("tank.ini"), std::string::npos) << definition.dump();
  json tank = lsp.request("workspace/symbol", {{"query", "tank"}});
  EXPECT_FALSE(tank["result"].empty()) << tank.dump();
}

// The page's settings cannot make the server fetch an address or trust a key.
TEST_F(ServeServer, ThePageChoosesNoNoticeAddressNorKey) {
  std::atomic<int> asked{0};
  testing::HttpServer repo;
  repo.server().Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++asked;
    res.set_content("{}", "application/json");
  });
  repo.start();
  json notices = {{"baseAddress", repo.base()}, {"publisherKey", std::string(44, 'A')}};
  LspSession lsp(server->port(), cookie(), {{"notices", notices}});
  // A new version code reloads the package, which asks for the notice again.
  lsp.notify("workspace/didChangeConfiguration", {{"settings", {{"notices", notices}, {"versionCode", 61}}}});
  EXPECT_TRUE(lsp.request("shutdown", nullptr).contains("result"));
  repo.stop();
  EXPECT_EQ(asked, 0);
}

// The data a process holds (VmData: its heap and private writable mappings,
// what RLIMIT_DATA bounds), in KiB.
rlim_t dataKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmData:", 0) == 0) return std::stoul(line.substr(7));
  }
  return 0;
}

// A server in a child process, so that its limits (descriptors) are its own;
// the child ends with the test.
class ChildServer {
 public:
  // `dataHeadroom`: the child may hold that many bytes of data (RLIMIT_DATA)
  // beyond what it holds as the test forked it; 0: no limit.
  ChildServer(const fs::path& mod, const fs::path& page, rlim_t descriptors, size_t maxSessions = 8,
              size_t dataHeadroom = 0) {
    int ports[2];
    EXPECT_EQ(::pipe(ports), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ports[0]);
      rlimit low{descriptors, descriptors};
      if (descriptors && ::setrlimit(RLIMIT_NOFILE, &low) != 0) ::_exit(3);
      if (dataHeadroom) {
        rlimit data{dataKb(::getpid()) * 1024 + dataHeadroom, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_DATA, &data) != 0) ::_exit(3);
      }
      try {
        std::ostringstream log;
        ServeOptions options;
        options.modFolder = mod;
        options.pageDir = page;
        options.token = kToken;
        options.maxSessions = maxSessions;
        options.lsp.packageFile = UNITPACK_TEST_ARCHIVE;
        options.lsp.prefsFile = (page / "prefs.json").string();
        options.lsp.log = &log;
        WebServer server(options);
        int port = server.port();
        if (::write(ports[1], &port, sizeof port) != sizeof port) ::_exit(4);
        ::close(ports[1]);
        server.run();
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(0);
    }
    ::close(ports[1]);
    EXPECT_EQ(::read(ports[0], &port_, sizeof port_), static_cast<ssize_t>(sizeof port_));
    ::close(ports[0]);
  }
  ~ChildServer() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string cookie() const { return "unitpack-" + std::to_string(port_) + "=" + kToken; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// A connection that sends nothing.
int idleConnection(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

struct PageDir {
  ScratchDir dir{"serve-page"};
  PageDir() { dir.write("index.html", kIndex); }
};

// Idle connections by the thousand, more than the server has descriptors for,
// hold no one out: the server closes the longest idle ones for new ones and
// serves a request with the cookie at once.
TEST(ServeLimits, ARequestIsServedWhileAThousandIdleConnectionsAreOpen) {
  rlimit own{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
  if (own.rlim_max != RLIM_INFINITY && own.rlim_max < 1200) GTEST_SKIP() << "this test needs 1200 descriptors";
  rlimit raised = own;
  raised.rlim_cur = own.rlim_max == RLIM_INFINITY ? 4096 : std::min<rlim_t>(own.rlim_max, 4096);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &raised), 0);
  ModFixture mod;
  PageDir page;
  ChildServer server(mod.mod, page.dir.path(), 256);
  std::vector<int> idle;
  for (int i = 0; i < 1000; ++i) {
    int fd = idleConnection(server.port());
    ASSERT_GE(fd, 0) << i;
    idle.push_back(fd);
  }
  for (int round = 0; round < 3; ++round) {
    httplib::Client c("127.0.0.1", server.port());
    c.set_connection_timeout(10);
    c.set_read_timeout(10);
    auto res = c.Get("/api/files", {{"Cookie", server.cookie()}});
    ASSERT_TRUE(res) << "round " << round << ": " << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
    for (int i = 0; i < 100; ++i) idle.push_back(idleConnection(server.port()));
  }
  for (int fd : idle) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &own);
}

// A connection that never sends a request is closed once the wait for one has run out.
TEST(ServeLimits, AConnectionThatSendsNothingIsClosed) {
  ModFixture mod;
  PageDir page;
  std::ostringstream log;
  ServeOptions options;
  options.modFolder = mod.mod;
  options.pageDir = page.dir.path();
  options.token = kToken;
  options.idleSeconds = 1;
  options.lsp.packageFile = UNITPACK_TEST_ARCHIVE;
  options.lsp.log = &log;
  WebServer server(options);
  std::thread serving([&] { server.run(); });
  int fd = idleConnection(server.port());
  ASSERT_GE(fd, 0);
  timeval wait{30, 0};  // far past the wait for a request: only a server that never closes it fails
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  char byte;
  EXPECT_EQ(::recv(fd, &byte, 1, 0), 0) << "the server did not close the idle connection";
  ::close(fd);
  server.stop();
  serving.join();
}

// Language servers past the cap are refused with 503, and one that closes makes room.
TEST(ServeLimits, LanguageServersPastTheCapAreRefused) {
  ModFixture mod;
  PageDir page;
  ChildServer server(mod.mod, page.dir.path(), 0, 2);
  auto first = std::make_unique<LspClient>(server.port(), server.cookie());
  LspClient second(server.port(), server.cookie());
  try {
    LspClient third(server.port(), server.cookie());
    ADD_FAILURE() << "a third language server started";
  } catch (const beast::system_error& e) {
    EXPECT_EQ(e.code(), websocket::error::upgrade_declined);
  }
  first.reset();  // the page closes its socket
  bool admitted = false;
  for (int i = 0; i < 100 && !admitted; ++i) {
    try {
      LspClient again(server.port(), server.cookie());
      admitted = true;
    } catch (const beast::system_error&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  EXPECT_TRUE(admitted) << "a closed language server left no room";
}

// The resident memory of a process, in KiB.
long residentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Language servers that read a mod of 10 MB hold hundreds of MB; once their
// sockets close the server gives that memory back, round after round, rather
// than keep what the allocator freed.
TEST(ServeLimits, MemoryGoesBackWhenLanguageServersClose) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed memory on purpose";
#endif
  ModFixture mod;
  PageDir page;
  std::string big;
  while (big.size() < (5u << 20)) big += "[core]\nname: tank" + std::to_string(big.size()) + "\nmaxHp: 100\n\n";
  mod.dir.write("mod/units/big1.ini", big);
  mod.dir.write("mod/units/big2.ini", big);
  ChildServer server(mod.mod, page.dir.path(), 0, 8);
  long peak = 0, closed = 0;
  for (int round = 0; round < 3; ++round) {
    {
      std::vector<std::unique_ptr<LspSession>> sessions;
      for (int i = 0; i < 8; ++i) sessions.push_back(std::make_unique<LspSession>(server.port(), server.cookie()));
      for (auto& s : sessions) s->request("workspace/symbol", {{"query", "tank"}});  // each reads the whole mod
      peak = std::max(peak, residentKb(server.pid()));
    }
    // The sockets are closed; the server notices and ends each language server.
    closed = peak;
    for (int i = 0; i < 100 && closed > peak / 4; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      closed = residentKb(server.pid());
    }
  }
  EXPECT_GT(peak, 200 << 10) << "the sessions read less than the test expects";
  EXPECT_LT(closed, 128 << 10) << "after three rounds of sessions the server still holds " << closed << " KiB";
}

// A unit without findings, so that the diagnostics sent after each edit
// (which the page below does not read) stay small.
const std::string kFlood =
    "[core]\nname: flood\nprice: 1000\nmaxHp: 100\nmass: 100\nradius: 10\n[graphics]\nimage: NONE\n"
    "[attack]\ncanAttack: false\n[movement]\nmovementType: LAND\n";

// A page that sends edits faster than its language server serves them (each
// change followed by its diagnostics) is made to wait: the socket stops
// reading while messages wait, so the server's memory stays within a limit
// that the messages once outgrew, and every edit is served in order.
TEST(ServeLimits, APageThatWritesFasterThanItsLanguageServerServesWaits) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow counts against RLIMIT_DATA";
#endif
  ModFixture mod;
  PageDir page;
  // Where nothing held them back, the 100,000 edits below took the server from 18 MB to 250 MB.
  ChildServer server(mod.mod, page.dir.path(), 0, 8, size_t{96} << 20);
  LspClient client(server.port(), server.cookie());
  client.send(
      {{"jsonrpc", "2.0"},
       {"id", 1},
       {"method", "initialize"},
       {"params",
        {{"capabilities", {{"textDocument", {{"documentSymbol", {{"hierarchicalDocumentSymbolSupport", true}}}}}}},
         {"initializationOptions", {{"diagnosticsDelay", 0}}}}}});
  ASSERT_TRUE(client.answer(1).contains("result"));
  std::string uri = host::fileUri(fs::canonical(mod.mod).string()) + "/units/flood.ini";
  client.send(
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/didOpen"},
       {"params", {{"textDocument", {{"uri", uri}, {"languageId", "ini"}, {"version", 0}, {"text", kFlood}}}}}});
  constexpr int kEdits = 100000;
  for (int i = 1; i <= kEdits; ++i) {
    json change = {{"range", {{"start", {{"line", 2}, {"character", 7}}}, {"end", {{"line", 2}, {"character", 11}}}}},
                   {"text", std::to_string(1000 + i % 9000)}};
    client.send({{"jsonrpc", "2.0"},
                 {"method", "textDocument/didChange"},
                 {"params", {{"textDocument", {{"uri", uri}, {"version", i}}}, {"contentChanges", {change}}}}});
  }
  client.send({{"jsonrpc", "2.0"},
               {"id", 2},
               {"method", "textDocument/documentSymbol"},
               {"params", {{"textDocument", {{"uri", uri}}}}}});
  json symbols = client.answer(2);
  ASSERT_TRUE(symbols.contains("result")) << symbols.dump();
  std::string price = "\"detail\":\"" + std::to_string(1000 + kEdits % 9000) + "\",\"kind\"";
  EXPECT_NE(symbols.dump().find(price), std::string::npos) << symbols.dump();
}

}  // namespace
}  // namespace unitpack::serve
