// Http: requests set up field by field from script text and sent by call();
// the answer comes back later, through a kept callback, as its own entry.
#include "host/host.h"
#include "host/script/bridge.h"
#include "host/script/json_bridge.h"
#include "host/script/libraries.h"

namespace unitpack::host::script {
namespace {

constexpr const char* kHttp = "unitpack.Http";

// What a request holds in C++ memory: its texts.
size_t bytesOf(const HttpRequestRecord& r) {
  size_t bytes = script::bytesOf(r.url) + script::bytesOf(r.method.value_or("")) +
                 script::bytesOf(r.mediaType.value_or("")) + script::bytesOf(r.jsonParams.value_or(""));
  for (const auto* fields : {&r.headers, &r.params, &r.fileParams}) {
    for (const auto& [name, value] : *fields) bytes += script::bytesOf(name) + script::bytesOf(value);
  }
  return bytes;
}

int httpNew(lua_State* L) {
  Host* h = hostOf(L);
  return guarded(L, [&] {
    push<Http>(L, kHttp, *h);
    return 1;
  });
}

template <typename F>
int httpSetter(lua_State* L, F&& set) {
  auto* r = check<Http>(L, 1, kHttp);
  return guarded(L, [&] {
    set(*r);
    holdExactly(L, 1, bytesOf(r->record()));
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
      // Only text and number names; a number name is read from a copy, since
      // converting the key itself would confuse lua_next.
      lua_pushvalue(L, -2);
      auto name = textOf(L, -1);
      if (name) {
        params.emplace_back(std::move(*name), displayed(L, -2));
        // Counted as they are copied: many names may share one long text.
        hold(L, 1, script::bytesOf(params.back().first) + script::bytesOf(params.back().second));
      }
      lua_pop(L, 2);
    }
    r.setParams(std::move(params));
  });
}
// setJsonParams(text or table)
int httpJsonParams(lua_State* L) {
  luaL_checkany(L, 2);
  return httpSetter(L,
                    [&](Http& r) { r.setJsonParams(lua_type(L, 2) == LUA_TSTRING ? str(L, 2) : toJson(L, 2).dump()); });
}
// setFileParams(name, path) or setFileParams(table of name = path)
int httpFileParams(lua_State* L) {
  return httpSetter(L, [&](Http& r) {
    if (lua_type(L, 2) == LUA_TTABLE) {
      lua_pushnil(L);
      while (lua_next(L, 2)) {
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
    retain(L, bytesOf(r->record()));  // the host lists every request sent
    auto onResponse = keep(L, 2);
    std::shared_ptr<Ref> onError = lua_isnoneornil(L, 3) ? nullptr : keep(L, 3);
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

const luaL_Reg kHttpMethods[] = {{"setUrl", httpSetUrl},
                                 {"putHeader", httpPutHeader},
                                 {"setConnectTime", httpConnectTime},
                                 {"setReadTime", httpReadTime},
                                 {"setMethod", httpMethod},
                                 {"setMediaType", httpMediaType},
                                 {"setParams", httpParams},
                                 {"setJsonParams", httpJsonParams},
                                 {"setFileParams", httpFileParams},
                                 {"call", httpCall},
                                 {nullptr, nullptr}};
const luaL_Reg kHttpFunctions[] = {{"Http", httpNew}, {nullptr, nullptr}};

}  // namespace

void openRequests(lua_State* L) {
  setGlobals(L, kHttpFunctions);
  defineType(L, kHttp, kHttpMethods, gc<Http>);
}

}  // namespace unitpack::host::script
