// `unitpack mcp`: a Model Context Protocol server over standard input and
// output, for AI assistants. Messages are JSON-RPC 2.0, one a line. The
// server offers tools (tools.h: the checks, key look-ups, the merged unit,
// navigation, rename, completion, translation, the codes and the stat sheet)
// and resources (the vocabulary, the codes' docs, the mod's files), every
// path confined to the mod folder. A tool that fails answers with isError
// and a message; a malformed message gets a JSON-RPC error; the server goes on.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/context.h"

namespace unitpack::mcp {

// The most a message (one line) may hold. A longer one is read to its end
// without being kept and answered with a JSON-RPC error; the server goes on.
inline constexpr size_t kMaxMessageBytes = size_t{16} << 20;

// The protocol revisions the server speaks, newest first.
inline constexpr const char* kProtocolVersions[] = {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};

class Server {
 public:
  // Throws std::runtime_error when the mod folder is not one.
  explicit Server(ServerOptions options);
  // The answer to one line (a request's result or error), nullopt for a notification.
  std::optional<std::string> handleLine(std::string_view line);
  std::optional<nlohmann::json> handle(const nlohmann::json& message);
  bool initialized() const { return initialized_; }

 private:
  Context ctx_;
  bool initialized_ = false;
  nlohmann::json dispatch(const std::string& method, const nlohmann::json& params);
};

// Serves `in` until it ends, one message a line of at most kMaxMessageBytes; 0 then.
int serve(ServerOptions options, std::istream& in, std::ostream& out);

}  // namespace unitpack::mcp
