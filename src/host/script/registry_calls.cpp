// The registry calls: Node, NodeKeyWord, GlobalKeyWord, JsonKeyWord, Details,
// KeyTranslation, ValueTranslation and CodeHighlight, registering over the
// host's registry as the package's own modules do. What they register stays
// in the host, so its texts are retained against the script's memory limit.
#include "host/host.h"
#include "host/script/bridge.h"
#include "host/script/libraries.h"

namespace unitpack::host::script {
namespace {

constexpr const char* kNodeKeyWord = "unitpack.NodeKeyWord";
constexpr const char* kGlobalKeyWord = "unitpack.GlobalKeyWord";
constexpr const char* kJsonKeyWord = "unitpack.JsonKeyWord";
constexpr const char* kCodeHighlight = "unitpack.CodeHighlight";

// A registry call: guarded, with what it reads for the registry charged as
// it is read and retained once the registration is done (given back if the
// call fails).
template <typename F>
int registering(lua_State* L, F&& body) {
  return guarded(L, [&] {
    Keeping keep(L);
    int results = body(keep);
    keep.done();
    return results;
  });
}

// Node(name, english, chinese) or Node(name, {header expressions})
int nodeFn(lua_State* L) {
  Host* h = hostOf(L);
  luaL_checkstring(L, 1);
  return registering(L, [&](Keeping& keep) {
    if (lua_type(L, 2) == LUA_TTABLE) {
      h->registry().node(keep.text(1), textsAt(keep, 2));
    } else {
      h->registry().node(keep.text(1), keep.text(2), keep.text(3));
    }
    return 0;
  });
}

// NodeKeyWord(), (node), (node, rule), (node, rule, entries)
int nodeKeyWordFn(lua_State* L) {
  Host* h = hostOf(L);
  int n = lua_gettop(L);
  return registering(L, [&](Keeping& keep) {
    auto& reg = h->registry();
    if (n == 0) {
      push<NodeKeyWord>(L, kNodeKeyWord, reg.nodeKeyWord());
    } else if (n == 1) {
      push<NodeKeyWord>(L, kNodeKeyWord, reg.nodeKeyWord(keep.text(1)));
    } else if (n == 2) {
      push<NodeKeyWord>(L, kNodeKeyWord, reg.nodeKeyWord(keep.text(1), keep.text(2)));
    } else {
      push<NodeKeyWord>(L, kNodeKeyWord, reg.nodeKeyWord(keep.text(1), keep.text(2), entriesAt(keep, 3)));
    }
    return 1;
  });
}

int nodeKeyWordAdd(lua_State* L) {
  auto* k = check<NodeKeyWord>(L, 1, kNodeKeyWord);
  int n = lua_gettop(L) - 1;
  return registering(L, [&](Keeping& keep) {
    if (n <= 1) {
      k->add(entriesAt(keep, 2));
    } else if (n == 2) {
      k->add(keep.text(2), entriesAt(keep, 3));
    } else {
      k->add(keep.text(2), keep.text(3), entriesAt(keep, 4));
    }
    lua_settop(L, 1);
    return 1;
  });
}

// GlobalKeyWord(), (true), (prefix, true)
int globalKeyWordFn(lua_State* L) {
  Host* h = hostOf(L);
  return registering(L, [&](Keeping& keep) {
    auto& reg = h->registry();
    if (lua_type(L, 1) == LUA_TSTRING) {
      push<GlobalKeyWord>(L, kGlobalKeyWord, reg.globalKeyWord(keep.text(1), lua_toboolean(L, 2)));
    } else {
      push<GlobalKeyWord>(L, kGlobalKeyWord, reg.globalKeyWord(lua_toboolean(L, 1)));
    }
    return 1;
  });
}

int globalKeyWordAdd(lua_State* L) {
  auto* k = check<GlobalKeyWord>(L, 1, kGlobalKeyWord);
  int n = lua_gettop(L) - 1;
  return registering(L, [&](Keeping& keep) {
    if (n <= 1) {
      k->add(entriesAt(keep, 2));
    } else if (n == 2) {
      k->add(keep.text(2), keep.text(3));
    } else {
      k->add(keep.text(2), keep.text(3), keep.text(4));
    }
    lua_settop(L, 1);
    return 1;
  });
}

int jsonKeyWordFn(lua_State* L) {
  return guarded(L, [&] {
    push<JsonKeyWord>(L, kJsonKeyWord);
    return 1;
  });
}

template <JsonKeyWord& (JsonKeyWord::*Setter)(std::string_view)>
int jsonKeyWordSet(lua_State* L) {
  auto* k = check<JsonKeyWord>(L, 1, kJsonKeyWord);
  luaL_checkstring(L, 2);
  return guarded(L, [&] {
    std::string text = str(L, 2);
    hold(L, 1, bytesOf(text));
    (k->*Setter)(text);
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
    pushText(L, k->toJson());
    return 1;
  });
}

// Details(node, key, lines[, regex]); lines: an array of texts, or one text of lines.
int detailsFn(lua_State* L) {
  Host* h = hostOf(L);
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  return registering(L, [&](Keeping& keep) {
    std::vector<std::string> lines;
    if (lua_type(L, 3) == LUA_TTABLE) {
      lines = textsAt(keep, 3);
    } else {
      std::string all = keep.text(3);
      size_t b = 0;
      for (;;) {
        size_t e = all.find('\n', b);
        lines.push_back(all.substr(b, e == std::string::npos ? std::string::npos : e - b));
        if (e == std::string::npos) break;
        b = e + 1;
      }
    }
    h->registry().details(keep.text(1), keep.text(2), std::move(lines), lua_toboolean(L, 4));
    return 0;
  });
}

int keyTranslationFn(lua_State* L) {
  Host* h = hostOf(L);
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  return registering(L, [&](Keeping& keep) {
    h->registry().keyTranslation(keep.text(1), keep.text(2), lua_toboolean(L, 3));
    return 0;
  });
}

int valueTranslationFn(lua_State* L) {
  Host* h = hostOf(L);
  return registering(L, [&](Keeping& keep) {
    h->registry().valueTranslation(textsAt(keep, 1), textsAt(keep, 2), lua_toboolean(L, 3), lua_toboolean(L, 4));
    return 0;
  });
}

// CodeHighlight(bold, italic, strikethrough, underline) or (colour, second, flag, flag)
int codeHighlightFn(lua_State* L) {
  Host* h = hostOf(L);
  return registering(L, [&](Keeping& keep) {
    auto& reg = h->registry();
    if (lua_type(L, 1) == LUA_TSTRING) {
      push<HighlightGroup>(L, kCodeHighlight,
                           reg.codeHighlight(keep.text(1), keep.text(2), lua_toboolean(L, 3), lua_toboolean(L, 4)));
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
  return registering(L, [&](Keeping& keep) {
    std::string second = lua_isnoneornil(L, 3) ? "0" : keep.text(3);
    if (Dark) {
      g->setDarkTheme(keep.text(2), std::move(second));
    } else {
      g->setLightTheme(keep.text(2), std::move(second));
    }
    lua_settop(L, 1);
    return 1;
  });
}

int highlightAdd(lua_State* L) {
  auto* g = check<HighlightGroup>(L, 1, kCodeHighlight);
  return registering(L, [&](Keeping& keep) {
    if (lua_type(L, 2) == LUA_TTABLE) {
      g->add(textsAt(keep, 2));
    } else if (lua_toboolean(L, 3)) {
      g->add(keep.text(2), true);
    } else {
      g->add(std::vector<std::string>{keep.text(2)});
    }
    lua_settop(L, 1);
    return 1;
  });
}

const luaL_Reg kNodeKeyWordMethods[] = {{"add", nodeKeyWordAdd}, {nullptr, nullptr}};
const luaL_Reg kGlobalKeyWordMethods[] = {{"add", globalKeyWordAdd}, {nullptr, nullptr}};
const luaL_Reg kJsonKeyWordMethods[] = {{"setText", jsonKeyWordSet<&JsonKeyWord::setText>},
                                        {"setTitle", jsonKeyWordSet<&JsonKeyWord::setTitle>},
                                        {"setTip", jsonKeyWordSet<&JsonKeyWord::setTip>},
                                        {"setIcon", jsonKeyWordSet<&JsonKeyWord::setIcon>},
                                        {"setVersion", jsonKeyWordSet<&JsonKeyWord::setVersion>},
                                        {"setPriority", jsonKeyWordPriority},
                                        {"toJson", jsonKeyWordToJson},
                                        {nullptr, nullptr}};
const luaL_Reg kHighlightMethods[] = {{"setDarkTheme", highlightTheme<true>},
                                      {"setLightTheme", highlightTheme<false>},
                                      {"add", highlightAdd},
                                      {nullptr, nullptr}};
const luaL_Reg kRegistryFunctions[] = {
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

}  // namespace

void openRegistryCalls(lua_State* L) {
  setGlobals(L, kRegistryFunctions);
  defineType(L, kNodeKeyWord, kNodeKeyWordMethods, nullptr);
  defineType(L, kGlobalKeyWord, kGlobalKeyWordMethods, nullptr);
  defineType(L, kJsonKeyWord, kJsonKeyWordMethods, gc<JsonKeyWord>);
  defineType(L, kCodeHighlight, kHighlightMethods, nullptr);
}

}  // namespace unitpack::host::script
