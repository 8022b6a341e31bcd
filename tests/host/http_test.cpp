// The host's Http service: requests on the worker thread, answers delivered on
// the thread that drains the host's events.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/host.h"
#include "support/loopback.h"

namespace unitpack::host {
namespace {

using testing::HttpServer;
using testing::RawServer;

// An upper bound, not a delay: a request that never ends fails the assertion around the wait
// instead of hanging the test run.
constexpr auto kWait = std::chrono::seconds(10);

// A handler that holds its answer until released (for requests still under way).
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  // The flag is set under the mutex, so a waiter that has just found it false cannot miss the
  // notification. The gate does not close again: a wait() that comes after release() returns at
  // once.
  void release() {
    {
      std::lock_guard<std::mutex> l(m);
      open = true;
    }
    cv.notify_all();
  }
  // Gives up after ten seconds and ignores the result, so a handler goes on even when a test never
  // releases it.
  void wait() {
    std::unique_lock<std::mutex> l(m);
    cv.wait_for(l, std::chrono::seconds(10), [&] { return open; });
  }
};

// The handlers run on the server's threads while the test body runs on its own, hence mutex_
// around seen_, which holds the last request to reach an echo handler. Each test builds its own
// Host, so the requests it counts are its own.
class HttpService : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server_.server();
    s.Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> l(mutex_);
        seen_ = req;
      }
      res.set_header("X-Answer", "42");
      // 201 and not the usual 200, so a test can tell that the code it got was taken from the
      // answer.
      res.status = 201;
      res.set_content("回答", "text/plain");
    });
    s.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> l(mutex_);
      seen_ = req;
      res.set_content("ok", "text/plain");
    });
    s.Put("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> l(mutex_);
      seen_ = req;
      res.set_content("ok", "text/plain");
    });
    // Any path under the folder matches, and the body tells whether the decoded path is exactly
    // the expected one. A wrong encoding thus shows up as a different text and not merely as a
    // missing page.
    s.Get("/中文/.+", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.path == "/中文/配置包公告(2).lua" ? "找到" : "路径不对", "text/plain");
    });
    s.Get("/500", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("坏了", "text/plain");
    });
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      gate_.wait();
      res.set_content("迟到", "text/plain");
    });
    server_.start();
  }
  // The gate opens before the server stops, because a /slow handler may still be waiting in it.
  // Stopping here, and not in the destructors, matters too: the handlers use gate_, mutex_ and
  // seen_, which are declared after server_ and so destroyed before it.
  void TearDown() override {
    gate_.release();
    server_.stop();
  }
  // base() ends in a slash, so paths are given without one: url("echo") reaches the handler for
  // /echo.
  std::string url(const std::string& path) { return server_.base() + path; }

  HttpServer server_;
  Gate gate_;
  std::mutex mutex_;
  httplib::Request seen_;
};

TEST_F(HttpService, TheAnswerArrivesOnTheDrainingThreadWithHeadersBodyAndCode) {
  Host h(Host::Options{});
  std::optional<HttpResponse> got;
  std::thread::id calledOn;
  h.http()
      .setUrl(url("echo"))
      .putHeader("User-Agent", "Kestrel/2.30.3")
      .putHeader("Accept", "application/json")
      .setConnectTime(1000)
      .setReadTime(5000)
      .call([&](const HttpResponse& r) {
        got = r;
        calledOn = std::this_thread::get_id();
      });
  EXPECT_FALSE(got);  // never from inside call()
  // The request counts as pending until its callback has run, and the callback runs inside
  // waitForRequests() on this thread. That is why got is still empty here and calledOn equals this
  // thread's id below.
  EXPECT_EQ(h.pendingRequests(), 1u);
  ASSERT_TRUE(h.waitForRequests(kWait));
  ASSERT_TRUE(got);
  EXPECT_EQ(calledOn, std::this_thread::get_id());
  EXPECT_EQ(got->code, 201);
  EXPECT_EQ(got->body, "回答");
  bool answerHeader = false;
  for (const auto& [k, v] : got->headers) answerHeader |= (k == "X-Answer" && v == "42");
  EXPECT_TRUE(answerHeader);
  EXPECT_EQ(seen_.get_header_value("User-Agent"), "Kestrel/2.30.3");
  EXPECT_EQ(seen_.get_header_value("Accept"), "application/json");
  ASSERT_EQ(h.requests().size(), 1u);
  EXPECT_EQ(h.requests()[0].connectTimeoutMs, 1000);
  EXPECT_EQ(h.requests()[0].readTimeoutMs, 5000);
  EXPECT_EQ(h.pendingRequests(), 0u);
}

TEST_F(HttpService, AnAddressWithChineseAndParenthesesIsSentEncodedAndRecordedAsGiven) {
  Host h(Host::Options{});
  std::optional<HttpResponse> got;
  h.http().setUrl(url("中文/配置包公告(2).lua")).call([&](const HttpResponse& r) { got = r; });
  ASSERT_TRUE(h.waitForRequests(kWait));
  EXPECT_EQ(got->code, 200);
  EXPECT_EQ(got->body, "找到");
  EXPECT_EQ(h.requests()[0].url, url("中文/配置包公告(2).lua"));
  // The three UTF-8 bytes of 中 become %E4%B8%AD and the space %20, while the scheme, the slashes
  // and plain letters pass unchanged.
  EXPECT_EQ(encodeUrl("http://a/中 b\"<>"), "http://a/%E4%B8%AD%20b%22%3C%3E");
}

TEST_F(HttpService, AnErrorStatusIsAnAnswerNotAFailure) {
  Host h(Host::Options{});
  std::optional<HttpResponse> got;
  bool errorCalled = false;
  // An error function is given as well, to show that a 500 with a body still goes to the first
  // function.
  h.http()
      .setUrl(url("500"))
      .call([&](const HttpResponse& r) { got = r; }, [&](const std::string&) { errorCalled = true; });
  ASSERT_TRUE(h.waitForRequests(kWait));
  EXPECT_FALSE(errorCalled);
  EXPECT_EQ(got->code, 500);
  EXPECT_EQ(got->body, "坏了");
}

TEST_F(HttpService, MethodsParamsAndBodies) {
  Host h(Host::Options{});
  struct Case {
    std::function<void(Http&)> setUp;
    std::string method, body, contentType, query;
  };
  // Parameters go to the query for GET and into a form body for POST. A JSON body alone turns the
  // request into a POST with a JSON content type, while a method and media type set beforehand are
  // kept, with "put" sent as PUT. The expected query is in key order, so b comes before 名.
  const Case cases[] = {
      {[](Http& r) {
         r.setParams({{"名", "值 1"}, {"b", "2"}});
       },
       "GET", "", "", "b=2|名=值 1"},
      {[](Http& r) {
         r.setMethod("POST").setParams({{"a", "1"}});
       },
       "POST", "a=1", "application/x-www-form-urlencoded", ""},
      {[](Http& r) { r.setJsonParams("{\"键\":1}"); }, "POST", "{\"键\":1}", "application/json; charset=utf-8", ""},
      {[](Http& r) { r.setMethod("put").setMediaType("text/plain").setJsonParams("x"); }, "PUT", "x", "text/plain", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.body);
    Http r = h.http();
    r.setUrl(url("echo"));
    c.setUp(r);
    std::optional<int> code;
    r.call([&](const HttpResponse& resp) { code = resp.code; });
    ASSERT_TRUE(h.waitForRequests(kWait));
    // Follows from the handlers above: GET /echo answers 201, the POST and PUT handlers leave the
    // default 200.
    EXPECT_EQ(code, c.method == "GET" ? 201 : 200);
    // Taken only after the wait. The handler needs the same mutex to store the request, so holding
    // it any earlier would block the answer being waited for.
    std::lock_guard<std::mutex> l(mutex_);
    EXPECT_EQ(seen_.method, c.method);
    EXPECT_EQ(seen_.body, c.body);
    if (!c.contentType.empty()) {
      EXPECT_EQ(seen_.get_header_value("Content-Type"), c.contentType);
    }
    std::string query;
    for (const auto& [k, v] : seen_.params) query += (query.empty() ? "" : "|") + k + "=" + v;
    // Checked for GET alone, because httplib also puts the fields of a form body into params: the
    // POST of a=1 would show a=1 here although its address has no query.
    if (c.method == "GET") {
      EXPECT_EQ(query, c.query);
    }
  }
}

TEST_F(HttpService, NoResponseGivesNoCodeOrGoesToTheErrorFunction) {
  Host h(Host::Options{});
  // The first server lives just long enough to give an address, which then has nothing listening
  // on it.
  std::string refusedBase;
  {
    RawServer gone("");
    refusedBase = gone.base();
  }  // closed: connections are refused
  RawServer noStatus("{\"raw_content\":\"x\"}");
  RawServer dropped("");
  // Both forms of call() are tried against each base. With one function, that function gets a
  // response without code or body; with two, only the error function is called. One wait covers
  // both requests.
  for (const std::string& base : {refusedBase, noStatus.base(), dropped.base()}) {
    SCOPED_TRACE(base);
    std::optional<HttpResponse> got;
    h.http().setUrl(base + "x").call([&](const HttpResponse& r) { got = r; });
    std::optional<std::string> error;
    bool callbackToo = false;
    h.http()
        .setUrl(base + "x")
        .call([&](const HttpResponse&) { callbackToo = true; }, [&](const std::string& e) { error = e; });
    ASSERT_TRUE(h.waitForRequests(kWait));
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->code);
    EXPECT_FALSE(got->body);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_FALSE(callbackToo);
  }
}

TEST_F(HttpService, OnlyWebAddressesAreFetched) {
  Host h(Host::Options{});
  for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", ""}) {
    std::optional<std::string> error;
    // A refused address is reported like a failed request, through the error function, and the
    // wait still ends normally.
    h.http().setUrl(address).call([](const HttpResponse&) {}, [&](const std::string& e) { error = e; });
    ASSERT_TRUE(h.waitForRequests(kWait));
    EXPECT_TRUE(error) << address;
  }
}

TEST_F(HttpService, ASilentServerEndsInAReadTimeOut) {
  Host h(Host::Options{});
  std::optional<std::string> error;
  // The gate stays shut until TearDown, so the 100 ms limit runs out long before the handler's own
  // ten seconds.
  h.http()
      .setUrl(url("slow"))
      .setReadTime(100)
      .call([](const HttpResponse&) {}, [&](const std::string& e) { error = e; });
  ASSERT_TRUE(h.waitForRequests(kWait));
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("read timed out"), std::string::npos) << *error;
}

TEST_F(HttpService, AHostThatEndsWhileARequestIsUnderWayDropsItsCallback) {
  // Declared outside the block so that it outlives the Host: a callback that did run late would be
  // seen in the last check.
  bool called = false;
  {
    Host h(Host::Options{});
    h.http().setUrl(url("slow")).call([&](const HttpResponse&) { called = true; });
    // The gate is shut, so the short wait must run out with the request still pending. The Host is
    // then destroyed at the end of the block with that request under way.
    EXPECT_FALSE(h.waitForRequests(std::chrono::milliseconds(20)));
    EXPECT_EQ(h.pendingRequests(), 1u);
  }
  gate_.release();
  EXPECT_FALSE(called);
}

TEST_F(HttpService, NoCallbackRunsWhileAModuleRuns) {
  Host h(Host::Options{});
  std::vector<std::string> order;
  // The 300 ms wait inside the module is ample for a local answer, so its false result comes from
  // the rule and not from a slow server. The answer stays queued until the module has ended, which
  // the recorded order shows.
  h.addModule("等待", [&](Host& host) {
    host.http().setUrl(url("echo")).call([&](const HttpResponse&) { order.push_back("callback"); });
    // Even a module that asks for the answer does not get it inside itself.
    EXPECT_FALSE(host.waitForRequests(std::chrono::milliseconds(300)));
    EXPECT_EQ(host.drainEvents(), 0u);
    order.push_back("module end");
  });
  h.runModule("等待");
  ASSERT_TRUE(h.waitForRequests(kWait));
  EXPECT_EQ(order, (std::vector<std::string>{"module end", "callback"}));
}

TEST_F(HttpService, ACallbackMaySendTheNextRequestAndIsWaitedFor) {
  Host h(Host::Options{});
  int answers = 0;
  // The second request is sent from inside the first one's callback, while waitForRequests() is
  // running. The wait may not end when the first answer is delivered: answers goes to 1, a new
  // request becomes pending, and only its callback brings it to 2.
  h.http().setUrl(url("echo")).call([&](const HttpResponse&) {
    ++answers;
    h.http().setUrl(url("echo")).call([&](const HttpResponse&) { ++answers; });
  });
  ASSERT_TRUE(h.waitForRequests(kWait));
  EXPECT_EQ(answers, 2);
  EXPECT_EQ(h.requests().size(), 2u);
}

}  // namespace
}  // namespace unitpack::host
