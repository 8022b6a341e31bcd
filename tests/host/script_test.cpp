// The script engine: the sandbox, its limits, and the host's calls in script text.
#include <gtest/gtest.h>
#include <malloc.h>

#include "host/host.h"
#include "package/open.h"
#include "support/loopback.h"
#include "support/scratch_dir.h"

namespace unitpack::host {
namespace {

// One host with a recording sink and small limits: two million instructions and 16 MiB unless a
// test gives others. ui is declared before host and so outlives it, which matters because the host
// is given a pointer to it.
struct ScriptHost {
  RecordingSink ui;
  std::unique_ptr<Host> host;
  explicit ScriptHost(ScriptLimits limits = {2'000'000, 16u << 20}, int versionCode = 53) {
    Host::Options o;
    o.ui = &ui;
    o.versionCode = versionCode;
    o.scriptLimits = limits;
    host = std::make_unique<Host>(std::move(o));
  }
  // False means that the script failed; the reason is then in the package log. The second argument
  // is the name the run goes by there, and some tests look for it.
  bool run(const std::string& code) { return host->runCode(code, "测试"); }
  // An empty log gives an empty text, so a search in it fails the test and does not read past the
  // log.
  std::string lastLog() const { return host->packageLog().empty() ? "" : host->packageLog().back(); }
};

TEST(ScriptSandbox, OffersNoFilesProcessesModulesOrDebugging) {
  ScriptHost s;
  // The raw string hands backslashes and quotes to Lua untouched. dump is looked for twice,
  // because a method call on a text goes through the string metatable and not through the global
  // table.
  ASSERT_TRUE(s.run(R"lua(
    for _, name in ipairs({"io", "os", "package", "debug", "require", "dofile", "loadfile",
                           "collectgarbage", "coroutine"}) do
      if _G[name] ~= nil then error(name .. " is reachable") end
    end
    if string.dump ~= nil then error("string.dump is reachable") end
    if ("x").dump ~= nil then error("dump through the string metatable") end
  )lua"))
      << s.lastLog();
}

TEST(ScriptSandbox, LoadTakesTextOnly) {
  ScriptHost s;
  // \27 is a decimal escape in Lua, and \27Lua is how a compiled chunk begins. It is refused by
  // default and also when the caller asks for mode "b". load reports this by returning nil and a
  // message, not by raising an error.
  ASSERT_TRUE(s.run(R"lua(
    assert(load("return 1 + 1")() == 2)
    local f, e = load("\27Lua\84\0")
    assert(f == nil and e:find("binary"), e)
    local g, e2 = load("\27Lua", "x", "b")
    assert(g == nil and e2:find("binary"), e2)
  )lua"))
      << s.lastLog();
}

TEST(ScriptSandbox, RunawayScriptsAreStoppedWhateverCatchesErrors) {
  // Apart from the plain loop and the endless tail call, which never grows the stack, these try to
  // swallow the stop: with pcall or xpcall inside a loop, with code compiled by load, or with an
  // error handler that itself never ends.
  const char* runaways[] = {
      "while true do end",
      "while true do pcall(function() while true do end end) end",
      "while true do xpcall(function() while true do end end, function(e) return e end) end",
      "local function f() return f() end f()",
      "while true do pcall(load('while true do end')) end",
      "xpcall(function() error('x') end, function() while true do end end) while true do end",
      "xpcall(function() while true do end end, function() while true do end end)",
  };
  for (const char* code : runaways) {
    SCOPED_TRACE(code);
    ScriptHost s;
    EXPECT_FALSE(s.run(code));
    EXPECT_NE(s.lastLog().find("instructions"), std::string::npos) << s.lastLog();
    // The same host goes on to run another script, so the count has to start afresh for each run.
    EXPECT_TRUE(s.run("Toast('之后')")) << s.lastLog();
  }
}

TEST(ScriptSandbox, MemoryIsBounded) {
  // The instruction budget is raised to 50 million so that the 4 MiB of memory run out first.
  ScriptHost s({50'000'000, 4u << 20});
  EXPECT_FALSE(s.run("local t = {} for i = 1, 1e7 do t[i] = string.rep('x', 100) .. i end"));
  EXPECT_NE(s.lastLog().find("MiB"), std::string::npos) << s.lastLog();
  // 1 << 30 asks for 1 GiB. pcall must not turn the refusal into an ordinary error: the run ends
  // there, so the Toast after it is never reached and the sink stays empty.
  EXPECT_FALSE(s.run("local ok = pcall(string.rep, 'x', 1 << 30) Toast(tostring(ok))"));
  EXPECT_TRUE(s.ui.events().empty());
  EXPECT_TRUE(s.run("Toast('之后')")) << s.lastLog();

  // A global hog stays behind; the next run gets a fresh engine.
  EXPECT_FALSE(s.run("hog = {} for i = 1, 1e7 do hog[i] = string.rep('x', 100) .. i end"));
  EXPECT_TRUE(s.run("assert(hog == nil) Toast('重新开始')")) << s.lastLog();
  EXPECT_EQ(s.ui.events().back().toast, "重新开始");
}

TEST(ScriptSandbox, ErrorsAndBadTextGoToThePackageLog) {
  struct Case {
    const char* code;
    const char* logged;
  };
  // Where a message names no fixed wording, as for a syntax error or an error value that is a
  // table, the name of the run is looked for.
  const Case cases[] = {
      {"error('出错了')", "出错了"},
      {"local x = nil; x.y = 1", "attempt to index"},
      {"diaLogs(", "测试"},
      {"diaLogs()", "bad argument"},
      {"NodeKeyWord('core'):add('x')", "no node and line rule"},
      {"error({})", "测试"},
      // Finalizers would run with the instruction count off.
      {"setmetatable({}, {__gc = function() while true do end end})", "__gc"},
      // Bad arguments and failing conversions, reported as Lua's own libraries report them.
      {"NodeKeyWord({}, 'x')", "bad argument #1 to 'NodeKeyWord' (string expected, got table)"},
      {"NodeKeyWord('core', 'x', {'a', {}})", "an entry of the array is not a text"},
      {"Node('n', 'core', nil)", "bad argument #3 to 'Node' (string expected, got nil)"},
      {"GlobalKeyWord('p', true):add('t', {})", "bad argument #2 to 'add' (string expected, got table)"},
      {"Details('n', 'k', {'a', {}})", "an item of the array is not a text"},
      {"CodeHighlight('#fff', {}, false, false)", "bad argument #2 to 'CodeHighlight' (string expected, got table)"},
      {"Http():setFileParams('f', {})", "bad argument #2 to 'setFileParams' (string expected, got table)"},
      {"runCode('x = 1', {})", "bad argument #2 to 'runCode' (string expected, got table)"},
      {"Log(setmetatable({}, {__tostring = function() error('失败的文字') end}))", "失败的文字"},
      {"Toast(setmetatable({}, {__tostring = function() return {} end}))", "'__tostring' must return a string"},
      {"JSONObject('{}'):getString({})", "bad argument #1 to 'getString' (string expected, got table)"},
  };
  for (const auto& c : cases) {
    // Made anew for each case, so lastLog() cannot show the message of an earlier one.
    ScriptHost s;
    EXPECT_FALSE(s.run(c.code)) << c.code;
    EXPECT_NE(s.lastLog().find(c.logged), std::string::npos) << c.code << ": " << s.lastLog();
  }
}

// Bytes the C++ heap holds in use (glibc's count; 0 under a sanitizer, whose
// leak check covers the same ground there).
size_t heapInUse() { return mallinfo2().uordblks; }

// A bad argument raises its Lua error only after the C++ objects of the call
// are gone: nothing they held is lost, however often it happens.
TEST(ScriptBridge, BadArgumentsLeaveNothingBehind) {
  ScriptHost s({50'000'000, 64u << 20});
  // A first round before the measurement, so that memory taken once and kept is already in the
  // starting figure.
  ASSERT_TRUE(s.run("for i = 1, 1000 do pcall(NodeKeyWord, {}, string.rep('x', 100)) end")) << s.lastLog();
  size_t before = heapInUse();
  ASSERT_TRUE(s.run(R"lua(
    local s = string.rep('x', 1000000)
    for i = 1, 2000 do assert(not pcall(NodeKeyWord, {}, s)) end
  )lua"))
      << s.lastLog();
  size_t after = heapInUse();
  // The loop passes a text of a million bytes 2000 times, about 2 GB if each call lost a copy. The
  // bound of 64 MiB is passed once 68 copies are lost, and leaves room for the heap's ordinary
  // movement.
  EXPECT_LT(after, before + (64u << 20)) << "the heap grew by " << (after - before) << " bytes";
}

TEST(ScriptBridge, NumbersStandForTextsAsInLuasOwnLibraries) {
  ScriptHost s;
  // Numbers are taken both as direct arguments and as items of an array, and arrive as their Lua
  // text: 3.5 as "3.5", 1 as "1".
  ASSERT_TRUE(s.run("KeyTranslation(12, 3.5) Details('n', 7, {1, 'x'}) Toast(42)")) << s.lastLog();
  EXPECT_EQ(s.host->registry().keyTranslations().at(0).chinese, "3.5");
  EXPECT_EQ(s.host->registry().details().at(0).lines, (std::vector<std::string>{"1", "x"}));
  EXPECT_EQ(s.ui.events().at(0).toast, "42");
}

// Hostile scripts, each with the limit that must stop it. After each, a script
// that behaves still finds the host's types, string methods and globals intact.
TEST(ScriptSandbox, HostileScriptsHitTheirLimits) {
  struct Case {
    // Names the limit for failure messages only; what is compared is the text in logged.
    const char* limit;
    std::string code;
    const char* logged;
  };
  // The memory cases make the host hold on to something large: 100 texts of 1 MiB each against a
  // limit of 16 MiB. The instruction cases spend their time inside one library call. In the plain
  // search, about 50,000 starting points each match 50,000 letters before failing on the b, some
  // 2.5 billion steps against a budget of two million.
  const Case cases[] = {
      {"sealed metatable", "local j = JSONObject('{}') getmetatable(j).__gc(j)", "attempt to index a boolean value"},
      {"sealed metatable", "getmetatable(Http()).__gc = function() while true do end end",
       "attempt to index a boolean value"},
      {"sealed metatable", "local d = diaLogs('a', 'b') local mt = getmetatable(d) mt.__index = nil",
       "attempt to index a boolean value"},
      {"sealed metatable", "setmetatable(_G, nil)", "cannot change a protected metatable"},
      {"sealed metatable", "getmetatable('').__index.find = function() return 1 end",
       "attempt to index a boolean value"},
      {"upload folders", "Http():setFileParams('f', '/etc/shadow')", "uploads only files of the package's folder"},
      // What host types hold in C++ memory counts against the limit (16 MiB here).
      {"memory", "local t = {} for i = 1, 20 do t[i] = JSONObject('{\"a\":[' .. string.rep('0,', 1e5) .. '0]}') end",
       "MiB"},
      {"memory", "JSONObject('{\"a\":[' .. string.rep('\"some text\",', 2e6) .. '0]}')", "MiB"},
      {"memory",
       "local j = JSONObject('{\"a\":[' .. string.rep('0,', 1e5) .. '0]}') local t = {} "
       "for i = 1, 100 do t[i] = j:getJSONArray('a') end",
       "MiB"},
      {"memory", "local s = string.rep('x', 1 << 20) for i = 1, 100 do Log(s) end", "MiB"},
      {"memory", "local s = string.rep('x', 1 << 20) for i = 1, 100 do pcall(Toast, s) end", "MiB"},
      {"memory", "local h, s = Http(), string.rep('x', 1 << 20) for i = 1, 100 do h:putHeader('a' .. i, s) end", "MiB"},
      {"memory", "local s, t = string.rep('x', 1 << 20), {} for i = 1, 100 do t['k' .. i] = s end Http():setParams(t)",
       "MiB"},
      {"memory", "local s, t = string.rep('x', 1 << 20), {} for i = 1, 100 do t[i] = s end Http():setJsonParams(t)",
       "MiB"},
      {"memory", "local s, t = string.rep('x', 1 << 20), {} for i = 1, 100 do t[i] = s end Details('n', 'k', t)",
       "MiB"},
      {"memory", "local s = string.rep('x', 1 << 20) for i = 1, 100 do KeyTranslation(s, 'x') end", "MiB"},
      {"memory", "local s = string.rep('x', 1 << 20) for i = 1, 100 do diaLogs(s, s):show() end", "MiB"},
      // Pattern matching inside one C call counts against the instruction budget.
      {"instructions", "string.find(string.rep('a', 1e5), '.-.-.-b')", "instructions"},
      {"instructions", "local s = ('a'):rep(1e5) while true do pcall(s.find, s, '.-.-b') end", "instructions"},
      {"instructions", "for m in string.gmatch(string.rep('a', 1e5), '.-.-b') do end", "instructions"},
      {"instructions", "string.gsub(string.rep('a', 1e5), '(a*)%1b', '')", "instructions"},
      {"instructions", "string.match(string.rep('(', 1e5), '%b()')", "instructions"},
      {"instructions", "string.find(string.rep('a', 1e5), '[' .. string.rep('b', 1e5) .. ']')", "instructions"},
      {"instructions", "string.find(string.rep('a', 1e5), string.rep('a', 5e4) .. 'b', 1, true)", "instructions"},
      // A text nested deeper than the host's bound is no usable JSON, however deep.
      {"JSON depth",
       "local j = JSONObject('{\"a\":' .. string.rep('[', 1e6) .. string.rep(']', 1e6) .. '}') "
       "if j == nil then error('refused') end j:toString()",
       "refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ScriptHost s;
    EXPECT_FALSE(s.run(c.code)) << c.limit;
    EXPECT_NE(s.lastLog().find(c.logged), std::string::npos) << c.limit << ": " << s.lastLog();
    // Runs on the host that the script before it has just misused. It goes through the string
    // metatable, a JSON object, Http and Toast, so damage left in any of these would show here.
    EXPECT_TRUE(s.run(R"lua(
      assert(("abc"):find("b") == 2 and ("x"):rep(2) == "xx")
      assert(JSONObject('{"a":1}'):getInt("a") == 1 and Http() ~= nil)
      Toast("之后")
    )lua"))
        << c.limit << ": " << s.lastLog();
  }
}

// The sandbox's pattern functions are Lua's own, step for step.
TEST(ScriptSandbox, PatternsMatchAsInLua) {
  ScriptHost s;
  // A comparison uses just the first result of a call, so a gsub may be compared directly although
  // it also returns a count; select(2, ...) picks the second result. Some results to follow: in
  // "hello world" the o before the space is at 5, so "o w" runs from 5 to 7. "l+" takes "ll" as a
  // whole, which the table turns into "LL". An empty pattern matches at four places in "abc",
  // giving -a-b-c-. The empty capture () yields a position, the number 1.
  ASSERT_TRUE(s.run(R"lua(
    assert(string.find("hello world", "o w") == 5)
    assert(select(2, string.find("hello world", "o w")) == 7)
    assert(("key: value"):match("^(%w+):%s*(.-)%s*$") == "key")
    assert(select(2, ("key: value "):match("^(%w+):%s*(.-)%s*$")) == "value")
    assert(("a.b"):find(".", 1, true) == 2 and ("a+b"):find("+", 1, true) == 2)
    assert(("THE (quick) fox"):find("%((%a+)%)") == 5)
    assert(("x = [[a]] y"):match("%b[]") == "[[a]]")
    assert(("THE (quick) fox"):gsub("%f[%a]%a+", string.lower) == "the (quick) fox")
    local words = {}
    for k, v in string.gmatch("a=1, b=2", "(%w+)=(%w+)") do words[#words + 1] = k .. v end
    assert(table.concat(words, " ") == "a1 b2")
    assert(("abc"):gsub("", "-") == "-a-b-c-")
    assert(("hello"):gsub("l+", {ll = "LL"}) == "heLLo")
    assert(("abab"):match("(ab)%1") == "ab" and ("x"):match("()") == 1)
    assert(not pcall(string.find, "x", "%"), "malformed pattern")
  )lua"))
      << s.lastLog();
}

// What the host keeps for a script (log lines here) stays counted when the
// engine starts afresh after running out of memory.
TEST(ScriptSandbox, WhatTheHostKeepsForScriptsStaysCountedAcrossEngines) {
  ScriptHost s({50'000'000, 4u << 20});
  EXPECT_FALSE(s.run("local s = string.rep('x', 1 << 20) for i = 1, 100 do Log(s) end"));
  size_t lines = s.host->packageLog().size();
  // Each line holds 1 MiB, so no more than four fit into 4 MiB, and the message about the limit
  // makes five at most.
  EXPECT_LE(lines, 5u);
  EXPECT_TRUE(s.run("Toast('小')")) << s.lastLog();
  // One more MiB fails even in the new engine, because the lines kept from before still take up
  // most of the limit. The short Toast just before had room enough.
  EXPECT_FALSE(s.run("Log(string.rep('x', 1 << 20))"));
  EXPECT_NE(s.lastLog().find("MiB"), std::string::npos) << s.lastLog();
}

// An object the collector has finalized can still be found as the key of a
// weak table until the next collection: the host type refuses it.
TEST(ScriptSandbox, AFinalizedHostObjectIsRefusedNotUsed) {
  ScriptHost s;
  // weak is a global, so it is still there in the next two runs. Its keys are held by nothing else
  // and can be collected as soon as this run is over.
  ASSERT_TRUE(
      s.run("weak = setmetatable({}, {__mode = 'k'}) weak[JSONObject('{\"a\":1}')] = true "
            "weak[Http()] = true weak[diaLogs('a', 'b')] = true"))
      << s.lastLog();
  // Each entry from the host ends with a full collection: the three are finalized now.
  EXPECT_FALSE(s.run("for k in pairs(weak) do if k.getInt then k:getInt('a') end end"));
  // The test for k.getInt picks out the JSON object among the three keys. Calling its method
  // raises an ordinary script error, since the C++ object behind it no longer exists.
  EXPECT_NE(s.lastLog().find("the object is gone"), std::string::npos) << s.lastLog();
  // The collection after the failed run has removed the entries, so the loop finds none.
  ASSERT_TRUE(s.run("n = 0 for k in pairs(weak) do n = n + 1 end assert(n == 0, n)")) << s.lastLog();
}

TEST(ScriptSandbox, HandlersAndMetatablesStillWorkForScriptsThatBehave) {
  ScriptHost s;
  // The guards against runaway scripts must not get in the way of ordinary use: a handler still
  // sees the error and may change it, an error value passes through pcall as it is, and a script
  // may give its own tables a metatable.
  ASSERT_TRUE(s.run(R"lua(
    local ok, e = xpcall(function() error("x") end, function(m) return "handled " .. m end)
    assert(not ok and e:find("handled"))
    assert(select(2, pcall(error, "y")) == "y")
    assert(setmetatable({}, {__index = function() return 5 end}).z == 5)
  )lua"))
      << s.lastLog();
}

TEST(ScriptHostCalls, DialogsToastsClipboardAndPagesReachTheSink) {
  ScriptHost s;
  ASSERT_TRUE(s.run(R"lua(
    diaLogs("标题", "内容")
      :setButton1("复制", function() copy("复制的") Toast("已复制") end)
      :setButton3("关闭")
      :setHtmlLoad(true)
      :setPopupClosable(false)
      :show()
    Copy("另一个")
    openUrl("https://example.org/")
    Log("日志", 1, true)
    print("打印")
  )lua"))
      << s.lastLog();
  const auto& ev = s.ui.events();
  // The dialog, the copy and the opened page. Log and print go to the package log and not to the
  // sink, and the two calls in the button's function have not run yet.
  ASSERT_EQ(ev.size(), 3u);
  ASSERT_TRUE(ev[0].isDialog);
  EXPECT_EQ(ev[0].dialog.title, "标题");
  EXPECT_TRUE(ev[0].dialog.html);
  EXPECT_FALSE(ev[0].dialog.closable);
  ASSERT_EQ(ev[0].dialog.buttons.size(), 2u);
  // The list holds just the buttons that were set, so the one in slot 3 is at index 1. It was
  // given no function, hence the empty action.
  EXPECT_EQ(ev[0].dialog.buttons[1].slot, 3);
  EXPECT_FALSE(ev[0].dialog.buttons[1].action);
  EXPECT_EQ(ev[1].kind, RecordingSink::Kind::Copy);
  EXPECT_EQ(ev[1].text, "另一个");
  EXPECT_EQ(ev[2].kind, RecordingSink::Kind::OpenUrl);
  // Log joins its arguments with tabs after turning each into text.
  EXPECT_EQ(s.host->packageLog(), (std::vector<std::string>{"日志\t1\ttrue", "打印"}));

  // The button action runs later, as its own entry.
  auto action = ev[0].dialog.buttons[0].action;
  ASSERT_TRUE(action);
  action();
  // Three events from before, plus the copy and the toast of the button.
  ASSERT_EQ(s.ui.events().size(), 5u);
  EXPECT_EQ(s.ui.events()[3].text, "复制的");
  EXPECT_EQ(s.ui.events()[4].toast, "已复制");
  auto json = s.ui.toJson()["events"];
  EXPECT_EQ(json[1], nlohmann::ordered_json({{"kind", "copy"}, {"text", "另一个"}}));
  EXPECT_EQ(json[2], nlohmann::ordered_json({{"kind", "open_url"}, {"text", "https://example.org/"}}));
}

TEST(ScriptHostCalls, AButtonPressedAfterTheHostIsGoneDoesNothing) {
  // Declared outside the block, so the recorded dialog and its action outlive the host whose
  // script made them.
  RecordingSink ui;
  {
    Host::Options o;
    o.ui = &ui;
    Host h(std::move(o));
    ASSERT_TRUE(h.runCode("diaLogs('a', 'b'):setButton1('x', function() Toast('y') end):show()"));
  }
  ASSERT_EQ(ui.events().size(), 1u);
  // The function belongs to a script engine that is gone by now. The action has to notice this and
  // return, leaving the one dialog as the only event.
  ui.events()[0].dialog.buttons[0].action();
  EXPECT_EQ(ui.events().size(), 1u);
}

TEST(ScriptHostCalls, VersionArchiveJsonAndNestedRuns) {
  ScriptHost s({2'000'000, 16u << 20}, 53);
  // 5000000000 does not fit an int, so getInt gives nil where getLong gives the number. A value of
  // another type gives nil, a missing one the default, and array positions count from 0. Text that
  // is no object makes JSONObject return nil. A nested runCode shares the globals of the outer
  // script, and its failure comes back as false without ending that script.
  ASSERT_TRUE(s.run(R"lua(
    assert(getAppVersion() == 53)
    assert(readZipFile("其他/使用方法.txt") == nil)  -- this host has no archive
    local j = JSONObject('{"s":"文本","i":7,"big":5000000000,"d":1.5,"b":true,"a":["x",false,2,{"k":"v"}],"o":{"k":"v"}}')
    assert(j:getString("s") == "文本")
    assert(j:getInt("i") == 7 and j:getInt("big") == nil and j:getLong("big") == 5000000000)
    assert(j:getDouble("d") == 1.5 and j:getDouble("i") == 7.0)
    assert(j:getBoolean("b") == true)
    assert(j:getString("i") == nil and j:getString("无", "默认") == "默认" and j:getInt("无", 3) == 3)
    assert(j:getBoolean("无", false) == false and j:getLong("无", 9) == 9 and j:getDouble("无", 0.5) == 0.5)
    local a = j:getJSONArray("a")
    assert(a:length() == 4 and a:getString(0) == "x" and a:getBoolean(1) == false and a:getInt(2) == 2)
    assert(a:getJSONObject(3):getString("k") == "v" and a:get(9) == nil)
    assert(j:getJSONObject("o"):getString("k") == "v")
    assert(JSONObject("[1]") == nil and JSONObject("不是") == nil)
    assert(runCode("shared = 1") == true and shared == 1)
    assert(runCode("error('inner')") == false)
  )lua"))
      << s.lastLog();
  // The failure of the nested run is logged even though the outer script went on and succeeded.
  EXPECT_NE(s.host->packageLog().at(0).find("inner"), std::string::npos);
}

TEST(ScriptHostCalls, RegistryCallsRegisterOverTheHostsRegistry) {
  ScriptHost s;
  // Several calls take more than one form, and the checks below tell them apart. A table as the
  // second argument of Node gives the header form. NodeKeyWord can take node and rule at once or
  // leave them to add, and with a third argument it registers without add. The lines of Details
  // may be an array or one text with line breaks. Backslashes are halved by Lua, not by C++, as
  // this is a raw string.
  ASSERT_TRUE(s.run(R"lua(
    Node("节点名", "core", "核心")
    Node("节点名", {"^\\[x_.*\\]$"})
    NodeKeyWord("节点名", "\\s"):add("关键词")
    NodeKeyWord():add("节点名", "^a", {"一", "二"})
    NodeKeyWord("节点名", "^b", "三")
    local g = GlobalKeyWord("xxx:", true)
    g:add("文本") g:add("标题", "文本") g:add("标题", "提示", "文本")
    g:add(JsonKeyWord():setTitle("t"):setText("x"):setPriority(10):toJson())
    Details("节点名", "k", {"英文:k", "中文:键"})
    Details("节点名", "k_.*", "英文:k_#\n中文:键_#", true)
    KeyTranslation("name", "名称")
    KeyTranslation("text_.*", "文字_.*", true)
    ValueTranslation("isBio", "true:真", false, false)
    ValueTranslation({"a", "b"}, {"true:真", "false:假"}, true, true)
    CodeHighlight(true, false, false, false):setDarkTheme("#0ADFE4", "0"):setLightTheme("#259939", "0"):add({"NONE"})
    CodeHighlight("#239382", "0", true, false):add("self\\..* ", true)
  )lua"))
      << s.lastLog();
  const auto& reg = s.host->registry();
  ASSERT_EQ(reg.nodes().size(), 2u);
  EXPECT_TRUE(reg.nodes()[1].headerForm);
  ASSERT_EQ(reg.nodeKeywordSets().size(), 3u);
  // Filled by one add with an array of two texts, while the set after it came from the form
  // without add.
  EXPECT_EQ(reg.nodeKeywordSets()[1].entries.size(), 2u);
  EXPECT_EQ(reg.nodeKeywordSets()[2].rule, "^b");
  const auto& g = reg.globalKeywordSets().at(0);
  EXPECT_EQ(g.prefix, "xxx:");
  EXPECT_TRUE(g.autoPopup);
  ASSERT_EQ(g.entries.size(), 4u);
  EXPECT_EQ(g.entries[2], Entry::titled("标题", "提示", "文本"));
  EXPECT_EQ(g.entries[3].text, "{'title':'t','text':'x','priority':10}");
  ASSERT_EQ(reg.details().size(), 2u);
  // The single text was split at its line break into two lines.
  EXPECT_EQ(reg.details()[1].lines, (std::vector<std::string>{"英文:k_#", "中文:键_#"}));
  EXPECT_TRUE(reg.details()[1].regex);
  EXPECT_TRUE(reg.keyTranslations()[1].regex);
  EXPECT_EQ(reg.valueTranslations()[1].keys, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(reg.highlightGroups().size(), 2u);
  EXPECT_EQ(reg.highlightGroups()[0].light, std::make_pair(std::string("#259939"), std::string("0")));
  EXPECT_EQ(reg.highlightGroups()[1].patterns, (std::vector<std::string>{"self\\..* "}));
}

TEST(ScriptHostCalls, ThePackagesFunctionsAreReachableAfterALoad) {
  ScriptHost s;
  package::OpenOptions o;
  o.ui = &s.ui;
  o.versionCode = 53;
  // Replaces the host made by ScriptHost, while the sink stays the same. Opening runs the
  // package's scripts, and code run later finds their globals, here reset and nodeName.
  s.host = package::open(std::move(o)).host;
  ASSERT_TRUE(s.run("reset() assert(nodeName == 'turret')")) << s.lastLog();
  // The single dialog comes from reset(), so opening the package showed nothing by itself.
  ASSERT_EQ(s.ui.events().size(), 1u);
  EXPECT_EQ(s.ui.events()[0].dialog.title, "建议");
}

TEST(ScriptHostCalls, HttpFromScriptTextCallsBackWithHeadersBodyAndCode) {
  testing::HttpServer server;
  server.server().Get("/x", [](const httplib::Request& req, httplib::Response& res) {
    // Sends the request's Accept value back as a header, so the one toast shows that the header
    // went out and that headers, body and code all came back.
    res.set_header("X-Echo", req.get_header_value("Accept"));
    res.set_content("正文", "text/plain");
  });
  server.start();
  ScriptHost s;
  ASSERT_TRUE(s.run("Http():setUrl('" + server.base() + "x'):putHeader('Accept', 'a/b'):setConnectTime(1000)" +
                    ":call(function(h, body, code) Toast(h['X-Echo'] .. ' ' .. body .. ' ' .. code) end)"));
  ASSERT_TRUE(
      s.run("Http():setUrl('file:///etc/passwd'):call(function() Toast('不该') end, function(e) Toast('错误') end)"));
  ASSERT_TRUE(s.host->waitForRequests(std::chrono::seconds(10)));
  ASSERT_EQ(s.ui.events().size(), 2u);
  // The two requests may end in either order, so the toasts are compared as a set. The file
  // address must end in the error function.
  std::set<std::string> toasts = {s.ui.events()[0].toast, s.ui.events()[1].toast};
  EXPECT_EQ(toasts, (std::set<std::string>{"a/b 正文 200", "错误"}));
  EXPECT_EQ(s.host->requests().at(0).connectTimeoutMs, 1000);
}

// A request uploads only files of the package's folder and the open mod: a
// path outside, a link that leads outside, or a folder is refused.
TEST(ScriptHostCalls, UploadsStayInsideThePackageFolderAndTheOpenMod) {
  testing::ScratchDir dir("unitpack-upload");
  std::filesystem::create_directories(dir / "mod/units/tanks");
  std::filesystem::create_directories(dir / "elsewhere");
  // The editor holds a file two folders further down, yet the upload folder found below is mod,
  // the one with this file in it.
  dir.write("mod/mod-info.txt", "[mod]\n");
  std::string unit = dir.write("mod/units/tanks/tank.ini", "[core]\n");
  std::string sibling = dir.write("mod/units/readme.txt", "x");
  std::string outside = dir.write("elsewhere/secret.txt", "secret");
  std::filesystem::create_symlink(outside, dir / "mod/units/link.txt");

  RecordingSink ui;
  Host::Options o;
  o.ui = &ui;
  o.editor = Editor(unit, "[core]\n");
  Host host(std::move(o));
  EXPECT_EQ(host.uploadFolders(), (std::vector<std::filesystem::path>{dir / "mod"}));
  struct Case {
    std::string path;
    bool allowed;
  };
  // What counts is where a path ends up, not how it is written. The first path with .. stays
  // inside mod and is allowed; the second climbs out of it and is refused, as is the link whose
  // target lies elsewhere. A folder and a missing file are refused even inside mod.
  const Case cases[] = {
      {unit, true},
      {sibling, true},
      {(dir / "mod/units/tanks/../readme.txt").string(), true},
      {outside, false},
      {(dir / "mod/units/link.txt").string(), false},
      {(dir / "mod/units/../../elsewhere/secret.txt").string(), false},
      {(dir / "mod/units").string(), false},
      {(dir / "mod/missing.txt").string(), false},
      {"/etc/passwd", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    size_t logged = host.packageLog().size();
    // The path is put between single quotes in the Lua text, so it must hold neither quotes nor
    // backslashes. The check happens in setFileParams itself: no request is sent here.
    EXPECT_EQ(host.runCode("Http():setFileParams('file', '" + c.path + "')", "上传"), c.allowed);
    // A refusal adds exactly one line, which must name the path, and an allowed file adds none.
    ASSERT_EQ(host.packageLog().size(), logged + (c.allowed ? 0 : 1));
    if (!c.allowed) {
      EXPECT_NE(host.packageLog().back().find(c.path), std::string::npos) << host.packageLog().back();
    }
  }
  // The record keeps the path resolved, so what is checked is what is read.
  ASSERT_TRUE(host.runCode("Http():setUrl('http://127.0.0.1:9/'):setFileParams('f', '" +
                           (dir / "mod/units/tanks/../readme.txt").string() + "'):call(function() end)"));
  // The request is recorded by call(), so there is no need to wait for its outcome.
  EXPECT_EQ(host.requests().back().fileParams.at(0).second, std::filesystem::canonical(sibling).string());

  // Folders given in the options replace the defaults.
  Host::Options given;
  given.uploadFolders = {dir / "elsewhere"};
  Host other(std::move(given));
  EXPECT_TRUE(other.runCode("Http():setFileParams('file', '" + outside + "')"));
  EXPECT_FALSE(other.runCode("Http():setFileParams('file', '" + unit + "')"));
}

TEST(ScriptEngineCheck, CompilesWithoutRunning) {
  // Needs no host: the text is only compiled, so Toast is never called. No value means that it
  // compiled.
  EXPECT_EQ(ScriptEngine::check("Toast('x')", "a"), std::nullopt);
  auto problem = ScriptEngine::check("Toast(", "a");
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("a:1"), std::string::npos) << *problem;
}

}  // namespace
}  // namespace unitpack::host
