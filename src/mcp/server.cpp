/*
 * Reads JSON-RPC messages one line at a time and writes one line for each answer. serve cuts the
 * input into lines, handleLine parses a line, handle checks the envelope (id, method, params) and
 * dispatch runs the method. Failures go two ways: an RpcError becomes a JSON-RPC error, while a
 * tool's own failure becomes an ordinary result marked isError. Requests run one after another
 * over the same Context, so the loaded package carries over from one to the next.
 */
#include "mcp/server.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "mcp/tools.h"

namespace unitpack::mcp {

namespace {

using nlohmann::json;

// A JSON-RPC error to answer with.
struct RpcError {
  // The codes used are JSON-RPC's own: -32700 unparsable, -32600 bad envelope, -32601 unknown
  // method, -32602 bad params, -32603 internal; -32002 is the protocol's "resource not found".
  int code;
  std::string message;
};

// The id is null when the message was refused before a usable id was found.
json errorAnswer(const json& id, const RpcError& e) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", e.code}, {"message", e.message}}}};
}

json toolList() {
  json list = json::array();
  for (const auto& t : tools()) {
    list.push_back(
        {{"name", t.name},
         {"title", t.title},
         {"description", t.description},
         {"inputSchema", t.inputSchema},
         {"outputSchema", t.outputSchema},
         {"annotations", {{"readOnlyHint", t.readOnly}, {"destructiveHint", false}, {"openWorldHint", false}}}});
  }
  return {{"tools", list}};
}

json toolFailure(const std::string& message) {
  // json::array makes the content a list holding one block; the inner braces, being pairs that
  // start with a string, become that block's object.
  return {{"content", json::array({{{"type", "text"}, {"text", message}}})}, {"isError", true}};
}

}  // namespace

Server::Server(ServerOptions options) : ctx_(std::move(options)) {}

json Server::dispatch(const std::string& method, const json& params) {
  if (method == "initialize") {
    std::string asked = params.value("protocolVersion", "");
    // A revision from the list is echoed back; an unknown or missing one gets the first of the
    // list, the newest, and the client decides whether it can go on with that.
    std::string chosen = kProtocolVersions[0];
    for (const char* v : kProtocolVersions) {
      if (asked == v) chosen = v;
    }
    initialized_ = true;
    return {{"protocolVersion", chosen},
            {"capabilities", {{"tools", {{"listChanged", false}}}, {"resources", {{"listChanged", false}}}}},
            {"serverInfo", {{"name", "unitpack"}, {"title", "unitpack: the game's unit files"}, {"version", "0.1.0"}}},
            {"instructions",
             "Tools over one mod of the game's unit files (INI text: [core], [turret_NAME] sections, key: value "
             "lines). Paths are relative to the mod folder; lines and columns are 1-based, columns in characters. "
             "Start with check for what is wrong, lookup_keys for what a key means, merged_unit for what a unit "
             "inherits, table for the stats of every unit."}};
  }
  if (method == "ping") return json::object();
  if (method == "tools/list") return toolList();
  if (method == "tools/call") {
    std::string name = params.value("name", "");
    const Tool* tool = findTool(name);
    if (!tool) throw RpcError{-32602, "no tool " + name};
    // Missing or non-object arguments become an empty object, so the tools can search args without
    // testing its type and report what is missing in their own words.
    json args = params.contains("arguments") && params["arguments"].is_object() ? params["arguments"] : json::object();
    try {
      json result = tool->call(ctx_, args);
      // The result goes out twice: as text for clients that read content alone, and as
      // structuredContent to match the tool's outputSchema.
      return {{"content", json::array({{{"type", "text"}, {"text", result.dump()}}})}, {"structuredContent", result}};
    } catch (const ToolError& e) {
      // ToolError does not derive from std::exception and so needs its own handler. It is an
      // expected failure and is not logged; the handler after it logs.
      return toolFailure(e.message);
    } catch (const std::exception& e) {
      if (ctx_.options().log)
        *ctx_.options().log << "unitpack mcp: internal error in " << name << ": " << e.what() << '\n';
      return toolFailure(std::string("internal error: ") + e.what());
    }
  }
  if (method == "resources/list") {
    auto cursor = params.find("cursor");
    // A null cursor means the same as none: the first page.
    if (cursor != params.end() && !cursor->is_string() && !cursor->is_null()) {
      throw RpcError{-32602, "cursor is a string: the nextCursor of an earlier answer"};
    }
    ResourcePage page;
    try {
      page = resources(ctx_, cursor != params.end() && cursor->is_string() ? cursor->get<std::string>() : "");
    } catch (const ToolError& e) {
      // A resource listing has no isError form as tools have, so a bad cursor is answered as bad
      // params.
      throw RpcError{-32602, e.message};
    }
    json list = json::array();
    for (const auto& r : page.resources) {
      list.push_back({{"uri", r.uri},
                      {"name", r.name},
                      {"title", r.title},
                      {"description", r.description},
                      {"mimeType", r.mimeType}});
    }
    json answer = {{"resources", list}};
    if (page.nextCursor) answer["nextCursor"] = *page.nextCursor;
    return answer;
  }
  if (method == "resources/templates/list") {
    return {{"resourceTemplates",
             json::array({{{"uriTemplate", "unitpack://files/{path}"},
                           {"name", "files"},
                           {"title", "A file of the mod"},
                           {"description", "Any file under the mod folder, by its path relative to it"},
                           {"mimeType", "text/plain"}},
                          {{"uriTemplate", "unitpack://vocabulary/{node}"},
                           {"name", "vocabulary"},
                           {"title", "The keys of a section type"},
                           {"mimeType", "application/json"}}})}};
  }
  if (method == "resources/read") {
    std::string uri = params.value("uri", "");
    try {
      auto r = readResource(ctx_, uri);
      // This RpcError passes the handler below, which catches ToolError, and reaches handle with
      // its own code.
      if (!r) throw RpcError{-32002, "no resource " + uri};
      return {{"contents", json::array({*r})}};
    } catch (const ToolError& e) {
      throw RpcError{-32602, e.message};
    }
  }
  throw RpcError{-32601, "no method " + method};
}

// The id is settled first so that later errors can carry it. A message without an id is a
// notification: it gets no answer even when malformed, and it is not dispatched.
std::optional<json> Server::handle(const json& message) {
  if (!message.is_object()) return errorAnswer(nullptr, {-32600, "a message is a JSON object"});
  bool request = message.contains("id");
  json id = request ? message["id"] : json(nullptr);
  // An id of null or 1.5 is refused here; since it cannot be echoed, the answer carries null.
  if (request && !id.is_string() && !id.is_number_integer()) {
    return errorAnswer(nullptr, {-32600, "a request's id is a string or a whole number"});
  }
  auto method = message.find("method");
  if (method == message.end() || !method->is_string()) {
    // A response to a request of ours: the server sends none, so there is nothing to match.
    if (message.contains("result") || message.contains("error")) return std::nullopt;
    return request ? std::optional<json>(errorAnswer(id, {-32600, "a request names its method"})) : std::nullopt;
  }
  json params = message.contains("params") ? message["params"] : json::object();
  if (!params.is_object()) {
    return request ? std::optional<json>(errorAnswer(id, {-32602, "params is a JSON object"})) : std::nullopt;
  }
  if (!request) return std::nullopt;  // notifications/initialized, cancelled: nothing to answer
  try {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", dispatch(*method, params)}};
  } catch (const RpcError& e) {
    return errorAnswer(id, e);
  } catch (const std::exception& e) {
    if (ctx_.options().log) *ctx_.options().log << "unitpack mcp: internal error: " << e.what() << '\n';
    return errorAnswer(id, {-32603, std::string("internal error: ") + e.what()});
  }
}

std::optional<std::string> Server::handleLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  if (line.empty()) return std::nullopt;
  // With exceptions turned off, a parse failure comes back as a discarded value.
  json message = json::parse(line, nullptr, false);
  if (message.is_discarded()) return errorAnswer(nullptr, {-32700, "not JSON"}).dump();
  if (message.is_array())
    return errorAnswer(nullptr, {-32600, "batches are not taken; send one message a line"}).dump();
  auto answer = handle(message);
  if (!answer) return std::nullopt;
  // Without indentation the answer stays on one line, as the framing needs. Bytes that are not
  // UTF-8 are replaced, because a throw here would be outside handle's handlers and end serve.
  return answer->dump(-1, ' ', false, json::error_handler_t::replace);
}

namespace {

enum class LineRead { Line, TooLarge, End };

// The next line of `in` into `line`, without its end; a line past `most`
// bytes is read to its end and dropped (TooLarge), so that no message holds
// more memory than the cap.
LineRead readLine(std::istream& in, std::string& line, size_t most) {
  line.clear();
  bool any = false, tooLarge = false;
  char chunk[1 << 14];
  for (;;) {
    // Stores at most 16383 characters a pass. A line of 20000 takes two: the first fills the chunk
    // and sets failbit, the second counts 3618 with the newline, of which 3617 are stored.
    in.getline(chunk, sizeof chunk);
    auto got = static_cast<size_t>(in.gcount());
    // Input that ends just after a full chunk still gives the line gathered so far; End is
    // returned when nothing was read for this line.
    if (in.bad() || (got == 0 && in.eof())) {
      if (!any) return LineRead::End;
      return tooLarge ? LineRead::TooLarge : LineRead::Line;
    }
    any = true;
    bool filled = in.fail() && !in.eof();  // the chunk is full and the line goes on
    bool ended = !in.fail() && !in.eof();  // the newline was taken (and counted)
    size_t stored = ended ? got - 1 : got;
    if (!tooLarge && line.size() + stored <= most) {
      line.append(chunk, stored);
    } else {
      tooLarge = true;
      // The swap gives the memory back, which clear() need not do. tooLarge then stays set, so the
      // rest of the line is read and dropped and the next call starts at the next message.
      std::string().swap(line);
    }
    if (!filled) return tooLarge ? LineRead::TooLarge : LineRead::Line;
    // A full chunk left failbit set, and getline would read nothing more while it is.
    in.clear();
  }
}

}  // namespace

int serve(ServerOptions options, std::istream& in, std::ostream& out) {
  Server server(std::move(options));
  std::string line;
  for (;;) {
    LineRead read = readLine(in, line, kMaxMessageBytes);
    if (read == LineRead::End) break;
    std::optional<std::string> answer;
    if (read == LineRead::TooLarge) {
      // Shifting by 20 turns bytes into MiB: 16 << 20 is shown as 16. The line was not kept, so
      // its id is unknown and the answer carries null.
      answer = errorAnswer(nullptr, {-32600, "a message may hold at most " + std::to_string(kMaxMessageBytes >> 20) +
                                                 " MiB; this one holds more and was dropped unread"})
                   .dump();
    } else {
      answer = server.handleLine(line);
    }
    if (answer) {
      out << *answer << '\n';
      // A client on a pipe waits for this answer before it sends more; left in the buffer, it
      // could leave both sides waiting.
      out.flush();
    }
  }
  return 0;
}

}  // namespace unitpack::mcp
