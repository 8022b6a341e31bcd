// The pieces every library of the script host shares (see bridge.h).
#include "host/script/bridge.h"

namespace unitpack::host::script {

void pushText(lua_State* L, std::string_view text) {
  safely(L, [&](lua_State* S) { lua_pushlstring(S, text.data(), text.size()); });
}

namespace {

// The text of the string on the top of the stack, popped.
std::string popText(lua_State* L) {
  size_t n = 0;
  const char* s = lua_tolstring(L, -1, &n);
  std::string out(s, n);
  lua_pop(L, 1);
  return out;
}

}  // namespace

std::optional<std::string> textOf(lua_State* L, int i) {
  if (lua_type(L, i) == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return std::string(s, n);
  }
  if (lua_type(L, i) != LUA_TNUMBER) return std::nullopt;
  // A number becomes a new string: an allocation, so a protected call.
  lua_pushvalue(L, i);
  safely(L, [](lua_State* S) { lua_tolstring(S, 1, nullptr); }, 1);
  return popText(L);
}

std::string str(lua_State* L, int i) {
  auto text = textOf(L, i);
  if (!text) throw BadArgument(i, "string", true);
  return std::move(*text);
}

std::optional<std::string> optStr(lua_State* L, int i) {
  if (lua_isnoneornil(L, i)) return std::nullopt;
  return str(L, i);
}

std::string displayed(lua_State* L, int i) {
  lua_pushvalue(L, i);
  safely(
      L,
      [](lua_State* S) {
        luaL_tolstring(S, 1, nullptr);
        lua_replace(S, 1);
      },
      1);
  return popText(L);
}

namespace {

// Each item of the array at `i`, raw, as a text; `what` names an item in the error.
template <typename Add>
void eachText(lua_State* L, int i, const char* what, Add&& add) {
  lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
  for (lua_Integer k = 1; k <= n; ++k) {
    lua_rawgeti(L, i, k);
    auto text = textOf(L, -1);
    lua_pop(L, 1);
    if (!text) throw std::invalid_argument(std::string("an ") + what + " of the array is not a text");
    add(std::move(*text));
  }
}

}  // namespace

Entries entriesAt(lua_State* L, int i) {
  if (lua_type(L, i) != LUA_TTABLE) return Entries(str(L, i));
  std::vector<Entry> items;
  eachText(L, i, "entry", [&](std::string text) { items.emplace_back(std::move(text)); });
  return Entries(std::move(items));
}

std::vector<std::string> textsAt(lua_State* L, int i) {
  std::vector<std::string> out;
  if (lua_type(L, i) != LUA_TTABLE) {
    out.push_back(str(L, i));
    return out;
  }
  eachText(L, i, "item", [&](std::string text) { out.push_back(std::move(text)); });
  return out;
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
  auto r = std::make_shared<Ref>();
  r->st = sharedStateOf(L);
  lua_pushvalue(L, i);
  safely(L, [&](lua_State* S) { r->ref = luaL_ref(S, LUA_REGISTRYINDEX); }, 1);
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
  seal(L, -1);
  lua_pop(L, 1);
}

void seal(lua_State* L, int index) {
  index = lua_absindex(L, index);
  lua_pushboolean(L, false);
  lua_setfield(L, index, "__metatable");
}

void setGlobals(lua_State* L, const luaL_Reg* functions) {
  lua_pushglobaltable(L);
  luaL_setfuncs(L, functions, 0);
  lua_pop(L, 1);
}

}  // namespace unitpack::host::script
