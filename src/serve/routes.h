// What the web server answers, one function per kind of request, on plain
// Beast messages: the page, the mod's files, and the access check every
// request passes first.
#pragma once

#include <boost/beast/http.hpp>
#include <filesystem>
#include <iosfwd>
#include <string>

#include "serve/access.h"
#include "serve/mod_folder.h"
#include "serve/serve_state.h"

namespace unitpack::serve {

namespace http = boost::beast::http;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

struct Site {
  ModFolder folder;
  Access access;
  std::filesystem::path pageDir;
  std::ostream& log;
  ServeState state;
  std::string run;  // tells this run from the one before, for a page that reconnects
};

// 401 without a body unless the request carries this run's token; 403 when a
// browser sends it from another origin.
std::optional<Response> refuse(const Site& site, const Request& req);
// The answer to an allowed plain HTTP request.
Response respond(const Site& site, const Request& req);

}  // namespace unitpack::serve
