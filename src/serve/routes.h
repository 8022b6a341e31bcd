// What the web server answers, on plain Beast messages: the page, the mod's
// files, the trade of the address's token for the cookie, and the checks every
// request passes first (the Host it names, the Origin it comes from, the token).
#pragma once

#include <boost/beast/http.hpp>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "serve/access.h"
#include "serve/mod_folder.h"
#include "serve/page_files.h"
#include "serve/serve_state.h"

namespace unitpack::serve {

namespace http = boost::beast::http;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

struct Site {
  ModFolder folder;
  Access access;
  PageFiles page;
  // The Host header values that name this server (lowercase, with the port):
  // the address it listens on, localhost for a loopback one, the addresses it
  // prints for a phone.
  std::vector<std::string> hosts;
  std::ostream& log;
  ServeState state;
  std::string run;  // tells this run from the one before, for a page that reconnects
};

// Bytes a request may carry: a saved file or draft, or the token traded for the cookie.
std::uint64_t bodyLimit(const Request& header);

// The answer to a request that is not a WebSocket upgrade. Without this run's
// cookie only the page's own files and the token's trade are served (401
// without a body otherwise); a Host that names another server gets 421, a
// request a browser sends from another origin 403. Text goes out gzipped when
// the browser accepts it; the page's hashed names are cached for good, the
// rest answered 304 while the ETag the browser holds is current.
Response answer(const Site& site, const Request& req);

// Whether the answer reads the whole mod (the stat sheet, the graph): the
// server makes it off the network thread, so that other requests are served
// meanwhile. answer() makes it too, with every check of the others.
bool scansTheMod(const Request& req);

// Why a WebSocket upgrade is refused (the same checks as answer(), and /lsp
// the only socket); nullopt when it may go on.
std::optional<Response> refuseUpgrade(const Site& site, const Request& req);

// The answer when the server has no room for another language server.
Response busy(const Request& req, const std::string& why);

}  // namespace unitpack::serve
