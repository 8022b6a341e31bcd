// The state of the script engine: what every C function of the Lua state
// reaches through the state's extra space (the host, the limits and what has
// been spent of them), and the one way the host enters the state.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "host/script.h"

struct lua_State;

namespace unitpack::host {

// Everything the C functions of the state reach through the state's extra space.
struct ScriptEngine::State {
  lua_State* L = nullptr;
  Host* host = nullptr;  // null once the host is gone: late callbacks do nothing
  ScriptLimits limits;
  size_t memory = 0;
  long long executed = 0;
  int depth = 0;         // entries from the host under way
  bool stopped = false;  // a limit was reached: nothing may catch the error
  bool outOfMemory = false;
  bool exhausted = false;  // a run was stopped for its memory
  std::string stopReason;

  ~State();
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

}  // namespace script
}  // namespace unitpack::host
