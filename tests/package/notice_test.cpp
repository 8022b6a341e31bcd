// The package notice (对话框/公告) against a loopback notice repository, and
// the reference scripts of 其他/教学.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

#include "host/script.h"
#include "host/signature.h"
#include "package/notice/notice.h"
#include "package/package.h"
#include "support/loaded_package.h"
#include "support/loopback.h"

namespace unitpack::package {
namespace {

using host::signature::KeyPair;
using testing::HttpServer;
using testing::RawServer;

// Upper limit for waitForRequests. Answers are handled during that wait, so tests assert its
// result before they look at dialogs or the log.
constexpr auto kWait = std::chrono::seconds(10);

// The signature covers the bytes of text itself, not their JSON form, so escaping done by dump
// does not affect it.
std::string signedDocument(const std::string& text, const KeyPair& key) {
  return nlohmann::json{{"raw_content", text}, {"signature", host::signature::sign(key.secretKey, text)}}.dump();
}

bool logHas(const host::Host& h, const std::string& part) {
  for (const auto& line : h.packageLog()) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// A notice repository on the loopback address and hosts that load the package against it.
class PackageNotice : public ::testing::Test {
 protected:
  // The handler runs on a server thread while the test runs on its own, so the state they share is
  // guarded by mutex_. The pattern matches every GET path: a request to a wrong address is still
  // answered and shows up in paths_.
  void SetUp() override {
    publisher_ = host::signature::generate();
    server_.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++hits_;
      paths_.push_back(req.path);
      userAgent_ = req.get_header_value("User-Agent");
      accept_ = req.get_header_value("Accept");
      res.status = status_;
      res.set_content(body_, "application/json");
      // The target is this same server, so a client that followed the redirect would raise hits_ a
      // second time.
      if (status_ == 302) res.set_header("Location", "/elsewhere");
    });
    server_.start();
  }

  // Call this before load(), because the load already sends the request and the handler replies
  // with whatever is set when it arrives.
  void answer(int status, std::string body) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }

  // An empty base means no notice is fetched, and an empty key means a fetched notice is not run.
  // The host reports to ui_ through a pointer, so it must not outlive the fixture; the tests hold
  // it in a local variable.
  std::unique_ptr<host::Host> load(std::optional<std::string> base, std::optional<std::string> key) {
    OpenOptions o;
    o.ui = &ui_;
    o.notices.baseAddress = std::move(base);
    o.notices.publisherKey = std::move(key);
    // Low enough that a notice that never ends is stopped quickly.
    o.scriptLimits.instructions = 2'000'000;
    return open(std::move(o)).host;
  }
  std::unique_ptr<host::Host> load() { return load(server_.base(), publisher_.publicKey); }

  int hits() {
    std::lock_guard<std::mutex> lock(mutex_);
    return hits_;
  }

  HttpServer server_;
  KeyPair publisher_;
  // Collects the events of every host a test loads and is not emptied between loads, so tests with
  // several loads count from a earlier size, expect none at all, or reset it.
  host::RecordingSink ui_;
  std::mutex mutex_;
  int status_ = 200, hits_ = 0;
  std::string body_, userAgent_, accept_;
  std::vector<std::string> paths_;
};

TEST_F(PackageNotice, ASignedTextRunsOnceAndItsDialogReachesTheUser) {
  answer(200, signedDocument("diaLogs('配置包公告', '内容'):setButton3('关闭'):show()", publisher_));
  auto h = load();
  // The load does not wait: the answer is handled when the host drains its events.
  EXPECT_TRUE(ui_.events().empty());
  // The request is recorded as soon as the load has made it, before any answer is handled.
  ASSERT_EQ(h->requests().size(), 1u);
  const auto& r = h->requests()[0];
  EXPECT_EQ(r.url, server_.base() + "blob/master/配置包公告(2).lua");
  EXPECT_EQ(r.headers, (host::HttpHeaders{{"User-Agent", "Kestrel/2.30.3"}, {"Accept", "application/json"}}));
  EXPECT_EQ(r.connectTimeoutMs, 10000);
  // Optional fields must stay unset: only the connect timeout is given, and the request names no
  // method of its own.
  EXPECT_FALSE(r.readTimeoutMs || r.method || r.mediaType || r.jsonParams);
  EXPECT_TRUE(r.params.empty() && r.fileParams.empty());

  ASSERT_TRUE(h->waitForRequests(kWait));
  ASSERT_EQ(ui_.events().size(), 1u);
  EXPECT_EQ(ui_.events()[0].dialog.title, "配置包公告");
  EXPECT_EQ(ui_.events()[0].dialog.buttons.at(0).label, "关闭");
  EXPECT_EQ(hits(), 1);
  EXPECT_EQ(paths_.at(0), "/blob/master/配置包公告(2).lua");
  EXPECT_EQ(userAgent_, "Kestrel/2.30.3");
  EXPECT_EQ(accept_, "application/json");
  EXPECT_TRUE(h->packageLog().empty());
}

TEST_F(PackageNotice, UnusableAnswersRunNothingAndShowNothing) {
  const std::string text = "Toast('公告')";
  // A valid key pair that is not the publisher's, so its signature is well formed and fails only
  // on verification.
  KeyPair stranger = host::signature::generate();
  auto doc = [&](const nlohmann::json& j) { return j.dump(); };
  struct Case {
    const char* what;
    int status;
    std::string body;
    // Part of a log line that tells which check refused the answer, so a case cannot pass by being
    // refused for another reason.
    const char* logged;
  };
  // The status cases carry a correctly signed document, so the status alone can be the ground for
  // refusal. Further down one thing is wrong at a time: the shape of the body, a missing or
  // mistyped field, then the signature. Signing text plus one space shows that a single extra byte
  // is enough to fail.
  const Case cases[] = {
      {"404", 404, signedDocument(text, publisher_), "status 404"},
      {"302 (not followed)", 302, signedDocument(text, publisher_), "status 302"},
      {"500", 500, signedDocument(text, publisher_), "status 500"},
      {"200 without a body", 200, "", "not a JSON object"},
      {"a body that is not JSON", 200, "公告", "not a JSON object"},
      {"a JSON array", 200, "[" + signedDocument(text, publisher_) + "]", "not a JSON object"},
      {"no raw_content", 200, doc({{"signature", host::signature::sign(publisher_.secretKey, text)}}), "raw_content"},
      {"raw_content not a text", 200, doc({{"raw_content", 1}, {"signature", "x"}}), "raw_content"},
      {"no signature", 200, doc({{"raw_content", text}}), "no signature"},
      {"a signature that is not base64", 200, doc({{"raw_content", text}, {"signature", "不是签名"}}),
       "does not verify"},
      {"the signature of another text", 200,
       doc({{"raw_content", text}, {"signature", host::signature::sign(publisher_.secretKey, text + " ")}}),
       "does not verify"},
      {"signed by another key", 200, signedDocument(text, stranger), "does not verify"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answer(c.status, c.body);
    // hits_ keeps growing over the cases, so each one compares with the count before its own load.
    // Exactly one more also proves that the 302 was not followed and that no failed answer was
    // retried.
    int before = hits();
    // A new host for each case starts with its own log, so the lines found below belong to this
    // case.
    auto h = load();
    ASSERT_TRUE(h->waitForRequests(kWait));
    EXPECT_EQ(hits(), before + 1);
    EXPECT_TRUE(ui_.events().empty());
    EXPECT_TRUE(logHas(*h, c.logged)) << (h->packageLog().empty() ? "" : h->packageLog().back());
    EXPECT_TRUE(logHas(*h, "nothing run"));
  }
}

TEST_F(PackageNotice, NoStatusLineRunsNothingEvenWithABody) {
  // The first reply is a document that would verify, sent without a status line; the second is
  // empty. Both must end the same way, so a good signature does not make up for the missing
  // status.
  for (const std::string& reply : {signedDocument("Toast('公告')", publisher_), std::string()}) {
    RawServer raw(reply);
    auto h = load(raw.base(), publisher_.publicKey);
    ASSERT_TRUE(h->waitForRequests(kWait));
    EXPECT_EQ(raw.connections(), 1);
    EXPECT_TRUE(ui_.events().empty());
    EXPECT_TRUE(logHas(*h, "no status code"));
  }
}

TEST_F(PackageNotice, TheAnswerIsJudgedByCodeAndBodyAsTheHostReportsThem) {
  // With no base address the load sends nothing, but the host still has the publisher key, so
  // answers can be handed to answerNotice directly.
  auto h = load(std::nullopt, publisher_.publicKey);
  std::string good = signedDocument("Toast('公告')", publisher_);
  struct Case {
    std::optional<int> code;
    std::optional<std::string> body;
    bool runs;
  };
  // The accepted codes are 200 to 299 inclusive: 199 and 300 lie just outside and are refused with
  // the same good body that runs at 200 and 299. A missing code or a missing body is refused too.
  const Case cases[] = {
      {std::nullopt, good, false}, {200, std::nullopt, false}, {199, good, false},
      {300, good, false},          {200, good, true},          {299, good, true},
  };
  for (const auto& c : cases) {
    size_t before = ui_.events().size();
    // The notice is handled within this call, so the event count can be read right after it
    // without a wait.
    answerNotice(*h, kPackageNoticeDocument, {{}, c.body, c.code});
    EXPECT_EQ(ui_.events().size(), before + (c.runs ? 1 : 0)) << c.code.value_or(-1);
  }
}

TEST_F(PackageNotice, TwoLoadsFetchTwice) {
  answer(200, signedDocument("Toast('公告')", publisher_));
  // The first load happens inside open and the second is called on the same host. Nothing
  // remembers that the notice was already fetched, so it is requested and shown again.
  auto h = load();
  package::load(*h);
  ASSERT_TRUE(h->waitForRequests(kWait));
  EXPECT_EQ(hits(), 2);
  EXPECT_EQ(h->requests().size(), 2u);
  EXPECT_EQ(ui_.events().size(), 2u);
}

TEST_F(PackageNotice, WithoutABaseAddressNothingIsSent) {
  auto h = load(std::nullopt, publisher_.publicKey);
  EXPECT_TRUE(h->requests().empty());
  EXPECT_EQ(h->pendingRequests(), 0u);
  // Having no address is a normal setting and leaves no log line, unlike a missing publisher key.
  EXPECT_TRUE(h->packageLog().empty());
  EXPECT_EQ(hits(), 0);
}

TEST_F(PackageNotice, WithoutAPublisherKeyNoNoticeRuns) {
  answer(200, signedDocument("Toast('公告')", publisher_));
  auto h = load(server_.base(), std::nullopt);
  ASSERT_TRUE(h->waitForRequests(kWait));
  // The key is needed only once the answer is there, so the request still goes out and the refusal
  // follows it.
  EXPECT_EQ(hits(), 1);
  EXPECT_TRUE(ui_.events().empty());
  EXPECT_TRUE(logHas(*h, "no publisher key"));
}

TEST_F(PackageNotice, ARunawayOrFailingNoticeIsStoppedAndLoggedAndTheHostGoesOn) {
  struct Case {
    const char* text;
    const char* logged;
  };
  // The second script wraps its endless loop in pcall inside another loop: if the limit were an
  // ordinary error, pcall would catch it and the script would go on. The third appends strings of
  // 4096 * 6 = 24,576 bytes, as the repeated text takes 6 bytes in UTF-8, so 342 of them held
  // separately pass 8 MiB. The last does not parse, and its log line carries the name of the
  // notice document.
  const Case cases[] = {
      {"while true do end", "instructions"},
      {"while true do pcall(function() while true do end end) end", "instructions"},
      {"local t = {} while true do t[#t + 1] = string.rep('公告', 4096) end", "MiB"},
      {"error('公告出错')", "公告出错"},
      {"diaLogs(", "配置包公告(2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    answer(200, signedDocument(c.text, publisher_));
    // Options are built here because the load() helper leaves the memory limit at its default.
    OpenOptions o;
    o.ui = &ui_;
    o.notices = {server_.base(), publisher_.publicKey};
    // The instruction limit comes first, then the memory limit: 8 << 20 is 8,388,608 bytes, or 8
    // MiB.
    o.scriptLimits = {2'000'000, 8u << 20};
    // The opened package is kept in a variable because h refers to the host it owns.
    auto opened = open(std::move(o));
    host::Host& h = *opened.host;
    ASSERT_TRUE(h.waitForRequests(kWait));
    EXPECT_TRUE(ui_.events().empty());
    EXPECT_TRUE(logHas(h, c.logged)) << (h.packageLog().empty() ? "" : h.packageLog().back());
    // The host goes on: script text still runs, and the package still answers.
    EXPECT_TRUE(h.runCode("Toast('之后')"));
    h.globals().call("reset");
    // One event comes from the script text above and one from reset. The notice itself added none.
    ASSERT_EQ(ui_.events().size(), 2u);
    EXPECT_EQ(ui_.events()[0].toast, "之后");
    // Emptied in place, so the next case again starts from zero events.
    ui_ = {};
  }
}

// --- the reference scripts

struct ReferenceScript {
  const char* path;
  // Names that must occur as whole identifiers in the script text; the test does not call them.
  std::vector<const char*> operations;
};

// Built on the first call and then shared by reference, so both loops of the test walk the same
// list.
const std::vector<ReferenceScript>& referenceScripts() {
  static const std::vector<ReferenceScript> scripts = {
      {"其他/教学/app版本号.lua", {"getAppVersion"}},
      {"其他/教学/ini转数组.lua", {"iniArray", "Editor", "getText", "contains", "get"}},
      {"其他/教学/json解析.lua",
       {"JSONObject", "getString", "getInt", "getDouble", "getBoolean", "getJSONArray", "getJSONObject", "getLong"}},
      {"其他/教学/代码编辑器.lua",
       {"Editor", "setText", "getText", "setFormatTip", "setPinLineNumber", "setFirstLineNumberAlwaysVisible",
        // clang-format off
        "setCursorBlinkPeriod", "setLigatureEnabled", "setHighlightCurrentBlock", "setStickyTextSelection",
        "setHighlightCurrentLine", "setBlockLineWidth", "setWordwrap", "setCursorAnimationEnabled",
        "setScrollBarEnabled", "setDisplayLnPanel", "setHardwareAcceleratedDrawAllowed",
        "setVerticalExtraSpaceFactor", "setBasicDisplayMode", "setTabWidth",
        "setInterceptParentHorizontalScrollIfNeeded", "setHighlightBracketPair", "setUndoEnabled",
        "setDividerMargin", "setLineNumberMarginLeft", "setDividerWidth", "setTextScaleX", "setTextLetterSpacing",
        "setCursorWidth", "setLayoutBusy", "setEditable", "setScalable", "setSoftKeyboardEnabled",
        "setDisableSoftKbdIfHardKbdAvailable", "setLineNumberEnabled"}},
      // clang-format on
      {"其他/教学/代码编辑器工具.lua",
       {"EditorUtils",       "setError",           "clearError",     "translationLine", "getLineText", "getLeftLine",
        "getRightLine",      "getLeftColumn",      "getRightColumn", "getLeft",         "getRight",    "isSelected",
        "getSelectLineText", "getSelectText",      "getKey",         "getValue",        "isNode",      "isNotes",
        "moveCursor",        "setSelectionRegion", "setLineText",    "pasteText",       "annotation"}},
      {"其他/教学/创建数据/key翻译.lua", {"KeyTranslation"}},
      {"其他/教学/创建数据/value翻译.lua", {"ValueTranslation"}},
      {"其他/教学/创建数据/关键词高亮.lua", {"CodeHighlight", "setDarkTheme", "setLightTheme", "add"}},
      {"其他/教学/创建数据/创建全局关键词.lua", {"GlobalKeyWord", "add"}},
      {"其他/教学/创建数据/创建节点.lua", {"Node"}},
      {"其他/教学/创建数据/创建节点关键词.lua", {"NodeKeyWord", "add"}},
      {"其他/教学/创建数据/创建详情信息.lua", {"Details"}},
      {"其他/教学/复制内容.lua", {"copy"}},
      {"其他/教学/对话框.lua",
       {"diaLogs", "setButton1", "setButton2", "setButton3", "setHtmlLoad", "setPopupClosable", "show", "Toast",
        "Copy"}},
      {"其他/教学/打开网页.lua", {"openUrl"}},
      {"其他/教学/日志.lua", {"Log"}},
      {"其他/教学/网络请求.lua",
       {"Http", "setUrl", "putHeader", "setMediaType", "setParams", "setJsonParams", "setFileParams", "setMethod",
        "setReadTime", "setConnectTime", "call"}},
      {"其他/教学/自定义窗口.lua",
       {"isDark", "PopupWindow", "ImageView", "Button", "EditText", "TextView", "FrameLayout", "HorizontalScrollView",
        "ScrollView", "LinearLayout", "CheckBox", "RadioButton", "ProgressBar", "SeekBar", "View", "Switch",
        "GradientDrawable"}},
      {"其他/教学/运行脚本.lua", {"runCode", "readZipFile", "readFile", "init", "main"}},
  };
  return scripts;
}

// Collects each distinct ASCII identifier. Bytes of Chinese text are neither letters nor digits
// here, so they separate words, and words in comments and strings count as well.
std::set<std::string> identifiers(const std::string& text) {
  std::set<std::string> out;
  auto start = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  auto part = [&](char c) { return start(c) || (c >= '0' && c <= '9'); };
  for (size_t i = 0; i < text.size();) {
    // A word may not begin in the middle of a run: in "x2 3abc" the result is x2 alone, because a
    // follows the digit 3 and b and c follow letters.
    if (!start(text[i]) || (i > 0 && part(text[i - 1]))) {
      ++i;
      continue;
    }
    size_t b = i;
    while (i < text.size() && part(text[i])) ++i;
    // i already stands behind the word, so the scan goes on without reading it twice.
    out.insert(text.substr(b, i - b));
  }
  return out;
}

TEST(ReferenceScripts, NineteenScriptsThatParseAsLuaAndNameTheirOperations) {
  host::Archive archive(UNITPACK_TEST_ARCHIVE);
  std::set<std::string> inArchive;
  for (const auto& e : archive.entries()) {
    // rfind with position 0 is a prefix test. It also ensures the entry is not empty before back()
    // is called, and the slash test leaves out directory entries.
    if (e.rfind("其他/教学/", 0) == 0 && e.back() != '/') inArchive.insert(e);
  }
  std::set<std::string> expected;
  for (const auto& s : referenceScripts()) expected.insert(s.path);
  // Equality works both ways: a script added to the archive without a row in the table fails just
  // like one that is missing.
  EXPECT_EQ(inArchive, expected);

  for (const auto& s : referenceScripts()) {
    SCOPED_TRACE(s.path);
    auto text = archive.read(s.path);
    ASSERT_TRUE(text);
    // check only parses the script and gives no value when it finds no error, so nothing is
    // executed here.
    EXPECT_EQ(host::ScriptEngine::check(*text, s.path), std::nullopt);
    auto names = identifiers(*text);
    for (const char* op : s.operations) EXPECT_TRUE(names.count(op)) << op;
    EXPECT_NE(text->find("-- "), std::string::npos);  // commented examples
  }
}

TEST(ReferenceScripts, ThePopUpWindowScriptOpensWithItsRulesForAnAssistant) {
  host::Archive archive(UNITPACK_TEST_ARCHIVE);
  // A missing entry becomes an empty text, which then fails the check on the opening marker.
  auto text = archive.read("其他/教学/自定义窗口.lua").value_or("");
  ASSERT_EQ(text.rfind("--[[", 0), 0u);
  // Cuts the text at the first closing marker, so the rules must stand in the opening comment and
  // not somewhere later in the script.
  std::string opening = text.substr(0, text.find("]]"));
  EXPECT_NE(opening.find("AI"), std::string::npos);
  EXPECT_NE(opening.find("已阅读规则"), std::string::npos);
}

TEST(ReferenceScripts, ALoadRunsNoneOfThem) {
  // This load is shared with other tests, so it is only read. The checks look for traces a script
  // would leave: registered names and keywords, highlight patterns, requests and dialogs.
  const auto& reg = testing::sharedLoad().registry();
  for (const auto& n : reg.nodes()) EXPECT_NE(n.name, "节点名");
  for (const auto& s : reg.nodeKeywordSets()) {
    EXPECT_NE(s.node, "节点名");
    for (const auto& e : s.entries) EXPECT_EQ(e.text.find("我是一个关键词"), std::string::npos);
  }
  for (const auto& g : reg.highlightGroups()) EXPECT_TRUE(g.patterns.empty());
  EXPECT_TRUE(testing::sharedLoad().host->requests().empty());
  EXPECT_TRUE(testing::sharedLoad().ui.events().empty());
}

}  // namespace
}  // namespace unitpack::package
