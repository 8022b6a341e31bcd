// The libraries of the script host, as Lua's lualib.h lists its own: each
// opens into the state what its file defines (globals and host types), and
// openLibraries opens them all, the sandbox first.
#pragma once

struct lua_State;

namespace unitpack::host::script {

void openSandbox(lua_State* L);        // sandbox.cpp: the base library, made safe
void openPatterns(lua_State* L);       // patterns.cpp: string.find, match, gmatch, gsub on a budget
void openJsonBridge(lua_State* L);     // json_bridge.cpp: JSONObject and its arrays
void openDialogs(lua_State* L);        // dialogs.cpp: diaLogs
void openServices(lua_State* L);       // services.cpp: Toast, Log, copy, runCode, notices…
void openRequests(lua_State* L);       // requests.cpp: Http
void openRegistryCalls(lua_State* L);  // registry_calls.cpp: Node, NodeKeyWord, Details…

inline void openLibraries(lua_State* L) {
  openSandbox(L);
  openJsonBridge(L);
  openDialogs(L);
  openServices(L);
  openRequests(L);
  openRegistryCalls(L);
}

}  // namespace unitpack::host::script
