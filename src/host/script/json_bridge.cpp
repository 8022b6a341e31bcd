// The JSON bridge: JSON values as Lua values and back. Objects and arrays
// reach scripts as the host types JSONObject and JSONArray with typed getters;
// scalars as Lua scalars.
#include "host/script/json_bridge.h"

#include <cstdint>
#include <stdexcept>

#include "host/json_object.h"
#include "host/script/bridge.h"
#include "host/script/libraries.h"

namespace unitpack::host::script {

namespace {
constexpr const char* kJsonObject = "unitpack.JSONObject";
constexpr const char* kJsonArray = "unitpack.JSONArray";
}  // namespace

void pushJson(lua_State* L, const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::string: pushText(L, v.get_ref<const std::string&>()); break;
    case nlohmann::json::value_t::boolean: lua_pushboolean(L, v.get<bool>()); break;
    case nlohmann::json::value_t::number_integer: lua_pushinteger(L, v.get<lua_Integer>()); break;
    case nlohmann::json::value_t::number_unsigned:
      lua_pushinteger(L, static_cast<lua_Integer>(v.get<std::uint64_t>()));
      break;
    case nlohmann::json::value_t::number_float: lua_pushnumber(L, v.get<double>()); break;
    case nlohmann::json::value_t::object: pushHolding<JSONObject>(L, kJsonObject, jsonFootprint(v), v); break;
    case nlohmann::json::value_t::array: pushHolding<nlohmann::json>(L, kJsonArray, jsonFootprint(v), v); break;
    default: lua_pushnil(L);
  }
}

namespace {

// What a conversion to JSON may still make, counted as it makes it: a table
// that holds one long text a thousand times must not become a thousand copies
// of it outside the memory limit.
struct Budget {
  lua_State* L;
  size_t left;
  void spend(size_t bytes) {
    if (bytes > left) failForMemory(L);
    left -= bytes;
  }
};

constexpr size_t kNodeCost = 2 * sizeof(nlohmann::json);  // a value, with room for its array's growth
constexpr size_t kMemberCost = 96;                        // a member's map node and key

nlohmann::json convert(lua_State* L, int i, int depth, Budget& budget) {
  if (depth > 32) throw std::invalid_argument("a table nested too deeply");
  if (!lua_checkstack(L, 2)) throw std::runtime_error("the script's stack is full");
  i = lua_absindex(L, i);
  budget.spend(kNodeCost);
  switch (lua_type(L, i)) {
    case LUA_TNIL: return nullptr;
    case LUA_TBOOLEAN: return static_cast<bool>(lua_toboolean(L, i));
    case LUA_TNUMBER:
      if (lua_isinteger(L, i)) return static_cast<long long>(lua_tointeger(L, i));
      return lua_tonumber(L, i);
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, i, &n);
      budget.spend(bytesOf(std::string_view(s, n)));
      return std::string(s, n);
    }
    case LUA_TTABLE: {
      lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
      if (n > 0) {
        nlohmann::json a = nlohmann::json::array();
        for (lua_Integer k = 1; k <= n; ++k) {
          lua_rawgeti(L, i, k);
          a.push_back(convert(L, -1, depth + 1, budget));
          lua_pop(L, 1);
        }
        return a;
      }
      nlohmann::json o = nlohmann::json::object();
      lua_pushnil(L);
      while (lua_next(L, i)) {
        if (lua_type(L, -2) == LUA_TSTRING) {
          size_t kn = 0;
          const char* k = lua_tolstring(L, -2, &kn);
          budget.spend(kMemberCost + kn);
          o[std::string(k, kn)] = convert(L, -1, depth + 1, budget);
        }
        lua_pop(L, 1);
      }
      return o;
    }
    default:
      const nlohmann::json* held = nullptr;
      if (auto* obj = test<JSONObject>(L, i, kJsonObject)) held = &obj->json();
      if (auto* arr = test<nlohmann::json>(L, i, kJsonArray)) held = arr;
      if (!held) throw std::invalid_argument(std::string("a ") + luaL_typename(L, i) + " has no JSON form");
      budget.spend(jsonFootprint(*held));
      return *held;
  }
}

}  // namespace

nlohmann::json toJson(lua_State* L, int i) {
  Budget budget{L, memoryLeft(L)};
  return convert(L, i, 0, budget);
}

namespace {

// The member named by argument 2 of the JSONObject at 1, or null. Checks its
// arguments first, as every lookup here does, and makes no C++ object.
const nlohmann::json* objectMember(lua_State* L) {
  const nlohmann::json& o = check<JSONObject>(L, 1, kJsonObject)->json();
  size_t n = 0;
  const char* name = luaL_checklstring(L, 2, &n);
  auto it = o.find(std::string_view(name, n));
  return it == o.end() ? nullptr : &*it;
}

// The item at index argument 2 (from 0) of the JSONArray at 1, or null.
const nlohmann::json* arrayItem(lua_State* L) {
  auto* a = check<nlohmann::json>(L, 1, kJsonArray);
  lua_Integer i = luaL_checkinteger(L, 2);
  if (i < 0 || static_cast<size_t>(i) >= a->size()) return nullptr;
  return &(*a)[static_cast<size_t>(i)];
}

bool isAny(const nlohmann::json&) { return true; }
bool isString(const nlohmann::json& v) { return v.is_string(); }
bool isInt(const nlohmann::json& v) {
  return v.is_number_integer() && v.get<long long>() >= INT32_MIN && v.get<long long>() <= INT32_MAX;
}
bool isLong(const nlohmann::json& v) { return v.is_number_integer(); }
bool isNumber(const nlohmann::json& v) { return v.is_number(); }
bool isBool(const nlohmann::json& v) { return v.is_boolean(); }
bool isArray(const nlohmann::json& v) { return v.is_array(); }
bool isObject(const nlohmann::json& v) { return v.is_object(); }

using Lookup = const nlohmann::json* (*)(lua_State*);
using Kind = bool (*)(const nlohmann::json&);

// getX(name[, default]) of a JSONObject, getX(index[, default]) of a JSONArray:
// the value when it is of the kind, else the default, else nil. getDouble
// gives any number as a float.
template <Lookup lookup, Kind ok, bool asFloat = false>
int getter(lua_State* L) {
  const nlohmann::json* v = lookup(L);
  return guarded(L, [&] {
    if (v && ok(*v)) {
      if (asFloat) {
        lua_pushnumber(L, v->get<double>());
      } else {
        pushJson(L, *v);
      }
    } else if (!lua_isnoneornil(L, 3)) {
      lua_pushvalue(L, 3);
    } else {
      lua_pushnil(L);
    }
    return 1;
  });
}

template <Lookup lookup>
int has(lua_State* L) {
  lua_pushboolean(L, lookup(L) != nullptr);
  return 1;
}

int objToString(lua_State* L) {
  auto* o = check<JSONObject>(L, 1, kJsonObject);
  return guarded(L, [&] {
    pushText(L, o->json().dump());
    return 1;
  });
}

int arrLength(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(check<nlohmann::json>(L, 1, kJsonArray)->size()));
  return 1;
}

int jsonObjectNew(lua_State* L) {
  size_t n = 0;
  const char* text = luaL_checklstring(L, 1, &n);
  return guarded(L, [&] {
    std::optional<JSONObject> o;
    try {
      o = JSONObject::parse(std::string_view(text, n), memoryLeft(L));
    } catch (const JsonTooLarge&) {
      failForMemory(L);
    }
    if (!o) {
      lua_pushnil(L);
    } else {
      size_t held = jsonFootprint(o->json());
      pushHolding<JSONObject>(L, kJsonObject, held, std::move(*o));
    }
    return 1;
  });
}

const luaL_Reg kObjectMethods[] = {{"getString", getter<objectMember, isString>},
                                   {"getInt", getter<objectMember, isInt>},
                                   {"getLong", getter<objectMember, isLong>},
                                   {"getDouble", getter<objectMember, isNumber, true>},
                                   {"getBoolean", getter<objectMember, isBool>},
                                   {"getJSONArray", getter<objectMember, isArray>},
                                   {"getJSONObject", getter<objectMember, isObject>},
                                   {"has", has<objectMember>},
                                   {"toString", objToString},
                                   {nullptr, nullptr}};
const luaL_Reg kArrayMethods[] = {{"length", arrLength},
                                  {"get", getter<arrayItem, isAny>},
                                  {"getString", getter<arrayItem, isString>},
                                  {"getInt", getter<arrayItem, isInt>},
                                  {"getLong", getter<arrayItem, isLong>},
                                  {"getDouble", getter<arrayItem, isNumber, true>},
                                  {"getBoolean", getter<arrayItem, isBool>},
                                  {"getJSONArray", getter<arrayItem, isArray>},
                                  {"getJSONObject", getter<arrayItem, isObject>},
                                  {"has", has<arrayItem>},
                                  {nullptr, nullptr}};
const luaL_Reg kJsonFunctions[] = {{"JSONObject", jsonObjectNew}, {nullptr, nullptr}};

}  // namespace

void openJsonBridge(lua_State* L) {
  setGlobals(L, kJsonFunctions);
  defineType(L, kJsonObject, kObjectMethods, gc<JSONObject>);
  defineType(L, kJsonArray, kArrayMethods, gc<nlohmann::json>);
}

}  // namespace unitpack::host::script
