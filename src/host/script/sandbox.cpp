// The sandbox: the base library without what reaches files, processes,
// modules or the collector, its error-catching and code-loading functions
// replaced by versions that a stopped script cannot escape, and the global
// table's fallback to the names the package defined.
#include "host/host.h"
#include "host/script/bridge.h"
#include "host/script/json_bridge.h"
#include "host/script/libraries.h"

extern "C" {
#include <lualib.h>
}

namespace unitpack::host::script {
namespace {

// The package's own globals, reachable from script text.

nlohmann::json argAsValue(lua_State* L, int i) { return toJson(L, i); }

int callPackageFunction(lua_State* L) {
  Host* h = hostOf(L);
  const char* name = lua_tostring(L, lua_upvalueindex(1));
  return guarded(L, [&] {
    Args args;
    for (int i = 1; i <= lua_gettop(L); ++i) args.push_back(argAsValue(L, i));
    Value result = h->globals().call(name, args);
    lua_settop(L, 0);
    pushJson(L, result);
    return 1;
  });
}

// __index of the global table: names the package defined (its functions and values).
int globalsIndex(lua_State* L) {
  Host* h = stateOf(L)->host;
  if (!h || lua_type(L, 2) != LUA_TSTRING) return 0;
  const char* name = lua_tostring(L, 2);
  return guarded(L, [&] {
    if (h->globals().defined(name)) {
      lua_pushvalue(L, 2);
      lua_pushcclosure(L, callPackageFunction, 1);
      return 1;
    }
    if (const Value* v = h->globals().get(name)) {
      pushJson(L, *v);
      return 1;
    }
    return 0;
  });
}

// The sandbox's own versions of the base functions that catch errors or load code.

// pcall that cannot catch a stopped script.
int safePcall(lua_State* L) {
  luaL_checkany(L, 1);
  int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  if (stateOf(L)->stopped) return lua_error(L);
  lua_pushboolean(L, status == LUA_OK);
  lua_insert(L, 1);
  return lua_gettop(L);
}

// The message handler of xpcall, run only while the script may go on: an
// error raised by the instruction hook reaches the handler with the hook off,
// so a stopped script never gets into script code from here.
int guardedHandler(lua_State* L) {
  if (stateOf(L)->stopped) return 1;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

int safeXpcall(lua_State* L) {
  int n = lua_gettop(L);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_pushcclosure(L, guardedHandler, 1);
  lua_replace(L, 1);
  lua_replace(L, 2);  // 1: handler, 2: function
  int status = lua_pcall(L, n - 2, LUA_MULTRET, 1);
  if (stateOf(L)->stopped) return lua_error(L);
  lua_pushboolean(L, status == LUA_OK);
  lua_replace(L, 1);
  return lua_gettop(L);
}

// setmetatable without finalizers: the host runs __gc with the instruction
// hook off, so a finalizer could run for ever.
int safeSetmetatable(lua_State* L) {
  if (lua_type(L, 2) == LUA_TTABLE && lua_getfield(L, 2, "__gc") != LUA_TNIL) {
    return luaL_error(L, "__gc metamethods are not available to scripts");
  }
  lua_settop(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, 2, 1);
  return 1;
}

// load of text chunks only (no precompiled code).
int safeLoad(lua_State* L) {
  luaL_checkany(L, 1);
  if (lua_gettop(L) < 3) lua_settop(L, 3);
  lua_pushliteral(L, "t");
  lua_replace(L, 3);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Strings share one metatable across every script of the state. Its methods
// come from a copy of the string library that no script can reach, and the
// metatable is sealed: no script changes what ("x"):find means for the next.
void sealStringMetatable(lua_State* L) {
  lua_pushliteral(L, "");
  lua_getmetatable(L, -1);
  lua_newtable(L);
  lua_getglobal(L, LUA_STRLIBNAME);
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_settable(L, -5);
  }
  lua_pop(L, 1);
  lua_setfield(L, -2, "__index");
  seal(L, -1);
  lua_pop(L, 2);
}

const char* const kRemoved[] = {"dofile", "loadfile", "collectgarbage", "require"};
// Base functions wrapped: each wrapper calls the original, its upvalue.
const luaL_Reg kWrapped[] = {{"load", safeLoad}, {"setmetatable", safeSetmetatable}, {nullptr, nullptr}};
const luaL_Reg kReplaced[] = {{"pcall", safePcall}, {"xpcall", safeXpcall}, {nullptr, nullptr}};

}  // namespace

void openSandbox(lua_State* L) {
  luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
  luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
  luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
  luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
  luaL_requiref(L, LUA_UTF8LIBNAME, luaopen_utf8, 1);
  lua_pop(L, 5);

  lua_pushglobaltable(L);
  for (const char* name : kRemoved) {
    lua_pushnil(L);
    lua_setfield(L, -2, name);
  }
  for (const luaL_Reg* w = kWrapped; w->name; ++w) {
    lua_getfield(L, -1, w->name);
    lua_pushcclosure(L, w->func, 1);
    lua_setfield(L, -2, w->name);
  }
  luaL_setfuncs(L, kReplaced, 0);
  lua_getfield(L, -1, LUA_STRLIBNAME);
  lua_pushnil(L);
  lua_setfield(L, -2, "dump");
  lua_pop(L, 1);
  openPatterns(L);

  lua_newtable(L);
  lua_pushcfunction(L, globalsIndex);
  lua_setfield(L, -2, "__index");
  seal(L, -1);
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
  sealStringMetatable(L);
}

}  // namespace unitpack::host::script
