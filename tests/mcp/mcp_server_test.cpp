// The protocol's edges of unitpack mcp, message by message: what a client
// that speaks wrongly gets, and the version it is answered with. The tools
// themselves are driven from the official client (mcp.test.js).
#include "mcp/server.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "support/bounded_run.h"

namespace unitpack::mcp {
namespace {

using nlohmann::json;

// Every test gets a Server of its own, built over the armoury fixture folder, so no state carries
// from one test to the next. options() is public and static because served(), a free function
// further down, starts its server from the same settings.
class McpServer : public ::testing::Test {
 public:
  static ServerOptions options() {
    ServerOptions o;
    o.modFolder = std::string(UNITPACK_SOURCE_DIR) + "/tests/fixtures/armoury";
    o.packageFile = UNITPACK_TEST_ARCHIVE;
    return o;
  }

 protected:
  McpServer() : server_(options()) {}
  // No answer becomes a JSON null, which the notification checks look for. Indexing a null or an
  // object that lacks the key gives null as well, so a missing "error" or "result" fails the
  // comparison instead of throwing; text that is not JSON throws in parse.
  json ask(const std::string& line) {
    auto answer = server_.handleLine(line);
    return answer ? json::parse(*answer) : json(nullptr);
  }
  Server server_;
};

TEST_F(McpServer, AnswersTheVersionAskedForWhenItSpeaksItElseItsNewest) {
  // The plain auto return type copies the version out; a reference would point into the temporary
  // answer.
  auto asked = [&](const std::string& version) {
    return ask(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":")" + version +
               R"(","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})")["result"]["protocolVersion"];
  };
  EXPECT_EQ(asked("2025-06-18"), "2025-06-18");
  EXPECT_EQ(asked("2025-11-25"), "2025-11-25");
  EXPECT_EQ(asked("1999-01-01"), kProtocolVersions[0]);
}

TEST_F(McpServer, MalformedMessagesGetErrorsAndNotificationsNothing) {
  // The codes are JSON-RPC's: -32700 for text that does not parse, -32600 for JSON that is no
  // valid request, -32601 for an unknown method, -32602 for bad parameters. A batch is refused
  // even when its one entry is a valid ping.
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"{not json", -32700},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", -32600},
      {R"("a string")", -32600},
      {R"({"jsonrpc":"2.0","id":{"a":1},"method":"ping"})", -32600},
      {R"({"jsonrpc":"2.0","id":2})", -32600},
      {R"({"jsonrpc":"2.0","id":3,"method":"nothing/here"})", -32601},
      {R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"nope"}})", -32602},
      {R"({"jsonrpc":"2.0","id":5,"method":"ping","params":[1]})", -32602},
      {R"({"jsonrpc":"2.0","id":6,"method":"resources/read","params":{"uri":"unitpack://nothing"}})", -32002},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ask(c.line)["error"]["code"], c.code);
  }
  // Without an id the message is a notification, which must not be answered.
  EXPECT_TRUE(ask(R"({"jsonrpc":"2.0","method":"notifications/initialized"})").is_null());
  EXPECT_TRUE(ask("").is_null());
  // The id comes back with its type kept: a string stays a string.
  EXPECT_EQ(ask(R"({"jsonrpc":"2.0","id":"x","method":"ping"})"),
            json::parse(R"({"jsonrpc":"2.0","id":"x","result":{}})"));
}

TEST_F(McpServer, AToolsFailureIsAToolResultWithIsError) {
  auto r = ask(
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"merged_unit","arguments":{"file":"/etc/passwd"}}})");
  // The call itself succeeds and the tool's failure travels inside its result, unlike the unknown
  // tool name above, which is a protocol error (-32602).
  EXPECT_EQ(r["result"]["isError"], true);
  EXPECT_EQ(r["result"]["content"][0]["text"], "/etc/passwd: an absolute path; give a path relative to the mod folder");
  auto typed =
      ask(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"check","arguments":{"limit":"ten"}}})");
  EXPECT_EQ(typed["result"]["content"][0]["text"], "limit takes a whole number");
}

// The answers serve() writes for `input`, one JSON value a line.
std::vector<json> served(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  EXPECT_EQ(serve(McpServer::options(), in, out), 0);
  std::vector<json> answers;
  std::istringstream lines(out.str());
  // Parsing line by line also proves the framing: a blank line or an answer spread over two lines
  // would throw here.
  for (std::string line; std::getline(lines, line);) answers.push_back(json::parse(line));
  return answers;
}

const std::string kPing = R"({"jsonrpc":"2.0","id":7,"method":"ping"})";

TEST(McpMessages, AMessagePastTheCapIsAnsweredWithAnErrorAndTheNextOneServed) {
  // A ping padded with blanks to exactly the cap is a message; one byte more is not.
  std::string atCap = kPing + std::string(kMaxMessageBytes - kPing.size(), ' ');
  std::string overCap = atCap + " ";
  // The newline does not count towards the cap. The last message has no newline, so the end of the
  // input must end it and still bring its error.
  auto answers = served(atCap + "\n" + overCap + "\n" + kPing + "\n" + overCap);
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0]["result"], json::object());
  // These are the two messages over the cap; their id is null because they were dropped before
  // anything in them was parsed.
  for (size_t i : {1, 3}) {
    EXPECT_EQ(answers[i]["error"]["code"], -32600);
    EXPECT_TRUE(answers[i]["id"].is_null());
    EXPECT_EQ(answers[i]["error"]["message"],
              "a message may hold at most 16 MiB; this one holds more and was dropped unread");
  }
  EXPECT_EQ(answers[2], json::parse(R"({"jsonrpc":"2.0","id":7,"result":{}})"));
}

TEST(McpMessages, AHugeLineIsReadWithinABoundedAddressSpace) {
  if (!testing::addressSpaceIsBounded()) GTEST_SKIP() << "RLIMIT_AS does not bound a sanitized build";
  // 512 MiB on one line: kept whole (or parsed) it would need several times the bound.
  std::string input = std::string(size_t{512} << 20, 'x') + "\n" + kPing + "\n";
  // The bound of 256 MiB is half the length of the line, so the server can pass only by discarding
  // the line as it reads.
  auto r = testing::runBounded({"mcp", std::string(UNITPACK_SOURCE_DIR) + "/tests/fixtures/armoury"},
                               {size_t{256} << 20, 120, 0}, input);
  // Stops here on failure, since parsing missing output below would throw and hide the run's
  // description.
  ASSERT_EQ(r.exitCode, 0) << r.describe();
  std::istringstream lines(r.out);
  std::string tooLarge, pong;
  std::getline(lines, tooLarge);
  std::getline(lines, pong);
  EXPECT_EQ(json::parse(tooLarge)["error"]["code"], -32600);
  EXPECT_EQ(json::parse(pong)["id"], 7);
}

}  // namespace
}  // namespace unitpack::mcp
