// The host's simple services: the package log, toasts, the clipboard, web
// pages, the version code, archive files, running script text, and what the
// notice scripts need (the notice base address, signature checks). What the
// host keeps of a call (a log line, a toast a sink may record) is retained
// against the script's memory limit.
#include "host/host.h"
#include "host/script/bridge.h"
#include "host/script/libraries.h"
#include "host/signature.h"

namespace unitpack::host::script {
namespace {

// The arguments as tostring() gives them, separated by tabs (as print does).
std::string joinedArgs(lua_State* L) {
  std::string out;
  int n = lua_gettop(L);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) out += '\t';
    out += displayed(L, i);
  }
  return out;
}

int logFn(lua_State* L) {
  Host* h = hostOf(L);
  return guarded(L, [&] {
    std::string line = joinedArgs(L);
    retain(L, bytesOf(line));
    h->log(line);
    return 0;
  });
}

int toastFn(lua_State* L) {
  Host* h = hostOf(L);
  luaL_checkany(L, 1);
  return guarded(L, [&] {
    std::string text = displayed(L, 1);
    retain(L, bytesOf(text));
    h->toast(text);
    return 0;
  });
}

int copyFn(lua_State* L) {
  Host* h = hostOf(L);
  luaL_checkstring(L, 1);
  return guarded(L, [&] {
    std::string text = str(L, 1);
    retain(L, bytesOf(text));
    h->copy(text);
    return 0;
  });
}

int openUrlFn(lua_State* L) {
  Host* h = hostOf(L);
  luaL_checkstring(L, 1);
  return guarded(L, [&] {
    std::string address = str(L, 1);
    retain(L, bytesOf(address));
    h->openUrl(address);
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
    auto text = h->readZipFile(str(L, 1));
    if (text) {
      pushText(L, *text);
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
    auto verdict = signature::verify(h->noticeSettings().publisherKey, str(L, 1), optStr(L, 2));
    lua_pushboolean(L, verdict == signature::Verdict::Valid);
    if (verdict == signature::Verdict::Valid) return 1;
    pushText(L, signature::describe(verdict));
    return 2;
  });
}

const luaL_Reg kServiceFunctions[] = {
    {"Toast", toastFn},
    {"Log", logFn},
    {"print", logFn},
    {"copy", copyFn},
    {"Copy", copyFn},
    {"openUrl", openUrlFn},
    {"getAppVersion", appVersionFn},
    {"readZipFile", readZipFileFn},
    {"runCode", runCodeFn},
    {"noticeBase", noticeBaseFn},
    {"verifyNotice", verifyNoticeFn},
    {nullptr, nullptr},
};

}  // namespace

void openServices(lua_State* L) { setGlobals(L, kServiceFunctions); }

}  // namespace unitpack::host::script
