// The pieces every library of the script host shares (see bridge.h).
#include "host/script/bridge.h"

#include <stdexcept>

namespace unitpack::host::script {

std::string str(lua_State* L, int i) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, i, &n);
  return std::string(s, n);
}

std::optional<std::string> optStr(lua_State* L, int i) {
  if (lua_isnoneornil(L, i)) return std::nullopt;
  return str(L, i);
}

Ref::~Ref() {
  auto s = st.lock();
  if (s && s->L) luaL_unref(s->L, LUA_REGISTRYINDEX, ref);
}

void Ref::invoke(int nargs, const std::function<void(lua_State*)>& pushArgs, const std::string& what) const {
  auto s = st.lock();
  if (!s || !s->host || !s->L) return;
  int r = ref;
  s->enter(
      [&](lua_State* L) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, r);
        if (pushArgs) pushArgs(L);
      },
      nargs, what);
}

std::shared_ptr<Ref> keep(lua_State* L, int i) {
  luaL_checktype(L, i, LUA_TFUNCTION);
  lua_pushvalue(L, i);
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  auto r = std::make_shared<Ref>();
  r->st = sharedStateOf(L);
  r->ref = ref;
  return r;
}

void defineType(lua_State* L, const char* type, const luaL_Reg* methods, lua_CFunction gcFn) {
  luaL_newmetatable(L, type);
  lua_newtable(L);
  luaL_setfuncs(L, methods, 0);
  lua_setfield(L, -2, "__index");
  if (gcFn) {
    lua_pushcfunction(L, gcFn);
    lua_setfield(L, -2, "__gc");
  }
  lua_pop(L, 1);
}

void setGlobals(lua_State* L, const luaL_Reg* functions) {
  lua_pushglobaltable(L);
  luaL_setfuncs(L, functions, 0);
  lua_pop(L, 1);
}

Entries entriesAt(lua_State* L, int i) {
  if (lua_type(L, i) == LUA_TTABLE) {
    std::vector<Entry> items;
    lua_Integer n = luaL_len(L, i);
    for (lua_Integer k = 1; k <= n; ++k) {
      lua_geti(L, i, k);
      size_t len = 0;
      const char* s = lua_tolstring(L, -1, &len);
      if (!s) {
        lua_pop(L, 1);
        throw std::invalid_argument("an entry of the array is not a text");
      }
      items.emplace_back(std::string(s, len));
      lua_pop(L, 1);
    }
    return Entries(std::move(items));
  }
  return Entries(str(L, i));
}

std::vector<std::string> textsAt(lua_State* L, int i) {
  std::vector<std::string> out;
  if (lua_type(L, i) != LUA_TTABLE) {
    out.push_back(str(L, i));
    return out;
  }
  lua_Integer n = luaL_len(L, i);
  for (lua_Integer k = 1; k <= n; ++k) {
    lua_geti(L, i, k);
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    if (!s) {
      lua_pop(L, 1);
      throw std::invalid_argument("an item of the array is not a text");
    }
    out.emplace_back(s, len);
    lua_pop(L, 1);
  }
  return out;
}

}  // namespace unitpack::host::script
