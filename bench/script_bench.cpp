// Figures for the script sandbox beside stock Lua doing the same work: the
// pattern functions count every matching step against the instruction budget,
// and this says what that costs.
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "host/host.h"

namespace {

// Splitting, matching and rewriting a text of about 300 KB.
constexpr const char* kPatternWork = R"lua(
  local text = string.rep("key: value  other_key:12 ", 12000)
  local n = 0
  for k, v in text:gmatch("(%w+):%s*(%w+)") do n = n + 1 end
  local squeezed = text:gsub("%s+", " ")
  assert(n == 24000 and squeezed:find("other_key:12 key", 1, true))
)lua";

void BM_PatternsStockLua(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  for (auto _ : state) {
    if (luaL_dostring(L, kPatternWork) != LUA_OK) state.SkipWithError(lua_tostring(L, -1));
  }
  lua_close(L);
}
BENCHMARK(BM_PatternsStockLua)->Unit(benchmark::kMillisecond);

void BM_PatternsSandbox(benchmark::State& state) {
  unitpack::host::Host::Options o;
  o.scriptLimits = {2'000'000'000, 256u << 20};
  unitpack::host::Host host(std::move(o));
  for (auto _ : state) {
    if (!host.runCode(kPatternWork, "bench")) state.SkipWithError(host.packageLog().back().c_str());
  }
}
BENCHMARK(BM_PatternsSandbox)->Unit(benchmark::kMillisecond);

}  // namespace
