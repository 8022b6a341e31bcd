/*
 * Runs package scripts in a restricted Lua state and exposes the host to them as global functions
 * and userdata types. Calls from the host go through State::enter, which makes them protected
 * calls, applies the instruction and memory limits and logs failures. Calls from Lua arrive in
 * small C functions that check their arguments, fetch the Host through the state's extra space,
 * and do the C++ work inside guarded. Lua functions handed over as callbacks become Ref objects
 * and come back later through enter. ScriptEngine owns the State, which closes the Lua state when
 * its last owner goes.
 */
#include "host/script.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>

#include "host/host.h"
#include "host/signature.h"

namespace unitpack::host {

// Everything the C functions of the state reach through the state's extra space.
struct ScriptEngine::State {
  // Set once lua_newstate has succeeded, and null again while the state is being closed.
  lua_State* L = nullptr;
  Host* host = nullptr;  // null once the host is gone: late callbacks do nothing
  ScriptLimits limits;
  // Bytes Lua holds at present, as counted by allocate. It follows live blocks, so enter does not
  // reset it between runs as it does the instruction count.
  size_t memory = 0;
  // Counted in steps of kHookEvery since the outermost entry began.
  long long executed = 0;
  int depth = 0;         // entries from the host under way
  bool stopped = false;  // a limit was reached: nothing may catch the error
  // Lasts for one outermost entry; enter carries it over into `exhausted`, which then stays set.
  bool outOfMemory = false;
  bool exhausted = false;  // a run was stopped for its memory
  std::string stopReason;

  // lua_close runs the __gc methods, which can destroy dialogs and with them kept Refs. Those find
  // their weak pointer expired, so they leave the closing state alone. allocate is still called
  // during the close and uses `memory` and `limits`, which is why closing belongs in the
  // destructor body, before the members go.
  ~State() {
    lua_State* closing = L;
    L = nullptr;
    if (closing) lua_close(closing);
  }
  // One entry from the host: `push` puts a function and `nargs` arguments on
  // the stack, and the function is called, all under protection. False, with
  // the reason in the package log, on any failure.
  bool enter(const std::function<void(lua_State*)>& push, int nargs, const std::string& what);
};

namespace {

using State = ScriptEngine::State;

// The limit is looked at once per this many instructions. With a limit of 2500 the count goes
// 1000, 2000, 3000 and the script stops at 3000; with a limit of 3000 it stops at 4000, because
// the comparison is strict.
constexpr int kHookEvery = 1000;

// The constructor stores the pointer in the extra space right after creating the state; code that
// runs before that must not call this.
State* stateOf(lua_State* L) { return *static_cast<State**>(lua_getextraspace(L)); }

// Does not return null: luaL_error leaves by a long jump. Call it before any C++ object with a
// destructor exists in the calling function.
Host* hostOf(lua_State* L) {
  Host* h = stateOf(L)->host;
  if (!h) luaL_error(L, "the host is gone");
  return h;
}

// The allocator given to lua_newstate. It keeps `memory` equal to the bytes handed out, so each
// path must adjust the count by exactly what it frees or grants.
void* allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
  auto* st = static_cast<State*>(ud);
  // For a new block Lua passes a code for the kind of object in osize, not a size; counting it
  // would distort the total.
  if (!ptr) osize = 0;
  if (nsize == 0) {
    std::free(ptr);
    st->memory -= osize;
    return nullptr;
  }
  // Growth alone is checked, so the limit does not refuse a shrinking block. With a limit of 1000
  // and 900 in use, growing a block from 100 to 200 gives 1000 and passes, while growing it to 250
  // gives 1050 and is refused.
  if (nsize > osize && st->memory - osize + nsize > st->limits.memoryBytes) {
    // Outside an entry a refusal is just a failed allocation. Inside one it marks the script as
    // stopped, and the mark stays even if Lua collects garbage and its second attempt succeeds;
    // the next hook or the end of the entry then acts on it.
    if (st->depth > 0 && !st->stopped) {
      st->stopped = true;
      st->outOfMemory = true;
      // The shift by 20 turns bytes into MiB: 67108864 becomes 64.
      st->stopReason = "the script used more than " + std::to_string(st->limits.memoryBytes >> 20) + " MiB";
    }
    return nullptr;
  }
  // On failure realloc leaves the old block as it was, so the count changes after success and not
  // before.
  void* p = std::realloc(ptr, nsize);
  if (p) st->memory = st->memory - osize + nsize;
  return p;
}

// Called by Lua after every kHookEvery instructions. Once the script is stopped it raises the
// error again at each call, so code that survived the first error does not get far.
void countHook(lua_State* L, lua_Debug*) {
  State* st = stateOf(L);
  st->executed += kHookEvery;
  if (!st->stopped && st->executed > st->limits.instructions) {
    st->stopped = true;
    st->stopReason = "the script ran more than " + std::to_string(st->limits.instructions) + " instructions";
  }
  if (st->stopped) luaL_error(L, "%s", st->stopReason.c_str());
}

// Runs `body` and turns a C++ exception into a Lua error. The body checks its
// arguments with the Lua API before it makes C++ objects, so that an argument
// error (a long jump) leaves nothing behind.
template <typename F>
int guarded(lua_State* L, F&& body) {
  // A plain array, because the long jump out of luaL_error would skip the destructor of a
  // std::string. Text beyond 511 characters is cut.
  char message[512];
  try {
    return body();
  } catch (const std::exception& e) {
    std::snprintf(message, sizeof message, "%s", e.what());
  }
  // Raised after the catch block has ended, so the exception object is already destroyed when the
  // long jump happens.
  return luaL_error(L, "%s", message);
}

// Takes numbers as well as strings, as Lua's string check does, and keeps embedded zero bytes
// because it copies by length. Any other type raises a Lua argument error.
std::string str(lua_State* L, int i) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, i, &n);
  return std::string(s, n);
}

// An absent or nil argument gives nullopt, which callers can tell apart from an empty text.
std::optional<std::string> optStr(lua_State* L, int i) {
  if (lua_isnoneornil(L, i)) return std::nullopt;
  return str(L, i);
}

// A Lua function kept for later: a button action or an answer callback. It
// does not keep the state alive (a dialog kept inside the state holds one).
struct Ref {
  std::weak_ptr<State> st;
  int ref = LUA_NOREF;
  // Gives the registry slot back so that Lua can collect the function. With the state gone or
  // closing there is nothing to give back.
  ~Ref() {
    auto s = st.lock();
    if (s && s->L) luaL_unref(s->L, LUA_REGISTRYINDEX, ref);
  }
  // Calls the function with what `pushArgs` pushes, as one entry from the host.
  void invoke(int nargs, const std::function<void(lua_State*)>& pushArgs, const std::string& what) const {
    // The shared pointer held here keeps the State alive until the call returns, even if the
    // callback causes the engine to be destroyed.
    auto s = st.lock();
    if (!s || !s->host || !s->L) return;
    int r = ref;
    s->enter(
        [&](lua_State* L) {
          // The function goes below its arguments, the order lua_call expects; pushArgs must then
          // push exactly `nargs` values.
          lua_rawgeti(L, LUA_REGISTRYINDEX, r);
          if (pushArgs) pushArgs(L);
        },
        nargs, what);
  }
};

std::shared_ptr<State> sharedStateOf(lua_State* L);

// Stores the function at index i in the registry, which protects it from the collector until the
// last owner of the Ref is gone. It can throw through sharedStateOf, so it belongs inside guarded.
std::shared_ptr<Ref> keep(lua_State* L, int i) {
  luaL_checktype(L, i, LUA_TFUNCTION);
  // luaL_ref pops what it stores, so it gets a copy and the caller's argument stays in place.
  lua_pushvalue(L, i);
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  auto r = std::make_shared<Ref>();
  r->st = sharedStateOf(L);
  r->ref = ref;
  return r;
}

// --- userdata types

template <typename T>
T* check(lua_State* L, int i, const char* type) {
  // Compares the value's metatable with the one registered under `type` and raises a Lua error if
  // they differ. The cast relies on that name alone, so T and `type` must be the same pair that
  // was used in push.
  return static_cast<T*>(luaL_checkudata(L, i, type));
}

// The __gc method for a userdata holding a T. It runs the destructor only; the block itself
// belongs to Lua, which frees it afterwards.
template <typename T>
int gc(lua_State* L) {
  auto* p = static_cast<T*>(lua_touserdata(L, 1));
  if (p) p->~T();
  return 0;
}

// Builds a T inside a new userdata and leaves it on top of the stack. The returned pointer is good
// while Lua can still reach that userdata.
template <typename T, typename... A>
T* push(lua_State* L, const char* type, A&&... args) {
  void* mem = lua_newuserdatauv(L, sizeof(T), 0);
  T* p = new (mem) T(std::forward<A>(args)...);
  // Set after construction: if the constructor throws, the block has no __gc yet and Lua frees it
  // without running a destructor on an object that was not built.
  luaL_setmetatable(L, type);
  return p;
}

// Registers a metatable under `type`, where push and check look it up, with the methods in its
// __index table. gcFn may be null, and then no destructor runs, so pass null only for a T whose
// destructor can be skipped.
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

// Entries for `add`: a text, or an array of texts.
Entries entriesAt(lua_State* L, int i) {
  if (lua_type(L, i) == LUA_TTABLE) {
    std::vector<Entry> items;
    lua_Integer n = luaL_len(L, i);
    for (lua_Integer k = 1; k <= n; ++k) {
      lua_geti(L, i, k);
      size_t len = 0;
      // Converts a number to text, but only in the copy on the stack; the script's table is left
      // unchanged.
      const char* s = lua_tolstring(L, -1, &len);
      if (!s) {
        lua_pop(L, 1);
        throw std::invalid_argument("an entry of the array is not a text");
      }
      // Copied before the pop, since the pointer is good only while Lua still holds the string.
      items.emplace_back(std::string(s, len));
      lua_pop(L, 1);
    }
    return Entries(std::move(items));
  }
  return Entries(str(L, i));
}

// A single text gives a list of one, {"a", 5} gives "a" and "5", and an empty table gives an empty
// list. An item that is neither text nor number throws, so callers run this inside guarded.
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

// --- JSON values

constexpr const char* kJsonObject = "unitpack.JSONObject";
// Such a name is the registry key of the type's metatable and also what Lua shows in an argument
// error, so it must be unique among the types.
constexpr const char* kJsonArray = "unitpack.JSONArray";

// Pushes exactly one value whatever the JSON holds. Scalars become plain Lua values, while objects
// and arrays become userdata with getters rather than tables.
void pushJson(lua_State* L, const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case nlohmann::json::value_t::boolean: lua_pushboolean(L, v.get<bool>()); break;
    case nlohmann::json::value_t::number_integer: lua_pushinteger(L, v.get<lua_Integer>()); break;
    case nlohmann::json::value_t::number_unsigned: lua_pushinteger(L, static_cast<lua_Integer>(v.get<std::uint64_t>())); break;
    case nlohmann::json::value_t::number_float: lua_pushnumber(L, v.get<double>()); break;
    case nlohmann::json::value_t::object: push<JSONObject>(L, kJsonObject, v); break;
    // The userdata holds its own copy of the array, so it stays usable after the value it was
    // taken from is collected.
    case nlohmann::json::value_t::array: push<nlohmann::json>(L, kJsonArray, v); break;
    // JSON null ends up here, so a script sees nil for it.
    default: lua_pushnil(L);
  }
}

// A Lua value as JSON (tables with 1..n as arrays, others as objects).
nlohmann::json toJson(lua_State* L, int i, int depth = 0) {
  // Also ends the recursion for a table that contains itself. The outermost value has depth 0, so
  // a number may sit inside 32 nested tables but not inside 33.
  if (depth > 32) throw std::invalid_argument("a table nested too deeply");
  // The pushes below would shift a negative index, so it is made absolute first.
  i = lua_absindex(L, i);
  switch (lua_type(L, i)) {
    case LUA_TNIL: return nullptr;
    case LUA_TBOOLEAN: return static_cast<bool>(lua_toboolean(L, i));
    case LUA_TNUMBER:
      // Keeps Lua's two number kinds apart: 1 becomes a JSON integer and 1.0 a JSON float.
      if (lua_isinteger(L, i)) return static_cast<long long>(lua_tointeger(L, i));
      return lua_tonumber(L, i);
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, i, &n);
      return std::string(s, n);
    }
    case LUA_TTABLE: {
      // A nonzero length decides for an array, and named fields are then left out: {10, 20, x = 1}
      // becomes [10,20]. An empty table becomes an empty object, not an empty array.
      lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
      if (n > 0) {
        nlohmann::json a = nlohmann::json::array();
        for (lua_Integer k = 1; k <= n; ++k) {
          lua_rawgeti(L, i, k);
          a.push_back(toJson(L, -1, depth + 1));
          lua_pop(L, 1);
        }
        return a;
      }
      nlohmann::json o = nlohmann::json::object();
      lua_pushnil(L);
      while (lua_next(L, i)) {
        // The type test comes first because lua_tostring would turn a numeric key into a string in
        // place and confuse lua_next. Entries with other kinds of key are skipped.
        if (lua_type(L, -2) == LUA_TSTRING) o[lua_tostring(L, -2)] = toJson(L, -1, depth + 1);
        lua_pop(L, 1);
      }
      return o;
    }
    default:
      // luaL_testudata returns null on a mismatch instead of raising an error, so both userdata
      // types can be tried before giving up.
      if (auto* obj = static_cast<JSONObject*>(luaL_testudata(L, i, kJsonObject))) return obj->json();
      if (auto* arr = static_cast<nlohmann::json*>(luaL_testudata(L, i, kJsonArray))) return *arr;
      throw std::invalid_argument(std::string("a ") + luaL_typename(L, i) + " has no JSON form");
  }
}

// getX(name[, default]) of a JSONObject, getX(index[, default]) of a JSONArray.
template <typename Pred>
int getTyped(lua_State* L, const nlohmann::json* v, Pred ok) {
  // There is no conversion between types: getInt("n", 7) on an object whose "n" is the text "5"
  // gives 7, just as it does when "n" is missing. Without a default the result is nil.
  if (v && ok(*v)) {
    pushJson(L, *v);
  } else if (!lua_isnoneornil(L, 3)) {
    lua_pushvalue(L, 3);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

// Null means there is no such member; a member whose value is JSON null still gives a pointer, so
// `has` is true for it. The pointer leads into the object at argument 1 and must be used while
// that argument is on the stack.
const nlohmann::json* objectMember(lua_State* L) {
  auto* o = check<JSONObject>(L, 1, kJsonObject);
  const char* name = luaL_checkstring(L, 2);
  auto it = o->json().find(name);
  return it == o->json().end() ? nullptr : &*it;
}

// The index starts at 0, unlike Lua tables. The sign is tested before the cast, which would turn
// -1 into a huge size.
const nlohmann::json* arrayItem(lua_State* L) {
  auto* a = check<nlohmann::json>(L, 1, kJsonArray);
  lua_Integer i = luaL_checkinteger(L, 2);
  if (i < 0 || static_cast<size_t>(i) >= a->size()) return nullptr;
  return &(*a)[static_cast<size_t>(i)];
}

bool isString(const nlohmann::json& v) { return v.is_string(); }
// A whole number outside 32 bits does not count: for 2147483648 getInt gives the default, while
// getLong gives the number.
bool isInt(const nlohmann::json& v) {
  return v.is_number_integer() && v.get<long long>() >= INT32_MIN && v.get<long long>() <= INT32_MAX;
}
bool isLong(const nlohmann::json& v) { return v.is_number_integer(); }
bool isNumber(const nlohmann::json& v) { return v.is_number(); }
bool isBool(const nlohmann::json& v) { return v.is_boolean(); }
bool isArray(const nlohmann::json& v) { return v.is_array(); }
bool isObject(const nlohmann::json& v) { return v.is_object(); }

// Writes one set of getters per lookup function: the obj set finds members by name, the arr set
// finds items by index. Double is spelled out because it also takes integers and pushes them as
// floats, so 3 arrives as 3.0; passing nullptr to getTyped goes straight to the default.
#define JSON_GETTERS(prefix, lookup)                                                            \
  int prefix##String(lua_State* L) { return getTyped(L, lookup(L), isString); }                  \
  int prefix##Int(lua_State* L) { return getTyped(L, lookup(L), isInt); }                        \
  int prefix##Long(lua_State* L) { return getTyped(L, lookup(L), isLong); }                      \
  int prefix##Double(lua_State* L) {                                                             \
    const nlohmann::json* v = lookup(L);                                                         \
    if (v && v->is_number()) {                                                                   \
      lua_pushnumber(L, v->get<double>());                                                       \
      return 1;                                                                                  \
    }                                                                                            \
    return getTyped(L, nullptr, isNumber);                                                       \
  }                                                                                              \
  int prefix##Boolean(lua_State* L) { return getTyped(L, lookup(L), isBool); }                   \
  int prefix##Array(lua_State* L) { return getTyped(L, lookup(L), isArray); }                    \
  int prefix##Object(lua_State* L) { return getTyped(L, lookup(L), isObject); }                  \
  int prefix##Has(lua_State* L) {                                                                \
    lua_pushboolean(L, lookup(L) != nullptr);                                                    \
    return 1;                                                                                    \
  }

JSON_GETTERS(obj, objectMember)
JSON_GETTERS(arr, arrayItem)
#undef JSON_GETTERS

int objToString(lua_State* L) {
  // dump throws on text that is not valid UTF-8, which is why it runs inside guarded.
  auto* o = check<JSONObject>(L, 1, kJsonObject);
  return guarded(L, [&] {
    std::string s = o->json().dump();
    lua_pushlstring(L, s.data(), s.size());
    return 1;
  });
}

int arrLength(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(check<nlohmann::json>(L, 1, kJsonArray)->size()));
  return 1;
}

// Takes an item of any type, with no default. An index out of range and an item that is JSON null
// both give nil.
int arrGet(lua_State* L) {
  const nlohmann::json* v = arrayItem(L);
  if (v) {
    pushJson(L, *v);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

int jsonObjectNew(lua_State* L) {
  size_t n = 0;
  const char* text = luaL_checklstring(L, 1, &n);
  return guarded(L, [&] {
    // The view points into the string at argument 1, which stays on the stack during the parse.
    // Text that does not parse gives nil, so scripts can test the result instead of catching an
    // error.
    auto o = JSONObject::parse(std::string_view(text, n));
    if (!o) {
      lua_pushnil(L);
    } else {
      push<JSONObject>(L, kJsonObject, std::move(*o));
    }
    return 1;
  });
}

// --- dialogs

constexpr const char* kDialog = "unitpack.Dialog";

// No argument gives an empty function, a button without an action. Otherwise the returned function
// shares one Ref among its copies, and the registry slot is freed with the last of them.
std::function<void()> actionAt(lua_State* L, int i) {
  if (lua_isnoneornil(L, i)) return {};
  auto ref = keep(L, i);
  return [ref] { ref->invoke(0, {}, "a dialog button action"); };
}

// One instance per button, since a Lua C function has no room for an extra parameter. The argument
// types are tested before guarded, while no C++ object exists that an error jump could skip.
template <int Slot>
int dialogButton(lua_State* L) {
  auto* d = check<Dialog>(L, 1, kDialog);
  luaL_checkstring(L, 2);
  if (!lua_isnoneornil(L, 3)) luaL_checktype(L, 3, LUA_TFUNCTION);
  return guarded(L, [&] {
    std::string label = str(L, 2);
    auto action = actionAt(L, 3);
    if (Slot == 1) d->setButton1(std::move(label), std::move(action));
    if (Slot == 2) d->setButton2(std::move(label), std::move(action));
    if (Slot == 3) d->setButton3(std::move(label), std::move(action));
    // Leaves just the dialog on the stack and returns it, so that calls can be chained; the other
    // setters below do the same.
    lua_settop(L, 1);
    return 1;
  });
}

// An absent argument reads as false, so calling it without a value turns the option off.
int dialogHtml(lua_State* L) {
  check<Dialog>(L, 1, kDialog)->setHtmlLoad(lua_toboolean(L, 2));
  lua_settop(L, 1);
  return 1;
}

int dialogClosable(lua_State* L) {
  check<Dialog>(L, 1, kDialog)->setPopupClosable(lua_toboolean(L, 2));
  lua_settop(L, 1);
  return 1;
}

int dialogShow(lua_State* L) {
  auto* d = check<Dialog>(L, 1, kDialog);
  // Called for its error alone: with the host gone, show is not reached.
  hostOf(L);
  return guarded(L, [&] {
    d->show();
    lua_settop(L, 1);
    return 1;
  });
}

int diaLogsNew(lua_State* L) {
  Host* h = hostOf(L);
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  return guarded(L, [&] {
    push<Dialog>(L, kDialog, h->diaLogs(str(L, 1), str(L, 2)));
    return 1;
  });
}

// --- simple services

std::string joinedArgs(lua_State* L) {
  // luaL_tolstring honours __tostring and pushes its result, hence the pop in each round. The
  // arguments 1, nil and "x" come out as "1", "nil" and "x" with tabs between them.
  std::string out;
  int n = lua_gettop(L);
  for (int i = 1; i <= n; ++i) {
    size_t len = 0;
    const char* s = luaL_tolstring(L, i, &len);
    if (i > 1) out += '\t';
    out.append(s, len);
    lua_pop(L, 1);
  }
  return out;
}

int logFn(lua_State* L) {
  Host* h = hostOf(L);
  return guarded(L, [&] {
    h->log(joinedArgs(L));
    return 0;
  });
}

int toastFn(lua_State* L) {
  Host* h = hostOf(L);
  // Requires an argument to be present, though it may be nil, which is shown as the text "nil".
  luaL_checkany(L, 1);
  return guarded(L, [&] {
    size_t n = 0;
    const char* s = luaL_tolstring(L, 1, &n);
    h->toast(std::string(s, n));
    return 0;
  });
}

int copyFn(lua_State* L) {
  Host* h = hostOf(L);
  luaL_checkstring(L, 1);
  return guarded(L, [&] {
    h->copy(str(L, 1));
    return 0;
  });
}

int openUrlFn(lua_State* L) {
  Host* h = hostOf(L);
  luaL_checkstring(L, 1);
  return guarded(L, [&] {
    h->openUrl(str(L, 1));
    return 0;
  });
}

int appVersionFn(lua_State* L) {
  lua_pushinteger(L, hostOf(L)->getAppVersion());
  return 1;
}

int readZipFileFn(lua_State* L) {
  Host* h = hostOf(L);
  luaL_checkstring(L, 1);
  return guarded(L, [&] {
    // A file that gives no text yields nil, while an empty file yields an empty string.
    auto text = h->readZipFile(str(L, 1));
    if (text) {
      lua_pushlstring(L, text->data(), text->size());
    } else {
      lua_pushnil(L);
    }
    return 1;
  });
}

int runCodeFn(lua_State* L) {
  Host* h = hostOf(L);
  luaL_checkstring(L, 1);
  return guarded(L, [&] {
    // The second argument names the code; without it the name is "runCode".
    lua_pushboolean(L, h->runCode(str(L, 1), lua_isnoneornil(L, 2) ? "runCode" : str(L, 2)));
    return 1;
  });
}

int noticeBaseFn(lua_State* L) {
  const auto& base = hostOf(L)->noticeSettings().baseAddress;
  if (base) {
    lua_pushlstring(L, base->data(), base->size());
  } else {
    lua_pushnil(L);
  }
  return 1;
}

// verifyNotice(text, signature): true, or false and the reason.
int verifyNoticeFn(lua_State* L) {
  Host* h = hostOf(L);
  luaL_checkstring(L, 1);
  if (!lua_isnoneornil(L, 2)) luaL_checkstring(L, 2);
  return guarded(L, [&] {
    // A missing signature is passed on as nullopt rather than as an empty text. Every verdict
    // other than Valid gives false plus its description.
    auto verdict = signature::verify(h->noticeSettings().publisherKey, str(L, 1), optStr(L, 2));
    lua_pushboolean(L, verdict == signature::Verdict::Valid);
    if (verdict == signature::Verdict::Valid) return 1;
    lua_pushstring(L, signature::describe(verdict));
    return 2;
  });
}

// --- Http

constexpr const char* kHttp = "unitpack.Http";

int httpNew(lua_State* L) {
  Host* h = hostOf(L);
  return guarded(L, [&] {
    push<Http>(L, kHttp, *h);
    return 1;
  });
}

template <typename F>
int httpSetter(lua_State* L, F&& set) {
  // The shared part of the request setters. Each caller checks its own arguments first, then
  // passes the step that applies them. Clearing the stack to one value also drops whatever that
  // step left behind and returns the request for chaining.
  auto* r = check<Http>(L, 1, kHttp);
  return guarded(L, [&] {
    set(*r);
    lua_settop(L, 1);
    return 1;
  });
}

int httpSetUrl(lua_State* L) {
  luaL_checkstring(L, 2);
  return httpSetter(L, [&](Http& r) { r.setUrl(str(L, 2)); });
}
int httpPutHeader(lua_State* L) {
  luaL_checkstring(L, 2);
  luaL_checkstring(L, 3);
  return httpSetter(L, [&](Http& r) { r.putHeader(str(L, 2), str(L, 3)); });
}
int httpConnectTime(lua_State* L) {
  lua_Integer ms = luaL_checkinteger(L, 2);
  return httpSetter(L, [&](Http& r) { r.setConnectTime(static_cast<int>(ms)); });
}
int httpReadTime(lua_State* L) {
  lua_Integer ms = luaL_checkinteger(L, 2);
  return httpSetter(L, [&](Http& r) { r.setReadTime(static_cast<int>(ms)); });
}
int httpMethod(lua_State* L) {
  luaL_checkstring(L, 2);
  return httpSetter(L, [&](Http& r) { r.setMethod(str(L, 2)); });
}
int httpMediaType(lua_State* L) {
  luaL_checkstring(L, 2);
  return httpSetter(L, [&](Http& r) { r.setMediaType(str(L, 2)); });
}
// setParams(table of name = value)
int httpParams(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  return httpSetter(L, [&](Http& r) {
    std::vector<std::pair<std::string, std::string>> params;
    lua_pushnil(L);
    while (lua_next(L, 2)) {
      // The key is converted on a copy: turning a numeric key into a string in place would break
      // lua_next.
      lua_pushvalue(L, -2);
      size_t kn = 0, vn = 0;
      const char* k = lua_tolstring(L, -1, &kn);
      const char* v = luaL_tolstring(L, -2, &vn);
      if (k) params.emplace_back(std::string(k, kn), std::string(v, vn));
      // Removes the value's text, the key copy and the value, leaving the key that lua_next needs
      // for the next round.
      lua_pop(L, 3);
    }
    r.setParams(std::move(params));
  });
}
// setJsonParams(text or table)
int httpJsonParams(lua_State* L) {
  luaL_checkany(L, 2);
  return httpSetter(L, [&](Http& r) {
    // A text is sent as it stands, so the script can supply ready JSON; anything else is
    // converted, and an empty table becomes {}.
    r.setJsonParams(lua_type(L, 2) == LUA_TSTRING ? str(L, 2) : toJson(L, 2).dump());
  });
}
// setFileParams(name, path) or setFileParams(table of name = path)
int httpFileParams(lua_State* L) {
  return httpSetter(L, [&](Http& r) {
    if (lua_type(L, 2) == LUA_TTABLE) {
      lua_pushnil(L);
      while (lua_next(L, 2)) {
        // Pairs in which either side is not a string are skipped without an error. Testing the
        // types first also keeps lua_tostring from changing the key during the walk.
        if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TSTRING) {
          r.setFileParams(lua_tostring(L, -2), lua_tostring(L, -1));
        }
        lua_pop(L, 1);
      }
    } else {
      r.setFileParams(str(L, 2), str(L, 3));
    }
  });
}

// call(callback[, error function]): callback(headers, body, code).
int httpCall(lua_State* L) {
  auto* r = check<Http>(L, 1, kHttp);
  hostOf(L);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  if (!lua_isnoneornil(L, 3)) luaL_checktype(L, 3, LUA_TFUNCTION);
  return guarded(L, [&] {
    // The Refs are owned by the callbacks below, so the Lua functions stay registered as long as
    // the request keeps those callbacks.
    auto onResponse = keep(L, 2);
    std::shared_ptr<Ref> onError = lua_isnoneornil(L, 3) ? nullptr : keep(L, 3);
    // Stays empty when the script gave no error function.
    HttpErrorCallback errorFn;
    if (onError) {
      errorFn = [onError](const std::string& error) {
        onError->invoke(
            1, [&](lua_State* S) { lua_pushlstring(S, error.data(), error.size()); },
            "the error function of a request");
      };
    }
    r->call(
        [onResponse](const HttpResponse& response) {
          onResponse->invoke(
              3,
              [&](lua_State* S) {
                // The three values pushed here must match the count of 3 above, so each branch
                // pushes nil where the response has nothing. If a header name occurs twice, the
                // later value replaces the earlier one.
                lua_createtable(S, 0, static_cast<int>(response.headers.size()));
                for (const auto& h : response.headers) {
                  lua_pushlstring(S, h.second.data(), h.second.size());
                  lua_setfield(S, -2, h.first.c_str());
                }
                if (response.body) {
                  lua_pushlstring(S, response.body->data(), response.body->size());
                } else {
                  lua_pushnil(S);
                }
                if (response.code) {
                  lua_pushinteger(S, *response.code);
                } else {
                  lua_pushnil(S);
                }
              },
              "the callback of a request");
        },
        std::move(errorFn));
    return 0;
  });
}

// --- registry

constexpr const char* kNodeKeyWord = "unitpack.NodeKeyWord";
constexpr const char* kGlobalKeyWord = "unitpack.GlobalKeyWord";
constexpr const char* kJsonKeyWord = "unitpack.JsonKeyWord";
constexpr const char* kCodeHighlight = "unitpack.CodeHighlight";

// Node(name, english, chinese) or Node(name, {header expressions})
int nodeFn(lua_State* L) {
  Host* h = hostOf(L);
  luaL_checkstring(L, 1);
  return guarded(L, [&] {
    // The type of the second argument picks the form: a table is read as a list of expressions,
    // anything else as two separate names.
    if (lua_type(L, 2) == LUA_TTABLE) {
      h->registry().node(str(L, 1), textsAt(L, 2));
    } else {
      h->registry().node(str(L, 1), str(L, 2), str(L, 3));
    }
    return 0;
  });
}

// NodeKeyWord(), (node), (node, rule), (node, rule, entries)
int nodeKeyWordFn(lua_State* L) {
  Host* h = hostOf(L);
  // The form depends on the number of arguments passed, so an explicit nil counts as one.
  int n = lua_gettop(L);
  return guarded(L, [&] {
    auto& reg = h->registry();
    if (n == 0) {
      push<NodeKeyWord>(L, kNodeKeyWord, reg.nodeKeyWord());
    } else if (n == 1) {
      push<NodeKeyWord>(L, kNodeKeyWord, reg.nodeKeyWord(str(L, 1)));
    } else if (n == 2) {
      push<NodeKeyWord>(L, kNodeKeyWord, reg.nodeKeyWord(str(L, 1), str(L, 2)));
    } else {
      push<NodeKeyWord>(L, kNodeKeyWord, reg.nodeKeyWord(str(L, 1), str(L, 2), entriesAt(L, 3)));
    }
    return 1;
  });
}

int nodeKeyWordAdd(lua_State* L) {
  auto* k = check<NodeKeyWord>(L, 1, kNodeKeyWord);
  // Leaves out the object itself: k:add("x") has two values on the stack and gives n = 1. The
  // entries are the last argument in every form.
  int n = lua_gettop(L) - 1;
  return guarded(L, [&] {
    if (n <= 1) {
      k->add(entriesAt(L, 2));
    } else if (n == 2) {
      k->add(str(L, 2), entriesAt(L, 3));
    } else {
      k->add(str(L, 2), str(L, 3), entriesAt(L, 4));
    }
    lua_settop(L, 1);
    return 1;
  });
}

// GlobalKeyWord(), (true), (prefix, true)
int globalKeyWordFn(lua_State* L) {
  Host* h = hostOf(L);
  return guarded(L, [&] {
    auto& reg = h->registry();
    // Text in the first place means a prefix with the flag after it; otherwise the first argument
    // is the flag, and leaving it out means false.
    if (lua_type(L, 1) == LUA_TSTRING) {
      push<GlobalKeyWord>(L, kGlobalKeyWord, reg.globalKeyWord(str(L, 1), lua_toboolean(L, 2)));
    } else {
      push<GlobalKeyWord>(L, kGlobalKeyWord, reg.globalKeyWord(lua_toboolean(L, 1)));
    }
    return 1;
  });
}

int globalKeyWordAdd(lua_State* L) {
  auto* k = check<GlobalKeyWord>(L, 1, kGlobalKeyWord);
  int n = lua_gettop(L) - 1;
  return guarded(L, [&] {
    // Only the form with a single argument takes an array; with two or three, each argument is a
    // single text.
    if (n <= 1) {
      k->add(entriesAt(L, 2));
    } else if (n == 2) {
      k->add(str(L, 2), str(L, 3));
    } else {
      k->add(str(L, 2), str(L, 3), str(L, 4));
    }
    lua_settop(L, 1);
    return 1;
  });
}

// Does not ask for the host, as the object is built without it.
int jsonKeyWordFn(lua_State* L) {
  return guarded(L, [&] {
    push<JsonKeyWord>(L, kJsonKeyWord);
    return 1;
  });
}

// Taking the member function as a template parameter makes a separate C function for each setter,
// so one body serves all the text fields.
template <JsonKeyWord& (JsonKeyWord::*Setter)(std::string_view)>
int jsonKeyWordSet(lua_State* L) {
  auto* k = check<JsonKeyWord>(L, 1, kJsonKeyWord);
  luaL_checkstring(L, 2);
  return guarded(L, [&] {
    (k->*Setter)(str(L, 2));
    lua_settop(L, 1);
    return 1;
  });
}

int jsonKeyWordPriority(lua_State* L) {
  auto* k = check<JsonKeyWord>(L, 1, kJsonKeyWord);
  lua_Integer p = luaL_checkinteger(L, 2);
  return guarded(L, [&] {
    k->setPriority(static_cast<int>(p));
    lua_settop(L, 1);
    return 1;
  });
}

int jsonKeyWordToJson(lua_State* L) {
  auto* k = check<JsonKeyWord>(L, 1, kJsonKeyWord);
  return guarded(L, [&] {
    std::string s = k->toJson();
    lua_pushlstring(L, s.data(), s.size());
    return 1;
  });
}

// Details(node, key, lines[, regex]); lines: an array of texts, or one text of lines.
int detailsFn(lua_State* L) {
  Host* h = hostOf(L);
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  return guarded(L, [&] {
    std::vector<std::string> lines;
    if (lua_type(L, 3) == LUA_TTABLE) {
      lines = textsAt(L, 3);
    } else {
      std::string all = str(L, 3);
      size_t b = 0;
      // Splits at each newline and keeps empty pieces: "a\nb\n" gives "a", "b" and "", and an
      // empty text gives one empty line.
      for (;;) {
        size_t e = all.find('\n', b);
        lines.push_back(all.substr(b, e == std::string::npos ? std::string::npos : e - b));
        if (e == std::string::npos) break;
        b = e + 1;
      }
    }
    h->registry().details(str(L, 1), str(L, 2), std::move(lines), lua_toboolean(L, 4));
    return 0;
  });
}

int keyTranslationFn(lua_State* L) {
  Host* h = hostOf(L);
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  return guarded(L, [&] {
    h->registry().keyTranslation(str(L, 1), str(L, 2), lua_toboolean(L, 3));
    return 0;
  });
}

int valueTranslationFn(lua_State* L) {
  Host* h = hostOf(L);
  return guarded(L, [&] {
    // Both lists accept a single text in place of an array. Flags left out read as false.
    h->registry().valueTranslation(textsAt(L, 1), textsAt(L, 2), lua_toboolean(L, 3), lua_toboolean(L, 4));
    return 0;
  });
}

// CodeHighlight(bold, italic, strikethrough, underline) or (colour, second, flag, flag)
int codeHighlightFn(lua_State* L) {
  Host* h = hostOf(L);
  return guarded(L, [&] {
    auto& reg = h->registry();
    // A text in first place selects the colour form; any other value, or none, is read as the
    // first of four flags.
    if (lua_type(L, 1) == LUA_TSTRING) {
      push<HighlightGroup>(L, kCodeHighlight,
                           reg.codeHighlight(str(L, 1), str(L, 2), lua_toboolean(L, 3), lua_toboolean(L, 4)));
    } else {
      push<HighlightGroup>(L, kCodeHighlight,
                           reg.codeHighlight(lua_toboolean(L, 1), lua_toboolean(L, 2), lua_toboolean(L, 3),
                                             lua_toboolean(L, 4)));
    }
    return 1;
  });
}

template <bool Dark>
int highlightTheme(lua_State* L) {
  auto* g = check<HighlightGroup>(L, 1, kCodeHighlight);
  luaL_checkstring(L, 2);
  return guarded(L, [&] {
    // The second colour is optional and is passed as "0" when left out.
    std::string second = lua_isnoneornil(L, 3) ? "0" : str(L, 3);
    if (Dark) {
      g->setDarkTheme(str(L, 2), std::move(second));
    } else {
      g->setLightTheme(str(L, 2), std::move(second));
    }
    lua_settop(L, 1);
    return 1;
  });
}

int highlightAdd(lua_State* L) {
  auto* g = check<HighlightGroup>(L, 1, kCodeHighlight);
  return guarded(L, [&] {
    // An array is added as a list and the flag is not looked at. For a single text, a true third
    // argument selects the other overload of add; without it the text goes in as a list of one.
    if (lua_type(L, 2) == LUA_TTABLE) {
      g->add(textsAt(L, 2));
    } else if (lua_toboolean(L, 3)) {
      g->add(str(L, 2), true);
    } else {
      g->add(std::vector<std::string>{str(L, 2)});
    }
    lua_settop(L, 1);
    return 1;
  });
}

// --- the package's own globals, reachable from script text

nlohmann::json argAsValue(lua_State* L, int i) { return toJson(L, i); }

int callPackageFunction(lua_State* L) {
  Host* h = hostOf(L);
  // The name was stored by globalsIndex as the closure's upvalue, which keeps the string alive for
  // the whole call.
  const char* name = lua_tostring(L, lua_upvalueindex(1));
  return guarded(L, [&] {
    Args args;
    // Arguments cross over as JSON values, so a Lua function or another value without a JSON form
    // raises an error. toJson leaves the stack balanced, which keeps lua_gettop constant in this
    // loop.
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
  // Returning nothing makes the lookup read as nil. That holds for a missing host too, so an
  // unknown global is not an error here as it is in hostOf.
  if (!h || lua_type(L, 2) != LUA_TSTRING) return 0;
  const char* name = lua_tostring(L, 2);
  return guarded(L, [&] {
    // Functions are tried before values. The closure is made anew at each lookup and not stored in
    // the global table, so a later change to the package's definitions is seen at the next access.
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

// --- the sandbox's own versions of the base functions that catch errors or load code

// pcall that cannot catch a stopped script.
int safePcall(lua_State* L) {
  luaL_checkany(L, 1);
  int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  // Tested before the status is reported, so the error goes on through every nested pcall up to
  // enter. Its text does not matter by then, since enter reports stopReason.
  if (stateOf(L)->stopped) return lua_error(L);
  lua_pushboolean(L, status == LUA_OK);
  // Puts the status in front of the results or the error message, the layout scripts know from the
  // standard pcall.
  lua_insert(L, 1);
  return lua_gettop(L);
}

// The message handler of xpcall, run only while the script may go on: an
// error raised by the instruction hook reaches the handler with the hook off,
// so a stopped script never gets into script code from here.
int guardedHandler(lua_State* L) {
  if (stateOf(L)->stopped) return 1;
  // Upvalue 1 is the script's own handler; it is moved below the error value and called with it.
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

int safeXpcall(lua_State* L) {
  int n = lua_gettop(L);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  // Rearranges the stack for lua_pcall. With xpcall(f, h, a, b) the copies of f and of the wrapped
  // h are pushed and then moved into slots 2 and 1, giving handler, f, a, b; the top is 4 again,
  // so n - 2 = 2 arguments remain.
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_pushcclosure(L, guardedHandler, 1);
  lua_replace(L, 1);
  lua_replace(L, 2);  // 1: handler, 2: function
  int status = lua_pcall(L, n - 2, LUA_MULTRET, 1);
  if (stateOf(L)->stopped) return lua_error(L);
  lua_pushboolean(L, status == LUA_OK);
  // The status takes the handler's slot, which puts it directly before the results.
  lua_replace(L, 1);
  return lua_gettop(L);
}

// setmetatable without finalizers: the host runs __gc with the instruction
// hook off, so a finalizer could run for ever.
int safeSetmetatable(lua_State* L) {
  if (lua_type(L, 2) == LUA_TTABLE && lua_getfield(L, 2, "__gc") != LUA_TNIL) {
    return luaL_error(L, "__gc metamethods are not available to scripts");
  }
  // Drops the value lua_getfield pushed, so the original function sees just its two arguments. If
  // the second one is not a table, that function raises its usual error.
  lua_settop(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, 2, 1);
  return 1;
}

// load of text chunks only (no precompiled code).
int safeLoad(lua_State* L) {
  luaL_checkany(L, 1);
  // Pads up to the mode and no further, because load treats a fourth argument that is nil
  // differently from none at all. The mode is then overwritten with "t", whatever the script
  // passed.
  if (lua_gettop(L) < 3) lua_settop(L, 3);
  lua_pushliteral(L, "t");
  lua_replace(L, 3);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// The message handler of enter: it runs where the error occurred, while the stack can still be
// listed. An error value that is not text is named by its type.
int traceback(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (!msg) msg = luaL_typename(L, 1);
  luaL_traceback(L, L, msg, 1);
  return 1;
}

void openSandbox(lua_State* L) {
  // These are the only libraries opened, so scripts get no io, os, debug or package library. Each
  // call leaves its module on the stack, hence the pop of five.
  luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
  luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
  luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
  luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
  luaL_requiref(L, LUA_UTF8LIBNAME, luaopen_utf8, 1);
  lua_pop(L, 5);

  lua_pushglobaltable(L);
  // Removes base functions that read files or control the collector; setting a name that does not
  // exist to nil changes nothing.
  for (const char* name : {"dofile", "loadfile", "collectgarbage", "require"}) {
    lua_pushnil(L);
    lua_setfield(L, -2, name);
  }
  // The original becomes upvalue 1 of its replacement, which is then the way scripts get to it.
  // setmetatable is wrapped in the same manner.
  lua_getfield(L, -1, "load");
  lua_pushcclosure(L, safeLoad, 1);
  lua_setfield(L, -2, "load");
  lua_getfield(L, -1, "setmetatable");
  lua_pushcclosure(L, safeSetmetatable, 1);
  lua_setfield(L, -2, "setmetatable");
  lua_pushcfunction(L, safePcall);
  lua_setfield(L, -2, "pcall");
  lua_pushcfunction(L, safeXpcall);
  lua_setfield(L, -2, "xpcall");
  lua_getfield(L, -1, LUA_STRLIBNAME);
  lua_pushnil(L);
  // String methods are looked up in this same table, so ("x"):dump is gone as well.
  lua_setfield(L, -2, "dump");
  lua_pop(L, 1);

  const luaL_Reg host[] = {
      {"diaLogs", diaLogsNew},
      {"Toast", toastFn},
      {"Log", logFn},
      {"print", logFn},
      {"copy", copyFn},
      {"Copy", copyFn},
      {"openUrl", openUrlFn},
      {"getAppVersion", appVersionFn},
      {"readZipFile", readZipFileFn},
      {"JSONObject", jsonObjectNew},
      {"Http", httpNew},
      {"runCode", runCodeFn},
      {"noticeBase", noticeBaseFn},
      {"verifyNotice", verifyNoticeFn},
      {"Node", nodeFn},
      {"NodeKeyWord", nodeKeyWordFn},
      {"GlobalKeyWord", globalKeyWordFn},
      {"JsonKeyWord", jsonKeyWordFn},
      {"Details", detailsFn},
      {"KeyTranslation", keyTranslationFn},
      {"ValueTranslation", valueTranslationFn},
      {"CodeHighlight", codeHighlightFn},
      {nullptr, nullptr},
  };
  luaL_setfuncs(L, host, 0);

  // Lua asks __index only for names missing from the global table, so a global set by a script, or
  // a function registered above, hides a package name spelled the same.
  lua_newtable(L);
  lua_pushcfunction(L, globalsIndex);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_pop(L, 1);

  const luaL_Reg dialog[] = {{"setButton1", dialogButton<1>},  {"setButton2", dialogButton<2>},
                             {"setButton3", dialogButton<3>},  {"setHtmlLoad", dialogHtml},
                             {"setPopupClosable", dialogClosable}, {"show", dialogShow},
                             {nullptr, nullptr}};
  defineType(L, kDialog, dialog, gc<Dialog>);
  const luaL_Reg object[] = {{"getString", objString},   {"getInt", objInt},       {"getLong", objLong},
                             {"getDouble", objDouble},   {"getBoolean", objBoolean}, {"getJSONArray", objArray},
                             {"getJSONObject", objObject}, {"has", objHas},        {"toString", objToString},
                             {nullptr, nullptr}};
  defineType(L, kJsonObject, object, gc<JSONObject>);
  const luaL_Reg array[] = {{"length", arrLength},       {"get", arrGet},          {"getString", arrString},
                            {"getInt", arrInt},          {"getLong", arrLong},     {"getDouble", arrDouble},
                            {"getBoolean", arrBoolean},  {"getJSONArray", arrArray}, {"getJSONObject", arrObject},
                            {"has", arrHas},             {nullptr, nullptr}};
  defineType(L, kJsonArray, array, gc<nlohmann::json>);
  const luaL_Reg http[] = {{"setUrl", httpSetUrl},         {"putHeader", httpPutHeader},
                           {"setConnectTime", httpConnectTime}, {"setReadTime", httpReadTime},
                           {"setMethod", httpMethod},       {"setMediaType", httpMediaType},
                           {"setParams", httpParams},       {"setJsonParams", httpJsonParams},
                           {"setFileParams", httpFileParams}, {"call", httpCall},
                           {nullptr, nullptr}};
  defineType(L, kHttp, http, gc<Http>);
  const luaL_Reg nodeKeyWord[] = {{"add", nodeKeyWordAdd}, {nullptr, nullptr}};
  // No __gc for this type: objects are dropped without running a destructor. Giving it a member
  // that owns memory would require passing gc here.
  defineType(L, kNodeKeyWord, nodeKeyWord, nullptr);
  const luaL_Reg globalKeyWord[] = {{"add", globalKeyWordAdd}, {nullptr, nullptr}};
  defineType(L, kGlobalKeyWord, globalKeyWord, nullptr);
  const luaL_Reg jsonKeyWord[] = {{"setText", jsonKeyWordSet<&JsonKeyWord::setText>},
                                  {"setTitle", jsonKeyWordSet<&JsonKeyWord::setTitle>},
                                  {"setTip", jsonKeyWordSet<&JsonKeyWord::setTip>},
                                  {"setIcon", jsonKeyWordSet<&JsonKeyWord::setIcon>},
                                  {"setVersion", jsonKeyWordSet<&JsonKeyWord::setVersion>},
                                  {"setPriority", jsonKeyWordPriority},
                                  {"toJson", jsonKeyWordToJson},
                                  {nullptr, nullptr}};
  defineType(L, kJsonKeyWord, jsonKeyWord, gc<JsonKeyWord>);
  const luaL_Reg highlight[] = {{"setDarkTheme", highlightTheme<true>},
                                {"setLightTheme", highlightTheme<false>},
                                {"add", highlightAdd},
                                {nullptr, nullptr}};
  defineType(L, kCodeHighlight, highlight, nullptr);
}

}  // namespace

// The extra space holds a raw State*; the weak owner lives in the State's
// registry slot so that kept functions can share ownership.
namespace {
constexpr const char* kSelfKey = "unitpack.self";
struct SelfHolder {
  // Weak, because the State owns the Lua state and that owns this holder; a strong pointer would
  // form a cycle and the state would not be closed.
  std::weak_ptr<State> self;
};

// Turns the raw pointer of the extra space into shared ownership by way of the holder in the
// registry. It throws when the State is already being destroyed, so it must be called inside
// guarded.
std::shared_ptr<State> sharedStateOf(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kSelfKey);
  auto* holder = static_cast<SelfHolder*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  auto sp = holder ? holder->self.lock() : nullptr;
  if (!sp) throw std::runtime_error("the script engine is gone");
  return sp;
}
}  // namespace

namespace {

// Passed to trampoline by address. It lives in the frame of enter, which outlasts the protected
// call, so nothing needs to be freed.
struct Entering {
  const std::function<void(lua_State*)>* push;
  int nargs;
};

// Runs under protection: pushes the function and its arguments, then calls it.
int trampoline(lua_State* L) {
  auto* e = static_cast<Entering*>(lua_touserdata(L, 1));
  // Clears the pointer argument so that the stack holds just the function and its arguments when
  // lua_call runs. Pushing happens here too, so that an error in it is caught like one in the
  // call.
  lua_settop(L, 0);
  (*e->push)(L);
  lua_call(L, e->nargs, 0);
  return 0;
}

}  // namespace

bool ScriptEngine::State::enter(const std::function<void(lua_State*)>& push, int nargs, const std::string& what) {
  // A nested entry, such as a callback fired while a script runs, shares the limits of the
  // outermost one. Resetting them at every level would let a script renew its allowance by
  // re-entering.
  bool outermost = depth == 0;
  if (outermost) {
    executed = 0;
    stopped = false;
    outOfMemory = false;
    stopReason.clear();
  }
  int base = lua_gettop(L);
  Entering e{&push, nargs};
  // Laid out as handler, trampoline, argument, which puts the handler at base + 1 where lua_pcall
  // is told to find it.
  lua_pushcfunction(L, traceback);
  lua_pushcfunction(L, trampoline);
  lua_pushlightuserdata(L, &e);
  ++depth;
  int status = lua_pcall(L, 1, 0, base + 1);
  --depth;
  // The outermost entry fails even when lua_pcall succeeded if a limit was reached on the way, for
  // example when an allocation was refused but Lua recovered and finished.
  bool ok = status == LUA_OK && !(outermost && stopped);
  // A stopped script is reported once, by the outermost entry.
  if (!ok && host && (outermost || !stopped)) {
    std::string message;
    if (stopped) {
      message = stopReason + "; stopped";
    } else {
      const char* m = lua_tostring(L, -1);
      message = m ? m : "an error without a message";
    }
    host->log(what + ": " + message);
  }
  // Removes the handler and any error value, and must come after the message is read, since that
  // string lives on the stack.
  lua_settop(L, base);
  if (outermost) {
    if (outOfMemory) exhausted = true;
    stopped = false;
    // A full collection after each outermost entry destroys the dialogs and requests the script
    // dropped and lowers `memory` before the next run.
    lua_gc(L, LUA_GCCOLLECT);
  }
  return ok;
}

ScriptEngine::ScriptEngine(Host& host, ScriptLimits limits) : state_(std::make_shared<State>()) {
  state_->host = &host;
  // Must precede lua_newstate, which already calls allocate and so reads the limits.
  state_->limits = limits;
  lua_State* L = lua_newstate(allocate, state_.get());
  if (!L) throw std::runtime_error("the script engine could not start");
  state_->L = L;
  *static_cast<State**>(lua_getextraspace(L)) = state_.get();
  // The holder gets its own metatable so that gc releases the weak pointer when the state is
  // closed. Storing it in the registry keeps it from being collected before then.
  auto* holder = static_cast<SelfHolder*>(lua_newuserdatauv(L, sizeof(SelfHolder), 0));
  new (holder) SelfHolder{state_};
  lua_newtable(L);
  lua_pushcfunction(L, gc<SelfHolder>);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_setfield(L, LUA_REGISTRYINDEX, kSelfKey);
  openSandbox(L);
  // Installed last, so setting up the libraries is not counted against a script.
  lua_sethook(L, countHook, LUA_MASKCOUNT, kHookEvery);
}

// The State normally goes with the engine, but a Ref::invoke under way still holds it; clearing
// the host makes the rest of that call fail in hostOf instead of using a dead object.
ScriptEngine::~ScriptEngine() {
  // Functions kept by dialogs or requests may outlive the engine; they find no host.
  state_->host = nullptr;
}

bool ScriptEngine::run(std::string_view text, const std::string& chunkName) {
  // The leading "=" tells Lua to show the name as it is in messages, rather than as a piece of
  // source text.
  std::string name = "=" + chunkName;
  return state_->enter(
      [&](lua_State* S) {
        // Loading inside the protected call means a syntax error is logged like a runtime error,
        // and the memory for compiling counts towards the limit. On success the chunk is left on
        // the stack as the function to call, without arguments.
        if (luaL_loadbufferx(S, text.data(), text.size(), name.c_str(), "t") != LUA_OK) lua_error(S);
      },
      0, chunkName);
}

bool ScriptEngine::exhausted() const { return state_->exhausted; }

// Compiles the text in a throwaway state without running it, so no libraries, host or limits are
// needed. nullopt means it compiles; otherwise the result is Lua's message with the chunk name and
// line.
std::optional<std::string> ScriptEngine::check(std::string_view text, const std::string& chunkName) {
  lua_State* L = luaL_newstate();
  if (!L) return "the script engine could not start";
  std::optional<std::string> result;
  if (luaL_loadbufferx(L, text.data(), text.size(), ("=" + chunkName).c_str(), "t") != LUA_OK) {
    const char* m = lua_tostring(L, -1);
    // Copied into the result before lua_close, which frees the string behind `m`.
    result = m ? m : "?";
  }
  lua_close(L);
  return result;
}

}  // namespace unitpack::host
