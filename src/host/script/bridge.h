// What every library of the script host shares: the guard that turns a C++
// exception into a Lua error, the readers of arguments, Lua functions kept for
// later, and the userdata boxes in which host types live inside the state.
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/registry.h"
#include "host/script/state.h"

namespace unitpack::host::script {

// Runs `body` and turns a C++ exception into a Lua error. The body checks its
// arguments with the Lua API before it makes C++ objects, so that an argument
// error (a long jump) leaves nothing behind.
template <typename F>
int guarded(lua_State* L, F&& body) {
  char message[512];
  try {
    return body();
  } catch (const std::exception& e) {
    std::snprintf(message, sizeof message, "%s", e.what());
  }
  return luaL_error(L, "%s", message);
}

std::string str(lua_State* L, int i);
std::optional<std::string> optStr(lua_State* L, int i);

// A Lua function kept for later: a button action or an answer callback. It
// does not keep the state alive (a dialog kept inside the state holds one).
struct Ref {
  std::weak_ptr<State> st;
  int ref = LUA_NOREF;
  ~Ref();
  // Calls the function with what `pushArgs` pushes, as one entry from the host.
  void invoke(int nargs, const std::function<void(lua_State*)>& pushArgs, const std::string& what) const;
};

std::shared_ptr<Ref> keep(lua_State* L, int i);

// --- userdata types

template <typename T>
T* check(lua_State* L, int i, const char* type) {
  return static_cast<T*>(luaL_checkudata(L, i, type));
}

template <typename T>
int gc(lua_State* L) {
  auto* p = static_cast<T*>(lua_touserdata(L, 1));
  if (p) p->~T();
  return 0;
}

template <typename T, typename... A>
T* push(lua_State* L, const char* type, A&&... args) {
  void* mem = lua_newuserdatauv(L, sizeof(T), 0);
  T* p = new (mem) T(std::forward<A>(args)...);
  luaL_setmetatable(L, type);
  return p;
}

void defineType(lua_State* L, const char* type, const luaL_Reg* methods, lua_CFunction gcFn);

// Sets the functions of `functions` as globals.
void setGlobals(lua_State* L, const luaL_Reg* functions);

// Entries for `add`: a text, or an array of texts.
Entries entriesAt(lua_State* L, int i);
std::vector<std::string> textsAt(lua_State* L, int i);

}  // namespace unitpack::host::script
