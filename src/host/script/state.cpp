// The state and its limits: the allocator that keeps the state within its
// memory, the instruction hook, the entries from the host, and the engine's
// public face (ScriptEngine).
#include "host/script/state.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "host/host.h"
#include "host/script/bridge.h"
#include "host/script/libraries.h"

namespace unitpack::host {

ScriptEngine::State::~State() {
  lua_State* closing = L;
  L = nullptr;
  if (closing) lua_close(closing);
}

namespace {
// The extra space holds a raw State*; the weak owner lives in the State's
// registry slot so that kept functions can share ownership.
constexpr const char* kSelfKey = "unitpack.self";
struct SelfHolder {
  std::weak_ptr<ScriptEngine::State> self;
};

int releaseSelf(lua_State* L) {
  static_cast<SelfHolder*>(lua_touserdata(L, 1))->~SelfHolder();
  return 0;
}
}  // namespace

namespace script {

State* stateOf(lua_State* L) { return *static_cast<State**>(lua_getextraspace(L)); }

Host* hostOf(lua_State* L) {
  Host* h = stateOf(L)->host;
  if (!h) luaL_error(L, "the host is gone");
  return h;
}

std::shared_ptr<State> sharedStateOf(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kSelfKey);
  auto* holder = static_cast<SelfHolder*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  auto sp = holder ? holder->self.lock() : nullptr;
  if (!sp) throw std::runtime_error("the script engine is gone");
  return sp;
}

void charge(lua_State* L, size_t bytes) {
  State* st = stateOf(L);
  if (st->memory + st->held + bytes > st->limits.memoryBytes) failForMemory(L);
  st->held += bytes;
}

void release(lua_State* L, size_t bytes) {
  State* st = stateOf(L);
  st->held -= std::min(bytes, st->held - st->retained);
}

void retain(lua_State* L, size_t bytes) {
  charge(L, bytes);
  keepForGood(L, bytes);
}

void keepForGood(lua_State* L, size_t bytes) { stateOf(L)->retained += bytes; }

size_t memoryLeft(lua_State* L) {
  const State* st = stateOf(L);
  size_t used = st->memory + st->held;
  return used >= st->limits.memoryBytes ? 0 : st->limits.memoryBytes - used;
}

void failForMemory(lua_State* L) {
  State* st = stateOf(L);
  st->stopForMemory();
  throw std::runtime_error(st->stopReason);
}

size_t bytesOf(std::string_view text) { return text.size() + sizeof(std::string) + 16; }

}  // namespace script

void ScriptEngine::State::stopForMemory() {
  if (stopped) return;
  stopped = true;
  outOfMemory = true;
  stopReason = "the script used more than " + std::to_string(limits.memoryBytes >> 20) + " MiB";
}

void ScriptEngine::State::stopForInstructions() {
  if (stopped) return;
  stopped = true;
  stopReason = "the script ran more than " + std::to_string(limits.instructions) + " instructions";
}

namespace {

using script::State;
using script::stateOf;

constexpr int kHookEvery = 1000;

void* allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
  auto* st = static_cast<State*>(ud);
  if (!ptr) osize = 0;
  if (nsize == 0) {
    std::free(ptr);
    st->memory -= osize;
    return nullptr;
  }
  // Only a script's own runs are bounded: the host builds and collects the state freely.
  if (st->depth > 0 && nsize > osize && st->memory - osize + nsize + st->held > st->limits.memoryBytes) {
    st->stopForMemory();
    return nullptr;
  }
  void* p = std::realloc(ptr, nsize);
  if (p) st->memory = st->memory - osize + nsize;
  return p;
}

void countHook(lua_State* L, lua_Debug*) {
  State* st = stateOf(L);
  st->executed += kHookEvery;
  if (st->executed > st->limits.instructions) st->stopForInstructions();
  if (st->stopped) luaL_error(L, "%s", st->stopReason.c_str());
}

int traceback(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (!msg) msg = luaL_typename(L, 1);
  luaL_traceback(L, L, msg, 1);
  return 1;
}

struct Entering {
  const std::function<void(lua_State*)>* push;
  int nargs;
};

// Runs under protection: pushes the function and its arguments, then calls it.
int trampoline(lua_State* L) {
  auto* e = static_cast<Entering*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  (*e->push)(L);
  lua_call(L, e->nargs, 0);
  return 0;
}

}  // namespace

bool ScriptEngine::State::enter(const std::function<void(lua_State*)>& push, int nargs, const std::string& what) {
  bool outermost = depth == 0;
  if (outermost) {
    executed = 0;
    stopped = false;
    outOfMemory = false;
    stopReason.clear();
  }
  int base = lua_gettop(L);
  Entering e{&push, nargs};
  lua_pushcfunction(L, traceback);
  lua_pushcfunction(L, trampoline);
  lua_pushlightuserdata(L, &e);
  ++depth;
  int status = lua_pcall(L, 1, 0, base + 1);
  --depth;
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
  lua_settop(L, base);
  if (outermost) {
    if (outOfMemory) exhausted = true;
    stopped = false;
    lua_gc(L, LUA_GCCOLLECT);
  }
  return ok;
}

ScriptEngine::ScriptEngine(Host& host, ScriptLimits limits, size_t retainedBytes) : state_(std::make_shared<State>()) {
  state_->host = &host;
  state_->limits = limits;
  state_->held = state_->retained = retainedBytes;
  lua_State* L = lua_newstate(allocate, state_.get());
  if (!L) throw std::runtime_error("the script engine could not start");
  state_->L = L;
  *static_cast<State**>(lua_getextraspace(L)) = state_.get();
  auto* holder = static_cast<SelfHolder*>(lua_newuserdatauv(L, sizeof(SelfHolder), 0));
  new (holder) SelfHolder{state_};
  lua_newtable(L);
  lua_pushcfunction(L, releaseSelf);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_setfield(L, LUA_REGISTRYINDEX, kSelfKey);
  script::openLibraries(L);
  lua_sethook(L, countHook, LUA_MASKCOUNT, kHookEvery);
}

ScriptEngine::~ScriptEngine() {
  // Functions kept by dialogs or requests may outlive the engine; they find no host.
  state_->host = nullptr;
}

bool ScriptEngine::run(std::string_view text, const std::string& chunkName) {
  std::string name = "=" + chunkName;
  return state_->enter(
      [&](lua_State* S) {
        if (luaL_loadbufferx(S, text.data(), text.size(), name.c_str(), "t") != LUA_OK) lua_error(S);
      },
      0, chunkName);
}

bool ScriptEngine::exhausted() const { return state_->exhausted; }

size_t ScriptEngine::retainedBytes() const { return state_->retained; }

std::optional<std::string> ScriptEngine::check(std::string_view text, const std::string& chunkName) {
  lua_State* L = luaL_newstate();
  if (!L) return "the script engine could not start";
  std::optional<std::string> result;
  if (luaL_loadbufferx(L, text.data(), text.size(), ("=" + chunkName).c_str(), "t") != LUA_OK) {
    const char* m = lua_tostring(L, -1);
    result = m ? m : "?";
  }
  lua_close(L);
  return result;
}

}  // namespace unitpack::host
