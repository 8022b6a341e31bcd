#include "serve/routes.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "host/text.h"
#include "model/graph.h"
#include "model/mod.h"
#include "model/table.h"
#include "serve/url.h"

namespace unitpack::serve {

namespace {

using nlohmann::json;

Response empty(const Request& req, http::status status) {
  Response res{status, req.version()};
  res.set(http::field::cache_control, "no-store");
  res.keep_alive(req.keep_alive());
  res.prepare_payload();
  return res;
}

Response withBody(const Request& req, http::status status, std::string body, std::string_view type) {
  Response res{status, req.version()};
  res.set(http::field::content_type, type);
  res.set(http::field::cache_control, "no-store");
  res.set("X-Content-Type-Options", "nosniff");
  res.set("Referrer-Policy", "no-referrer");
  res.keep_alive(req.keep_alive());
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

Response jsonAnswer(const Request& req, http::status status, const json& body) {
  return withBody(req, status, body.dump(), "application/json; charset=utf-8");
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

std::string_view contentType(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".svg") return "image/svg+xml";
  if (auto picture = pictureType(ext); !picture.empty()) return picture;
  if (ext == ".json" || ext == ".map") return "application/json";
  return "application/octet-stream";
}

// A file of the page: a plain name (no folders, no leading dot) in the page folder.
Response pageFile(const Site& site, const Request& req, std::string_view name) {
  bool plain = !name.empty() && name.front() != '.' &&
               name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") ==
                   std::string_view::npos;
  std::filesystem::path file = site.pageDir / std::string(name);
  std::ifstream in(file, std::ios::binary);
  if (!plain || !in) return empty(req, http::status::not_found);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  Response res = withBody(req, http::status::ok, std::move(bytes).str(), contentType(file));
  if (file.extension() == ".html") {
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
  return jsonAnswer(req, http::status::ok,
                    {{"name", site.folder.root().filename().string()},
                     {"rootUri", site.folder.rootUri()},
                     {"run", site.run},
                     {"files", files}});
}

Response readFile(const Site& site, const Request& req, const std::string& path) {
  FileProblem problem;
  auto text = site.folder.read(path, problem);
  if (!text) return problemAnswer(req, problem);
  Response res = withBody(req, http::status::ok, std::move(text->bytes), "text/plain; charset=utf-8");
  res.set(http::field::etag, "\"" + text->stamp + "\"");
  return res;
}

// A picture of the mod, as it is on disk; any other kind of file is refused.
Response readPicture(const Site& site, const Request& req, const std::string& path) {
  std::string_view type = pictureType(std::filesystem::path(path).extension().string());
  if (type.empty()) return jsonAnswer(req, http::status::unsupported_media_type, {{"error", "not a picture"}});
  FileProblem problem;
  auto bytes = site.folder.readBytes(path, problem);
  if (!bytes) return problemAnswer(req, problem);
  Response res = withBody(req, http::status::ok, std::move(*bytes), type);
  res.set("Content-Security-Policy", "default-src 'none'");
  return res;
}

// The stamp an If-Match header names, its quotes taken off; nullopt without one.
std::optional<std::string_view> ifMatch(const Request& req) {
  auto header = req.find(http::field::if_match);
  if (header == req.end()) return std::nullopt;
  std::string_view stamp = header->value();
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
  model::Mod mod(model::Mod::findRoot(site.folder.root()));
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

}  // namespace

std::optional<Response> refuse(const Site& site, const Request& req) {
  auto target = parseTarget(req.target());
  std::optional<std::string> queryToken;
  if (target) {
    if (auto it = target->query.find("token"); it != target->query.end()) queryToken = it->second;
  }
  if (!site.access.allows(queryToken, req[http::field::cookie])) return empty(req, http::status::unauthorized);
  // A browser says where a request comes from; only this server's own page may send one.
  auto origin = req.find(http::field::origin);
  if (origin != req.end() && origin->value() != "http://" + std::string(req[http::field::host])) {
    return empty(req, http::status::forbidden);
  }
  return std::nullopt;
}

Response respond(const Site& site, const Request& req) {
  auto target = parseTarget(req.target());
  if (!target) return empty(req, http::status::bad_request);
  bool tokenInQuery = target->query.count("token") > 0;
  const std::string& path = target->path;
  bool get = req.method() == http::verb::get;
  Response res;
  if (get && path == "/" && tokenInQuery) {
    // The token moves into the cookie and out of the address bar and history.
    res = empty(req, http::status::see_other);
    res.set(http::field::location, "/");
  } else if (get && path == "/") {
    res = pageFile(site, req, "index.html");
  } else if (path == "/api/files" && get) {
    res = fileList(site, req);
  } else if (path == "/api/file" && (get || req.method() == http::verb::put)) {
    auto file = target->query.find("path");
    if (file == target->query.end()) {
      res = jsonAnswer(req, http::status::bad_request, {{"error", "no path given"}});
    } else {
      res = get ? readFile(site, req, file->second) : writeFile(site, req, file->second);
    }
  } else if (path == "/api/drafts" && get) {
    res = draftList(site, req);
  } else if (path == "/api/draft" && (req.method() == http::verb::put || req.method() == http::verb::delete_)) {
    auto file = target->query.find("path");
    res = file == target->query.end() ? jsonAnswer(req, http::status::bad_request, {{"error", "no path given"}})
                                      : draft(site, req, file->second);
  } else if (path == "/api/raw" && get) {
    auto file = target->query.find("path");
    res = file == target->query.end() ? jsonAnswer(req, http::status::bad_request, {{"error", "no path given"}})
                                      : readPicture(site, req, file->second);
  } else if (path == "/api/table" && get) {
    res = tableAnswer(site, req);
  } else if (path == "/api/graph" && get) {
    auto file = target->query.find("path");
    res = graphAnswer(site, req, file == target->query.end() ? std::nullopt : std::optional<std::string>(file->second));
  } else if (get && path.size() > 1 && path.find('/', 1) == std::string::npos) {
    res = pageFile(site, req, std::string_view(path).substr(1));
  } else {
    res = empty(req, http::status::not_found);
  }
  if (tokenInQuery) res.set(http::field::set_cookie, site.access.setCookie());
  return res;
}

}  // namespace unitpack::serve
