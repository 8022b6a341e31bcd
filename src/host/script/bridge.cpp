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
  safely(
      L, [](lua_State* S) { lua_tolstring(S, 1, nullptr); }, 1);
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

std::string Keeping::text(int i) {
  std::string t = str(L_, i);
  count(bytesOf(t));
  return t;
}

void Keeping::count(size_t bytes) {
  charge(L_, bytes);
  bytes_ += bytes;
}

void Keeping::done() {
  keepForGood(L_, bytes_);
  bytes_ = 0;
}

namespace {

// Each item of the array at `i`, raw, as a text; `what` names an item in the error.
template <typename Add>
void eachText(Keeping& keep, int i, const char* what, Add&& add) {
  lua_State* L = keep.state();
  lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
  for (lua_Integer k = 1; k <= n; ++k) {
    lua_rawgeti(L, i, k);
    auto text = textOf(L, -1);
    lua_pop(L, 1);
    if (!text) throw std::invalid_argument(std::string("an ") + what + " of the array is not a text");
    keep.count(bytesOf(*text));
    add(std::move(*text));
  }
}

}  // namespace

Entries entriesAt(Keeping& keep, int i) {
  if (lua_type(keep.state(), i) != LUA_TTABLE) return Entries(keep.text(i));
  std::vector<Entry> items;
  eachText(keep, i, "entry", [&](std::string text) { items.emplace_back(std::move(text)); });
  return Entries(std::move(items));
}

std::vector<std::string> textsAt(Keeping& keep, int i) {
  std::vector<std::string> out;
  if (lua_type(keep.state(), i) != LUA_TTABLE) {
    out.push_back(keep.text(i));
    return out;
  }
  eachText(keep, i, "item", [&](std::string text) { out.push_back(std::move(text)); });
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
  safely(
      L, [&](lua_State* S) { r->ref = luaL_ref(S, LUA_REGISTRYINDEX); }, 1);
  return r;
}

void hold(lua_State* L, int index, size_t bytes) {
  auto* header = static_cast<BoxHeader*>(lua_touserdata(L, index));
  charge(L, bytes);
  header->held += bytes;
}

void holdExactly(lua_State* L, int index, size_t bytes) {
  auto* header = static_cast<BoxHeader*>(lua_touserdata(L, index));
  if (bytes > header->held) {
    charge(L, bytes - header->held);
  } else {
    release(L, header->held - bytes);
  }
  header->held = bytes;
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
