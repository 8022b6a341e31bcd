// Dialogs: diaLogs(title, content) and the setters that chain on it; a
// button's action is a Lua function kept for the moment the button is pressed.
#include "host/host.h"
#include "host/script/bridge.h"
#include "host/script/libraries.h"

namespace unitpack::host::script {
namespace {

constexpr const char* kDialog = "unitpack.Dialog";

// What a dialog holds (and a sink may keep once it is shown).
size_t bytesOf(const DialogEvent& d) {
  size_t bytes = script::bytesOf(d.title) + script::bytesOf(d.content);
  for (const auto& b : d.buttons) bytes += sizeof(DialogButton) + script::bytesOf(b.label);
  return bytes;
}

std::function<void()> actionAt(lua_State* L, int i) {
  if (lua_isnoneornil(L, i)) return {};
  auto ref = keep(L, i);
  return [ref] { ref->invoke(0, {}, "a dialog button action"); };
}

template <int Slot>
int dialogButton(lua_State* L) {
  auto* d = check<Dialog>(L, 1, kDialog);
  luaL_checkstring(L, 2);
  if (!lua_isnoneornil(L, 3)) luaL_checktype(L, 3, LUA_TFUNCTION);
  return guarded(L, [&] {
    std::string label = str(L, 2);
    auto action = actionAt(L, 3);
    if constexpr (Slot == 1) {
      d->setButton1(std::move(label), std::move(action));
    } else if constexpr (Slot == 2) {
      d->setButton2(std::move(label), std::move(action));
    } else {
      static_assert(Slot == 3, "a dialog has three buttons");
      d->setButton3(std::move(label), std::move(action));
    }
    holdExactly(L, 1, bytesOf(d->event()));
    lua_settop(L, 1);
    return 1;
  });
}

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
  hostOf(L);
  return guarded(L, [&] {
    retain(L, bytesOf(d->event()));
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
    Dialog* d = push<Dialog>(L, kDialog, h->diaLogs(str(L, 1), str(L, 2)));
    holdExactly(L, -1, bytesOf(d->event()));
    return 1;
  });
}

const luaL_Reg kDialogMethods[] = {{"setButton1", dialogButton<1>},
                                   {"setButton2", dialogButton<2>},
                                   {"setButton3", dialogButton<3>},
                                   {"setHtmlLoad", dialogHtml},
                                   {"setPopupClosable", dialogClosable},
                                   {"show", dialogShow},
                                   {nullptr, nullptr}};
const luaL_Reg kDialogFunctions[] = {{"diaLogs", diaLogsNew}, {nullptr, nullptr}};

}  // namespace

void openDialogs(lua_State* L) {
  setGlobals(L, kDialogFunctions);
  defineType(L, kDialog, kDialogMethods, gc<Dialog>);
}

}  // namespace unitpack::host::script
