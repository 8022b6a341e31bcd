// The JSON bridge of the script host: JSON values as Lua values and Lua values
// as JSON. These are the bridge's entry points; the functions scripts call
// (JSONObject and the getters of its objects and arrays) are opened by
// openJsonBridge (libraries.h), and a text reaches them as JSONObject(text)
// in script code run by a ScriptEngine. They work on a state a ScriptEngine
// made, inside a guarded call (bridge.h): they count what they make against
// its memory limit, and fail by C++ exceptions. No value they make nests
// deeper than kMaxJsonDepth (json_object.h).
#pragma once

#include <nlohmann/json.hpp>

struct lua_State;

namespace unitpack::host::script {

// Pushes `v`: a string, boolean or number as itself, an object as a
// JSONObject, an array as a JSONArray (a copy, charged to the memory limit),
// anything else as nil.
void pushJson(lua_State* L, const nlohmann::json& v);

// The value at stack index `i` as JSON: tables with 1..n as arrays, other
// tables as objects of their text keys, JSONObject and JSONArray as what they
// hold. Throws std::invalid_argument for a value without a JSON form (a
// function, say) and for tables nested more than 32 deep; stops the script
// for its memory (and throws) when the value would not fit in what is left.
nlohmann::json toJson(lua_State* L, int i);

}  // namespace unitpack::host::script
