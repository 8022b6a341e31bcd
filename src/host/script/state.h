// The state of the script engine: what every C function of the Lua state
// reaches through the state's extra space (the host, the limits and what has
// been spent of them), and the one way the host enters the state.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/script.h"

struct lua_State;

namespace unitpack::host {

// Everything the C functions of the state reach through the state's extra space.
struct ScriptEngine::State {
  lua_State* L = nullptr;
  Host* host = nullptr;  // null once the host is gone: late callbacks do nothing
  ScriptLimits limits;
  size_t memory = 0;    // what the Lua state holds
  size_t held = 0;      // C++ memory host types hold for the scripts, counted with `memory`
  size_t retained = 0;  // of `held`, what the host keeps for good (log lines, registrations…)
  long long executed = 0;
  int depth = 0;         // entries from the host under way
  bool stopped = false;  // a limit was reached: nothing may catch the error
  bool outOfMemory = false;
  bool exhausted = false;  // a run was stopped for its memory
  std::string stopReason;

  ~State();
  // Marks the running script stopped (the first reason stands).
  void stopForMemory();
  void stopForInstructions();
  // One entry from the host: `push` puts a function and `nargs` arguments on
  // the stack, and the function is called, all under protection. False, with
  // the reason in the package log, on any failure.
  bool enter(const std::function<void(lua_State*)>& push, int nargs, const std::string& what);
};

namespace script {

using State = ScriptEngine::State;

State* stateOf(lua_State* L);
// The host, or a Lua error when it is gone.
Host* hostOf(lua_State* L);
// The state's owner, for what is kept beyond the current call (a button action).
std::shared_ptr<State> sharedStateOf(lua_State* L);

// What a host type holds for a script in C++ memory counts against the same
// limit as the state's own memory. charge() counts `bytes` more; past the
// limit it stops the script, as the allocator does, and throws (inside a
// guarded body: the script gets an error it can no longer catch). retain()
// charges for what the host keeps after the script's objects are gone (a log
// line, a registration, a request sent); it is never given back, and a fresh
// engine starts with it.
void charge(lua_State* L, size_t bytes);
void release(lua_State* L, size_t bytes);
void retain(lua_State* L, size_t bytes);
// Makes `bytes` already charged retained.
void keepForGood(lua_State* L, size_t bytes);
// What the script may still take before it reaches its memory limit.
size_t memoryLeft(lua_State* L);
// Stops the script for its memory and throws the reason.
[[noreturn]] void failForMemory(lua_State* L);

// The bytes a text costs the host to keep (its characters and bookkeeping).
size_t bytesOf(std::string_view text);

}  // namespace script
}  // namespace unitpack::host
