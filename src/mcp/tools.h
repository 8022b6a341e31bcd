// The tools and resources of `unitpack mcp`: each tool a name, a description,
// the JSON Schemas of its arguments and of its result, and a function from
// the arguments to the structured result (the protocol's edge, so JSON here).
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "mcp/context.h"

namespace unitpack::mcp {

struct Tool {
  std::string name, title, description;
  nlohmann::json inputSchema, outputSchema;
  bool readOnly = true;
  // The structured result; throws ToolError for what the client asked wrongly or the mod lacks.
  std::function<nlohmann::json(Context&, const nlohmann::json& arguments)> call;
};
const std::vector<Tool>& tools();
const Tool* findTool(const std::string& name);

struct Resource {
  std::string uri, name, title, description, mimeType;
};
// The most resources one answer of resources/list holds.
inline constexpr size_t kResourcesPerPage = 100;
struct ResourcePage {
  std::vector<Resource> resources;
  std::optional<std::string> nextCursor;  // set when more follow: the cursor that asks for them
};
// The vocabulary of each section type, the documentation of the check codes,
// and the mod's files: the page after `cursor` ("" for the first). ToolError
// for a cursor this server did not give.
ResourcePage resources(Context& ctx, const std::string& cursor);
// {"uri", "mimeType", "text"} of a resource; nullopt when there is none at `uri` (ToolError for a path refused).
std::optional<nlohmann::json> readResource(Context& ctx, const std::string& uri);

}  // namespace unitpack::mcp
