// What every library of the script host shares: the guard between C++ and
// Lua errors, the readers of arguments, Lua functions kept for later, and the
// userdata boxes in which host types live inside the state.
//
// Lua raises errors by a long jump (the library is C). A long jump over a C++
// frame that holds an object with a destructor is undefined behaviour and in
// practice leaks the object, so the rule in this directory is: a C function
// checks with the Lua API only what it checks before it makes any C++ object;
// everything after that runs inside guarded(), where every failure is a C++
// exception (a bad argument, a Lua error caught by a protected call, a host
// error), and guarded() raises the Lua error once the C++ frames are gone.
// Inside a guarded body, only Lua calls that never raise are made directly
// (reading values and their types, pushing nil, booleans and numbers, settop,
// raw reads); everything else goes through safely() or a helper built on it.
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstddef>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/registry.h"
#include "host/script/state.h"

namespace unitpack::host::script {

// A Lua error caught by safely(): its value is on the top of the stack.
struct LuaError {};

// A bad argument, reported as Lua reports it: "bad argument #2 to 'Node'
// (string expected, got table)" for a value of the wrong type (what() is then
// the type expected), "bad argument #1 to 'x' (problem)" otherwise.
struct BadArgument : std::invalid_argument {
  BadArgument(int index, const std::string& what, bool ofWrongType)
      : std::invalid_argument(what), arg(index), wrongType(ofWrongType) {}
  int arg;
  bool wrongType;
};

// Runs `body` and turns what it throws into a Lua error, raised after the
// handler has ended, when no C++ object of the body is alive any more.
template <typename F>
int guarded(lua_State* L, F&& body) {
  enum class Failure { WrongType, BadArgument, LuaError, Message } failure;
  char message[512];
  int arg = 0;
  try {
    return body();
  } catch (const LuaError&) {
    failure = Failure::LuaError;
  } catch (const BadArgument& e) {
    failure = e.wrongType ? Failure::WrongType : Failure::BadArgument;
    arg = e.arg;
    std::snprintf(message, sizeof message, "%s", e.what());
  } catch (const std::exception& e) {
    failure = Failure::Message;
    std::snprintf(message, sizeof message, "%s", e.what());
  }
  if (failure == Failure::LuaError) return lua_error(L);
  if (failure == Failure::WrongType) return luaL_typeerror(L, arg, message);
  if (failure == Failure::BadArgument) return luaL_argerror(L, arg, message);
  return luaL_error(L, "%s", message);
}

namespace detail {
template <typename F>
int runOperation(lua_State* L) {
  auto* operation = static_cast<F*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  (*operation)(L);
  return lua_gettop(L);
}
}  // namespace detail

// Runs `operation(L)` as a protected call, for Lua calls that may raise (any
// that allocates, runs a metamethod or interns a string). The `nargs` values
// on the top of the stack are its stack (indices 1..nargs); whatever it leaves
// there comes back on the caller's stack. A Lua error throws LuaError. The
// operation itself must hold no C++ object with a destructor.
template <typename F>
void safely(lua_State* L, F&& operation, int nargs = 0) {
  using Op = std::remove_reference_t<F>;
  if (!lua_checkstack(L, 2)) throw std::runtime_error("the script's stack is full");
  lua_pushcfunction(L, &detail::runOperation<Op>);
  lua_insert(L, -(nargs + 1));
  lua_pushlightuserdata(L, const_cast<void*>(static_cast<const void*>(&operation)));
  if (lua_pcall(L, nargs + 1, LUA_MULTRET, 0) != LUA_OK) throw LuaError{};
}

// Pushes a text (a protected call: the copy may fail for memory).
void pushText(lua_State* L, std::string_view text);

// --- arguments, read inside a guarded body

// The text at index `i` (a string or a number, as Lua converts it); throws
// BadArgument for anything else.
std::string str(lua_State* L, int i);
std::optional<std::string> optStr(lua_State* L, int i);
// The text at index `i`, or nullopt when it is neither a string nor a number.
std::optional<std::string> textOf(lua_State* L, int i);
// What tostring() gives for the value at index `i` (its __tostring included).
std::string displayed(lua_State* L, int i);

// What a host call reads to keep in the host (a registration): charged
// against the memory limit as it is read, since many items of an array may
// share one long text; retained by done(), given back if the call fails first.
class Keeping {
 public:
  explicit Keeping(lua_State* L) : L_(L) {}
  ~Keeping() { release(L_, bytes_); }
  Keeping(const Keeping&) = delete;
  Keeping& operator=(const Keeping&) = delete;

  lua_State* state() const { return L_; }
  // The text argument at `i` (as str()), counted.
  std::string text(int i);
  void count(size_t bytes);
  void done();

 private:
  lua_State* L_;
  size_t bytes_ = 0;
};

// Entries for `add`: a text, or an array of texts (read raw, without metamethods).
Entries entriesAt(Keeping& keep, int i);
std::vector<std::string> textsAt(Keeping& keep, int i);

// A Lua function kept for later: a button action or an answer callback. It
// does not keep the state alive (a dialog kept inside the state holds one).
struct Ref {
  std::weak_ptr<State> st;
  int ref = LUA_NOREF;
  ~Ref();
  // Calls the function with what `pushArgs` pushes, as one entry from the host.
  void invoke(int nargs, const std::function<void(lua_State*)>& pushArgs, const std::string& what) const;
};

// Keeps the function at index `i` (checked before: luaL_checktype).
std::shared_ptr<Ref> keep(lua_State* L, int i);

// --- userdata types
//
// A host type lives in a box inside its userdata. The box is made and given
// its metatable before the value is built in it, and it knows whether it holds
// a value, so that a failed construction leaves nothing to destroy and a
// finalizer never destroys twice. It also knows what it has charged against
// the memory limit for the C++ memory its value holds, given back when the
// value goes.

struct BoxHeader {
  size_t held;
  bool alive;
};

template <typename T>
struct Box {
  static_assert(alignof(T) <= alignof(void*), "Lua aligns userdata for pointers and numbers only");
  BoxHeader header;
  alignas(T) unsigned char bytes[sizeof(T)];
  T& value() { return *std::launder(reinterpret_cast<T*>(bytes)); }
};

// Charges `bytes` more to the box of the host value at `index` (see charge()).
void hold(lua_State* L, int index, size_t bytes);
// Makes the box's charge `bytes`, what its value holds now.
void holdExactly(lua_State* L, int index, size_t bytes);

// The value in the userdata of `type` at index `i`; a Lua argument error for
// anything else. Called before any C++ object exists.
template <typename T>
T* check(lua_State* L, int i, const char* type) {
  auto* box = static_cast<Box<T>*>(luaL_checkudata(L, i, type));
  if (!box->header.alive) luaL_argerror(L, i, "the object is gone");
  return &box->value();
}

// The value, or null when the value at index `i` is no userdata of `type`.
template <typename T>
T* test(lua_State* L, int i, const char* type) {
  auto* box = static_cast<Box<T>*>(luaL_testudata(L, i, type));
  return box && box->header.alive ? &box->value() : nullptr;
}

template <typename T>
int gc(lua_State* L) {
  auto* box = static_cast<Box<T>*>(lua_touserdata(L, 1));
  if (box && box->header.alive) {
    box->header.alive = false;
    box->value().~T();
    release(L, box->header.held);
    box->header.held = 0;
  }
  return 0;
}

// Pushes a new userdata of `type` holding T(args...), and charges `held`, the
// C++ memory the value holds; inside a guarded body.
template <typename T, typename... A>
T* pushHolding(lua_State* L, const char* type, size_t held, A&&... args) {
  Box<T>* box = nullptr;
  safely(L, [&](lua_State* S) {
    box = static_cast<Box<T>*>(lua_newuserdatauv(S, sizeof(Box<T>), 0));
    box->header = {0, false};
    luaL_setmetatable(S, type);
  });
  new (box->bytes) T(std::forward<A>(args)...);
  box->header.alive = true;
  hold(L, -1, held);
  return &box->value();
}

template <typename T, typename... A>
T* push(lua_State* L, const char* type, A&&... args) {
  return pushHolding<T>(L, type, 0, std::forward<A>(args)...);
}

// Makes a host type: its metatable, sealed, with `methods` as __index and
// `gcFn` (if any) as the finalizer.
void defineType(lua_State* L, const char* type, const luaL_Reg* methods, lua_CFunction gcFn);

// Seals the metatable at `index`: getmetatable() gives false for what has it,
// and setmetatable() may not replace it, so no script reaches its fields (a
// finalizer among them) or changes them.
void seal(lua_State* L, int index);

// Sets the functions of `functions` as globals.
void setGlobals(lua_State* L, const luaL_Reg* functions);

}  // namespace unitpack::host::script
