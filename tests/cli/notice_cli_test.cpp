// `unitpack notice …` and the notice settings of every command, run in-process
// against a loopback notice repository.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "host/signature.h"
#include "support/loopback.h"
#include "support/run_cli.h"
#include "support/scratch_dir.h"

namespace unitpack::cli {
namespace {

namespace fs = std::filesystem;

using Result = testing::CliResult;

// Runs the real command line in this process while a loopback HTTP server plays the notice
// repository. A test writes a config file pointing at that server, publishes signed documents into
// a map, calls run() and checks the exit code, the output and the paths requested. The server's
// handler looks each path up in the same map, so mutex_ guards what the handler and the test
// share. hold() makes the handler keep requests waiting until release(), which lets a test look at
// a command whose notice is still unanswered.
class NoticeCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings come from the file each test writes, not from the caller's environment.
    for (const char* name : {"UNITPACK_NOTICE_BASE", "UNITPACK_PUBLISHER_KEY"}) {
      // The value is copied into a std::string before unsetenv, because the pointer from getenv
      // need not stay valid once the variable is removed.
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
      ::unsetenv(name);
    }
    // Each test gets its own key pair: config() writes the public half and publish() signs with
    // the secret half, so the two agree within a test.
    publisher_ = host::signature::generate();
    server_.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      // A unique_lock is needed because wait_for gives the mutex up while it waits; otherwise the
      // test could not enter release() to end the wait.
      std::unique_lock<std::mutex> lock(mutex_);
      paths_.push_back(req.path);
      if (hold_) {
        // The ten seconds bound the wait if release() is never called. The request is then
        // answered like any other, and counted in either case.
        released_.wait_for(lock, std::chrono::seconds(10), [this] { return !hold_; });
        ++heldAnswered_;
      }
      auto it = documents_.find(req.path);
      if (it == documents_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "application/json");
    });
    server_.start();
  }
  void TearDown() override {
    // The release comes before the stop, since a handler might otherwise still be sitting in its
    // wait of up to ten seconds.
    release();
    server_.stop();
    for (const auto& [k, v] : saved_) ::setenv(k.c_str(), v.c_str(), 1);
  }

  // The package and preferences options go before the test's own arguments. The preferences live
  // in the scratch folder, so runs within one test share them and the caller's own are untouched.
  Result run(std::vector<std::string> args) {
    std::vector<std::string> all = {"--package", UNITPACK_TEST_ARCHIVE, "--prefs", (dir_ / "prefs.json").string()};
    all.insert(all.end(), args.begin(), args.end());
    return testing::runCli(all);
  }
  std::string file(const std::string& name, const std::string& text) { return dir_.write(name, text); }
  std::string config(bool withKey = true) {
    std::string text = "[notice]\nbase_address = \"" + server_.base() + "\"\n";
    if (withKey) text += "publisher_key = \"" + publisher_.publicKey + "\"\n";
    return file("config.toml", text);
  }
  // The signature covers the bare text, not the JSON around it. The name becomes part of the path:
  // "App公告" is served at /blob/master/App公告.lua, and an unpublished name gets a 404.
  void publish(const std::string& document, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    documents_["/blob/master/" + document + ".lua"] =
        nlohmann::json{{"raw_content", text}, {"signature", host::signature::sign(publisher_.secretKey, text)}}.dump();
  }
  void hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = true;
  }
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      hold_ = false;
    }
    // Notifying after the lock is dropped lets a woken handler take the mutex at once.
    released_.notify_all();
  }

  std::vector<std::pair<std::string, std::string>> saved_;
  testing::ScratchDir dir_{"unitpack-notice-cli"};
  host::signature::KeyPair publisher_;
  testing::HttpServer server_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool hold_ = false;
  // Requests that have got past the hold, by release or by timeout; zero means no held request has
  // moved on to its answer.
  int heldAnswered_ = 0;
  std::map<std::string, std::string> documents_;
  // Paths in order of arrival, recorded before the lookup, so requests answered with 404 are here
  // too.
  std::vector<std::string> paths_;
};

TEST_F(NoticeCli, KeygenWritesASecretOnlyItsOwnerReadsAndNeverOverwrites) {
  auto secret = (dir_ / "secret.key").string();
  auto r = run({"notice", "keygen", "--out", secret});
  ASSERT_EQ(r.code, 0) << r.err;
  // keygen prints the public key as the first line of its output; the secret goes only to the
  // file.
  std::string publicKey = r.out.substr(0, r.out.find('\n'));
  EXPECT_EQ(publicKey.size(), 44u);
  struct stat st {};
  ASSERT_EQ(::stat(secret.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(secret);
  std::string before((std::istreambuf_iterator<char>(in)), {});

  auto again = run({"notice", "keygen", "--out", secret});
  EXPECT_EQ(again.code, 2);
  EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
  // A refused run must not print a public key, as no secret file would match it.
  EXPECT_TRUE(again.out.empty());
  std::ifstream in2(secret);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in2)), {}), before);

  // A link planted where the key is to go is not followed either.
  auto link = dir_ / "link.key";
  // The link's target does not exist, so a check that follows links would take the place for free
  // and create "elsewhere".
  fs::create_symlink(dir_ / "elsewhere", link);
  EXPECT_EQ(run({"notice", "keygen", "--out", link.string()}).code, 2);
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
}

TEST_F(NoticeCli, SignPrintsTheDocumentToPublish) {
  auto secret = (dir_ / "secret.key").string();
  auto k = run({"notice", "keygen", "--out", secret});
  ASSERT_EQ(k.code, 0) << k.err;
  std::string publicKey = k.out.substr(0, k.out.find('\n'));
  // Quotes, Chinese text, a CRLF and a missing final line end: a change to any of these bytes
  // would break both the comparison and the signature.
  const std::string text = "diaLogs(\"公告\", \"内容\"):show()\r\n-- 结尾没有换行";
  auto r = run({"notice", "sign", "--key", secret, file("notice.lua", text)});
  ASSERT_EQ(r.code, 0) << r.err;
  // ordered_json keeps the keys as printed; the plain json type sorts them and would hide a wrong
  // order.
  auto doc = nlohmann::ordered_json::parse(r.out);
  std::vector<std::string> keys;
  for (auto& [key, v] : doc.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"raw_content", "signature"}));
  EXPECT_EQ(doc["raw_content"], text);
  EXPECT_EQ(host::signature::verify(publicKey, text, doc["signature"].get<std::string>()),
            host::signature::Verdict::Valid);

  struct Bad {
    std::vector<std::string> args;
    const char* err;
  };
  const Bad bad[] = {
      {{"notice", "sign", "--key", secret, file("broken.lua", "diaLogs(")}, "does not compile as Lua"},
      {{"notice", "sign", "--key", file("pub.key", publicKey), file("ok.lua", "Toast('x')")}, "secret key"},
      {{"notice", "sign", "--key", secret, (dir_ / "missing.lua").string()}, "missing.lua"},
  };
  for (const auto& b : bad) {
    auto e = run(b.args);
    EXPECT_EQ(e.code, 2) << b.err;
    EXPECT_NE(e.err.find(b.err), std::string::npos) << e.err;
    EXPECT_TRUE(e.out.empty());
  }
}

TEST_F(NoticeCli, InitAndUpdateFetchTheirDocumentsAndShowWhatTheyRun) {
  publish("App公告", "diaLogs('应用公告', '内容'):setButton3('知道了'):show()");
  auto r = run({"--config", config(), "--json", "notice", "init"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto events = nlohmann::json::parse(r.out)["events"];
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["title"], "应用公告");
  EXPECT_EQ(events[0]["buttons"][0]["label"], "知道了");

  // The update notice is not published: nothing is shown, the reason is only logged.
  auto u = run({"--config", config(), "--json", "notice", "update"});
  ASSERT_EQ(u.code, 0) << u.err;
  EXPECT_TRUE(nlohmann::json::parse(u.out)["events"].empty());
  EXPECT_NE(u.err.find("status 404"), std::string::npos) << u.err;
  // Both runs sent exactly one request each, the one answered with 404 included.
  EXPECT_EQ(paths_, (std::vector<std::string>{"/blob/master/App公告.lua", "/blob/master/应用更新.lua"}));
}

TEST_F(NoticeCli, WithoutAKeyOrABaseAddressNothingRuns) {
  publish("App公告", "Toast('公告')");
  // The document is published and properly signed, so the missing key alone explains why no event
  // appears. It is not an error: the exit code stays 0.
  auto noKey = run({"--config", config(false), "--json", "notice", "init"});
  ASSERT_EQ(noKey.code, 0) << noKey.err;
  EXPECT_TRUE(nlohmann::json::parse(noKey.out)["events"].empty());
  EXPECT_NE(noKey.err.find("no publisher key"), std::string::npos) << noKey.err;

  auto noBase = run({"--config", file("empty.toml", ""), "--json", "notice", "init"});
  ASSERT_EQ(noBase.code, 0) << noBase.err;
  EXPECT_TRUE(nlohmann::json::parse(noBase.out)["events"].empty());
  EXPECT_EQ(paths_.size(), 1u);  // only the first run sent anything
}

TEST_F(NoticeCli, TheEnvironmentOverridesTheConfigFile) {
  publish("App公告", "Toast('公告')");
  ::setenv("UNITPACK_NOTICE_BASE", "", 1);
  // The variable is cleared right after the run and before the assertions, because a failing
  // ASSERT leaves the test at once.
  auto r = run({"--config", config(), "--json", "notice", "init"});
  ::unsetenv("UNITPACK_NOTICE_BASE");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(paths_.empty());
}

TEST_F(NoticeCli, AOneShotCommandDoesNotWaitForThePackageNotice) {
  publish("配置包公告(2)", "Toast('公告')");
  // Holding before the run ensures that no request can be answered ahead of the check below.
  hold();
  auto r = run({"--config", config(), "dump"});
  ASSERT_EQ(r.code, 0) << r.err;
  // dump returned while the repository still holds its answer.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(heldAnswered_, 0);
  }
  auto requests = nlohmann::json::parse(r.out)["requests"];
  ASSERT_EQ(requests.size(), 1u);
  // base() already ends in a slash, so the path is appended without one.
  EXPECT_EQ(requests[0]["url"], server_.base() + "blob/master/配置包公告(2).lua");
  EXPECT_EQ(requests[0]["connect_timeout_ms"], 10000);
  release();
}

TEST_F(NoticeCli, AConfigFileGivenButUnusableIsBadInput) {
  auto missing = run({"--config", (dir_ / "none.toml").string(), "dump"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("none.toml"), std::string::npos);
  auto broken = run({"--config", file("bad.toml", "[notice\n"), "dump"});
  EXPECT_EQ(broken.code, 2);
  EXPECT_NE(broken.err.find("line 1"), std::string::npos) << broken.err;
}

}  // namespace
}  // namespace unitpack::cli
