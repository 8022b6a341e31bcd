#include "serve/routes.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>

#include "host/text.h"
#include "model/graph.h"
#include "model/mod.h"
#include "model/table.h"
#include "serve/compress.h"
#include "serve/url.h"

namespace unitpack::serve {

namespace {

using nlohmann::json;

constexpr std::string_view kNoStore = "no-store";
constexpr std::string_view kRevalidate = "private, no-cache";  // kept, but asked again each time (ETag)
constexpr std::string_view kForGood = "public, max-age=31536000, immutable";
// A smaller body is sent as it is: gzip's header and the work would cost more than they save.
constexpr size_t kCompressFrom = 1024;

Response empty(const Request& req, http::status status) {
  Response res{status, req.version()};
  res.set(http::field::cache_control, kNoStore);
  res.keep_alive(req.keep_alive());
  res.prepare_payload();
  return res;
}

void securityHeaders(Response& res) {
  res.set("X-Content-Type-Options", "nosniff");
  res.set("Referrer-Policy", "no-referrer");
}

Response withBody(const Request& req, http::status status, std::string body, std::string_view type) {
  Response res{status, req.version()};
  res.set(http::field::content_type, type);
  res.set(http::field::cache_control, kNoStore);
  securityHeaders(res);
  res.keep_alive(req.keep_alive());
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

Response jsonAnswer(const Request& req, http::status status, const json& body) {
  return withBody(req, status, body.dump(-1, ' ', false, json::error_handler_t::replace),
                  "application/json; charset=utf-8");
}

// True when If-None-Match names `etag` (or is "*"); weak tags compare by their value.
bool notModified(const Request& req, std::string_view etag) {
  auto it = req.find(http::field::if_none_match);
  if (it == req.end()) return false;
  std::string_view list = it->value();
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string_view tag = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t')) tag.remove_prefix(1);
    while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) tag.remove_suffix(1);
    if (tag.starts_with("W/")) tag.remove_prefix(2);
    if (tag == "*" || tag == etag) return true;
  }
  return false;
}

// A 200 with a body that may be kept and asked again by its ETag: 304 while
// the browser's copy is current, gzipped when the browser takes gzip.
// `gzipped`: the body's gzip form made beforehand, if any.
Response representation(const Request& req, std::string body, std::string_view type, const std::string& etag,
                        std::string_view cacheControl, const std::string* gzipped = nullptr) {
  bool canCompress = compressible(type) && body.size() >= kCompressFrom;
  Response res{http::status::ok, req.version()};
  res.keep_alive(req.keep_alive());
  res.set(http::field::etag, etag);
  res.set(http::field::cache_control, cacheControl);
  if (canCompress) res.set(http::field::vary, "Accept-Encoding");
  securityHeaders(res);
  if (notModified(req, etag)) {
    res.result(http::status::not_modified);
    res.prepare_payload();
    return res;
  }
  res.set(http::field::content_type, type);
  if (canCompress && acceptsGzip(req[http::field::accept_encoding])) {
    std::string packed = gzipped && !gzipped->empty() ? *gzipped : gzip(body, body.size() > (1u << 20) ? 4 : 6);
    if (packed.size() < body.size()) {
      res.set(http::field::content_encoding, "gzip");
      body = std::move(packed);
    }
  }
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

Response problemAnswer(const Request& req, const FileProblem& p) {
  using Kind = FileProblem::Kind;
  http::status status = http::status::internal_server_error;
  switch (p.kind) {
    case Kind::BadPath: status = http::status::bad_request; break;
    case Kind::Outside: status = http::status::forbidden; break;
    case Kind::NotFound: status = http::status::not_found; break;
    case Kind::NotText: status = http::status::unsupported_media_type; break;
    case Kind::Changed: status = http::status::precondition_failed; break;
    case Kind::Failed: status = http::status::internal_server_error; break;
  }
  return jsonAnswer(req, status, {{"error", p.message}});
}

// The pictures a mod holds, which the page shows as pictures; "" for any other file.
std::string_view pictureType(std::string ext) {
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".gif") return "image/gif";
  if (ext == ".bmp") return "image/bmp";
  if (ext == ".webp") return "image/webp";
  return "";
}

Response pageFile(const Request& req, const PageFile& f, bool immutable) {
  Response res = representation(req, f.bytes, f.type, f.etag, immutable ? kForGood : kRevalidate, &f.gzipped);
  if (f.name == "index.html") {
    // CodeMirror adds its styles as style elements, hence 'unsafe-inline' for styles only.
    res.set("Content-Security-Policy",
            "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; connect-src 'self'; "
            "frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
  }
  return res;
}

Response fileList(const Site& site, const Request& req) {
  json files = json::array();
  for (const auto& f : site.folder.list()) files.push_back({{"path", f.path}, {"size", f.size}});
  std::string body = json({{"name", site.folder.root().filename().string()},
                           {"rootUri", site.folder.rootUri()},
                           {"run", site.run},
                           {"files", files}})
                         .dump(-1, ' ', false, json::error_handler_t::replace);
  std::string etag = "\"" + ModFolder::stampOf(body) + "\"";
  return representation(req, std::move(body), "application/json; charset=utf-8", etag, kRevalidate);
}

Response readFile(const Site& site, const Request& req, const std::string& path) {
  FileProblem problem;
  auto text = site.folder.read(path, problem);
  if (!text) return problemAnswer(req, problem);
  // The ETag is the stamp a save names in If-Match, whichever coding the text came in.
  return representation(req, std::move(text->bytes), "text/plain; charset=utf-8", "\"" + text->stamp + "\"",
                        kRevalidate);
}

// A picture of the mod, as it is on disk; any other kind of file is refused.
Response readPicture(const Site& site, const Request& req, const std::string& path) {
  std::string_view type = pictureType(std::filesystem::path(path).extension().string());
  if (type.empty()) return jsonAnswer(req, http::status::unsupported_media_type, {{"error", "not a picture"}});
  FileProblem problem;
  auto bytes = site.folder.readBytes(path, problem);
  if (!bytes) return problemAnswer(req, problem);
  std::string etag = "\"" + ModFolder::stampOf(*bytes) + "\"";
  Response res = representation(req, std::move(*bytes), type, etag, kRevalidate);
  res.set("Content-Security-Policy", "default-src 'none'");
  return res;
}

// The stamp an If-Match header names, its quotes taken off; nullopt without one.
std::optional<std::string_view> ifMatch(const Request& req) {
  auto header = req.find(http::field::if_match);
  if (header == req.end()) return std::nullopt;
  std::string_view stamp = header->value();
  if (stamp.starts_with("W/")) stamp.remove_prefix(2);
  if (stamp.size() >= 2 && stamp.front() == '"' && stamp.back() == '"') stamp = stamp.substr(1, stamp.size() - 2);
  return stamp;
}

// If-Match names the stamp the editor opened ("*": the user chose to overwrite).
// A save ends the file's draft.
Response writeFile(const Site& site, const Request& req, const std::string& path) {
  auto expected = ifMatch(req);
  if (!expected) {
    return jsonAnswer(req, http::status::precondition_required,
                      {{"error", "a save names the version it replaces (If-Match)"}});
  }
  FileProblem problem;
  auto stamp = site.folder.write(path, req.body(), *expected, problem);
  if (!stamp) {
    if (problem.kind == FileProblem::Kind::Failed) site.log << "unitpack serve: " << problem.message << '\n';
    return problemAnswer(req, problem);
  }
  site.state.dropDraft(path);
  Response res = jsonAnswer(req, http::status::ok, {{"stamp", *stamp}});
  res.set(http::field::etag, "\"" + *stamp + "\"");
  return res;
}

// The drafts of files still in the mod.
Response draftList(const Site& site, const Request& req) {
  json drafts = json::array();
  for (auto& d : site.state.drafts()) {
    FileProblem gone;
    if (!site.folder.locate(d.path, gone)) continue;
    drafts.push_back({{"path", d.path}, {"base", d.base}, {"text", std::move(d.text)}});
  }
  return jsonAnswer(req, http::status::ok, {{"drafts", drafts}});
}

// PUT keeps the unsaved text of a file of the mod (If-Match: the stamp it was
// opened with); DELETE drops it.
Response draft(const Site& site, const Request& req, const std::string& path) {
  FileProblem problem;
  if (!site.folder.locate(path, problem)) return problemAnswer(req, problem);
  if (req.method() == http::verb::delete_) {
    site.state.dropDraft(path);
    return jsonAnswer(req, http::status::ok, json::object());
  }
  auto base = ifMatch(req);
  if (!base)
    return jsonAnswer(req, http::status::precondition_required, {{"error", "a draft names its base (If-Match)"}});
  if (host::firstInvalidUtf8(req.body())) {
    return jsonAnswer(req, http::status::unsupported_media_type, {{"error", "a draft is UTF-8 text"}});
  }
  std::string error;
  if (!site.state.keepDraft({path, std::string(*base), req.body()}, error)) {
    site.log << "unitpack serve: cannot keep the draft of " << path << ": " << error << '\n';
    return jsonAnswer(req, http::status::internal_server_error, {{"error", error}});
  }
  return jsonAnswer(req, http::status::ok, json::object());
}

// The mod the folder belongs to, as it is on disk now.
model::Mod scannedMod(const Site& site) {
  // The mod's root is the folder or below it: a mod-info.txt above the folder is not looked at, and
  // nothing outside the folder is read.
  const std::filesystem::path& folder = site.folder.root();
  std::filesystem::path root = model::Mod::findRoot(folder);
  auto [f, r] = std::mismatch(folder.begin(), folder.end(), root.begin(), root.end());
  if (f != folder.end()) root = folder;
  model::Mod mod(root);
  mod.confine(folder);
  mod.scan();
  return mod;
}

// The stat sheet of the mod (model/table.h), for the table page.
Response tableAnswer(const Site& site, const Request& req) {
  model::Mod mod = scannedMod(site);
  json body = model::tableJson(mod, model::unitTable(mod));
  body.erase("root");
  return jsonAnswer(req, http::status::ok, body);
}

// The graph (model/graph.h) of the unit a file of the folder defines, or of the whole mod, as SVG.
Response graphAnswer(const Site& site, const Request& req, const std::optional<std::string>& path) {
  model::Mod mod = scannedMod(site);
  std::string unit;
  if (path) {
    FileProblem problem;
    if (!site.folder.locate(*path, problem)) return problemAnswer(req, problem);
    const model::ModFile* f = mod.file((site.folder.root() / *path).lexically_normal());
    if (!f) return jsonAnswer(req, http::status::not_found, {{"error", *path + ": not a unit or template file"}});
    if (f->unitName.empty()) {
      return jsonAnswer(req, http::status::not_found, {{"error", *path + ": defines no unit ([core] name)"}});
    }
    unit = f->unitName;
  }
  auto graph = model::modGraph(mod, unit);
  if (!graph) return jsonAnswer(req, http::status::not_found, {{"error", "no unit " + unit}});
  std::string error;
  auto svg = model::dotToSvg(model::graphDot(*graph), error);
  if (!svg) {
    site.log << "unitpack serve: " << error << '\n';
    return jsonAnswer(req, http::status::internal_server_error, {{"error", error}});
  }
  return withBody(req, http::status::ok, std::move(*svg), "image/svg+xml");
}

// The token from the address, traded for the cookie: the page posts it once and
// then drops it from the address bar and the history.
Response session(const Site& site, const Request& req) {
  std::string_view token = req.body();
  while (!token.empty() && (token.back() == '\n' || token.back() == '\r' || token.back() == ' ')) {
    token.remove_suffix(1);
  }
  if (!site.access.matches(token)) return empty(req, http::status::unauthorized);
  Response res = empty(req, http::status::no_content);
  res.set(http::field::set_cookie, site.access.setCookie());
  return res;
}

// The checks every request passes before its route: the Host it names, the
// Origin a browser says it comes from.
std::optional<Response> refuseForeign(const Site& site, const Request& req) {
  auto host = req.find(http::field::host);
  if (host == req.end()) return empty(req, http::status::bad_request);
  std::string named = host::asciiLower(host->value());
  bool ours = false;
  for (const auto& h : site.hosts) ours = ours || h == named;
  if (!ours) {
    Response res = empty(req, http::status::misdirected_request);
    res.keep_alive(false);
    return res;
  }
  // A browser says where a request comes from; only this server's own page may send one.
  auto origin = req.find(http::field::origin);
  if (origin != req.end() && host::asciiLower(origin->value()) != "http://" + named)
    return empty(req, http::status::forbidden);
  return std::nullopt;
}

}  // namespace

std::uint64_t bodyLimit(const Request& header) {
  if (header.method() == http::verb::put) return ModFolder::kMaxFileBytes + (1u << 16);
  if (header.method() == http::verb::post) return 1024;
  return 0;
}

Response answer(const Site& site, const Request& req) {
  if (auto refused = refuseForeign(site, req)) return std::move(*refused);
  auto target = parseTarget(req.target());
  if (!target) return empty(req, http::status::bad_request);
  const std::string& path = target->path;
  bool get = req.method() == http::verb::get;
  // The page itself holds nothing of the mod: it is served to anyone who names this server.
  if (get && path == "/") {
    bool immutable = false;
    return pageFile(req, *site.page.find("index.html", immutable), false);
  }
  if (get && path.size() > 1 && path.find('/', 1) == std::string::npos) {
    bool immutable = false;
    if (const PageFile* f = site.page.find(std::string_view(path).substr(1), immutable)) {
      return pageFile(req, *f, immutable);
    }
  }
  if (path == "/api/session" && req.method() == http::verb::post) return session(site, req);
  if (!site.access.allows(req[http::field::cookie])) return empty(req, http::status::unauthorized);
  if (path == "/api/files" && get) return fileList(site, req);
  if (path == "/api/file" && (get || req.method() == http::verb::put)) {
    auto file = target->query.find("path");
    if (file == target->query.end()) return jsonAnswer(req, http::status::bad_request, {{"error", "no path given"}});
    return get ? readFile(site, req, file->second) : writeFile(site, req, file->second);
  }
  if (path == "/api/drafts" && get) return draftList(site, req);
  if (path == "/api/draft" && (req.method() == http::verb::put || req.method() == http::verb::delete_)) {
    auto file = target->query.find("path");
    if (file == target->query.end()) return jsonAnswer(req, http::status::bad_request, {{"error", "no path given"}});
    return draft(site, req, file->second);
  }
  if (path == "/api/raw" && get) {
    auto file = target->query.find("path");
    if (file == target->query.end()) return jsonAnswer(req, http::status::bad_request, {{"error", "no path given"}});
    return readPicture(site, req, file->second);
  }
  if (path == "/api/table" && get) return tableAnswer(site, req);
  if (path == "/api/graph" && get) {
    auto file = target->query.find("path");
    return graphAnswer(site, req,
                       file == target->query.end() ? std::nullopt : std::optional<std::string>(file->second));
  }
  return empty(req, http::status::not_found);
}

bool scansTheMod(const Request& req) {
  if (req.method() != http::verb::get) return false;
  auto target = parseTarget(req.target());
  return target && (target->path == "/api/table" || target->path == "/api/graph");
}

std::optional<Response> refuseUpgrade(const Site& site, const Request& req) {
  if (auto refused = refuseForeign(site, req)) return refused;
  if (!site.access.allows(req[http::field::cookie])) return empty(req, http::status::unauthorized);
  auto target = parseTarget(req.target());
  if (!target || target->path != "/lsp") {
    Response res = empty(req, http::status::not_found);
    res.keep_alive(false);
    return res;
  }
  return std::nullopt;
}

Response busy(const Request& req, const std::string& why) {
  Response res = jsonAnswer(req, http::status::service_unavailable, {{"error", why}});
  res.set(http::field::retry_after, "5");
  res.keep_alive(false);
  return res;
}

}  // namespace unitpack::serve
