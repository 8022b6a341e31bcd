// The web server of `unitpack serve` on any bytes a connection may send: they
// are read as requests with the server's limits, and every request gets an
// answer that can be written out; no answer without this run's cookie holds a
// byte of the mod, no answer holds a byte of the file outside the mod folder
// (named by a link in it, by ../ and by its absolute path), and nothing
// outside the folder is ever changed.
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <zlib.h>

#include "fuzz_support.h"
#include "serve/routes.h"
#include "serve/url.h"

namespace {

namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace http = beast::http;
using namespace unitpack;

// Seeds name this token in their Cookie header, so that the fuzzer reaches the routes behind it.
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kSecretName = "secretOutsideTheMod";
const std::string kSecret = "[core]\nname: " + kSecretName + "\n";

void put(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("unitpack-fuzz-http-" + std::to_string(::getpid()));
  std::ostringstream log;
  std::optional<serve::Site> site;
  Scratch() {
    fs::remove_all(dir);
    put(dir / "mod/units/tank.ini", "[core]\nname: tank\n");
    put(dir / "secret.ini", kSecret);
    fs::create_symlink(dir / "secret.ini", dir / "mod/out.ini");
    put(dir / "page/index.html", "<script src=\"app.js\"></script>");
    put(dir / "page/app.js", std::string(4096, ';'));
    site.emplace(serve::Site{serve::ModFolder(dir / "mod"), serve::Access(8080, kToken),
                             serve::PageFiles(dir / "page"), {"127.0.0.1:8080", "localhost:8080"}, log,
                             serve::ServeState(dir / "state", dir / "mod"), "1"});
  }
  // The folder goes when the process ends.
  ~Scratch() {
    site.reset();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

// The answer written out as the server writes it.
void writeOut(serve::Response& res) {
  http::response_serializer<http::string_body> sr(res);
  beast::error_code ec;
  while (!sr.is_done() && !ec) {
    sr.next(ec, [&](beast::error_code&, const auto& buffers) { sr.consume(beast::buffer_bytes(buffers)); });
  }
  if (ec) fuzz::fail("an answer does not write out: " + ec.message());
}

// An answer's body as sent, gunzipped when it is gzip.
std::string bodyOf(const serve::Response& res) {
  if (res[http::field::content_encoding] != "gzip") return res.body();
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) fuzz::fail("zlib");
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(res.body().data()));
  z.avail_in = static_cast<uInt>(res.body().size());
  char chunk[65536];
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) fuzz::fail("a gzip answer does not inflate");
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scratch& s = scratch();
  std::string_view bytes = fuzz::asText(data, size);
  // The secret's name sent in a save would come back from the mod itself.
  bool sendsTheName = bytes.find("OutsideTheMod") != std::string_view::npos;
  // Requests one after another, as on a kept-alive connection.
  while (!bytes.empty()) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(16u << 10);
    parser.body_limit(serve::ModFolder::kMaxFileBytes + (1u << 16));
    parser.eager(false);
    beast::error_code ec;
    size_t used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), ec);
    if (ec || !parser.is_header_done()) break;
    bytes.remove_prefix(used);
    if (parser.content_length().value_or(0) > serve::bodyLimit(parser.get())) break;  // 413, and the connection ends
    parser.body_limit(serve::bodyLimit(parser.get()));
    parser.eager(true);
    while (!parser.is_done() && !bytes.empty()) {
      used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), ec);
      if (ec == http::error::need_more && used == 0) break;
      if (ec && ec != http::error::need_more) break;
      bytes.remove_prefix(used);
    }
    if (!parser.is_done()) {
      if (parser.need_eof()) parser.put_eof(ec);
      if (!parser.is_done()) break;
    }
    serve::Request req = parser.release();
    bool withCookie = s.site->access.allows(req[http::field::cookie]);
    std::optional<serve::Response> res;
    if (beast::websocket::is_upgrade(req)) {
      res = serve::refuseUpgrade(*s.site, req);
      if (!res) break;  // the language server's socket takes the connection over
    } else {
      res = serve::answer(*s.site, req);
    }
    unsigned status = res->result_int();
    auto target = serve::parseTarget(req.target());
    if (!withCookie && (status == 200 || status == 304) && target && target->path.starts_with("/api/")) {
      fuzz::fail("a request without the cookie was answered " + std::to_string(status));
    }
    if (!sendsTheName && bodyOf(*res).find(kSecretName) != std::string::npos) {
      fuzz::fail("an answer holds the file outside the mod");
    }
    writeOut(*res);
  }
  if (slurp(s.dir / "secret.ini") != kSecret) fuzz::fail("a file outside the mod folder changed");
  return 0;
}
