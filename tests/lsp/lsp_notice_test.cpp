// The package notice reaches the editor: the server loads the package with the
// notice settings the editor gives, and what the signed notice shows arrives
// as window/showMessageRequest.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>

#include "host/signature.h"
#include "lsp/server/language_server.h"
#include "lsp/transport/fd_stream.h"
#include "lsp/transport/transport.h"
#include "support/loopback.h"

namespace unitpack::lsp {
namespace {

using json = nlohmann::json;

TEST(LspNotices, ThePackageNoticeIsShownAndItsButtonAnswered) {
  // A key pair made for this run. The notice text is signed with the secret key, while the server
  // is given only the public key, through the initialize options below.
  auto publisher = host::signature::generate();
  const std::string text = "diaLogs('配置包公告', '内容'):setButton3('知道了', function() Toast('谢谢') end):show()";
  testing::HttpServer repo;
  repo.server().Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(json{{"raw_content", text}, {"signature", host::signature::sign(publisher.secretKey, text)}}.dump(),
                    "application/json");
  });
  repo.start();

  // The pipe in carries the client's messages to the server and out brings the answers back; index
  // 0 is the read end, 1 the write end. The two sides run on different threads because each blocks
  // in a read until the other writes.
  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  FdInput serverIn(in[0]);
  FdStreamBuf serverBuf(out[1]);
  std::ostream serverOut(&serverBuf);
  Transport serverTransport(serverIn, serverOut);
  ServerOptions o;
  o.packageFile = UNITPACK_TEST_ARCHIVE;
  o.prefsFile = ::testing::TempDir() + "lsp-notice-prefs.json";
  json hooked;
  o.noticeSettings = [&](const json& n) { hooked = n; };
  Server server(o, serverTransport);
  std::atomic<int> exitCode{-1};
  std::thread serving([&] { exitCode = server.run(); });

  FdInput clientIn(out[0]);
  FdStreamBuf clientBuf(in[1]);
  std::ostream clientOut(&clientBuf);
  Transport client(clientIn, clientOut);
  // Ends a read that waits too long, so a missing notice fails instead of hanging.
  std::thread watchdog([&] {
    // 200 rounds of 100 ms give the exchange about 20 seconds; a server that has stopped sets
    // exitCode and ends the wait early.
    for (int i = 0; i < 200 && exitCode == -1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    clientIn.stop();
  });

  json notices = {{"baseAddress", repo.base()}, {"publisherKey", publisher.publicKey}};
  client.send({{"jsonrpc", "2.0"},
               {"id", 1},
               {"method", "initialize"},
               {"params", {{"capabilities", json::object()}, {"initializationOptions", {{"notices", notices}}}}}});
  json dialog, toast;
  // The dialog comes first and is answered with its button's title. That button's function calls
  // Toast, whose text arrives as window/showMessage and ends the loop. End leaves it too, with
  // toast still null for the checks below.
  while (toast.is_null()) {
    auto m = client.read();
    if (m.kind == Transport::Message::Kind::End) break;
    if (m.value.value("method", "") == "window/showMessageRequest") {
      dialog = m.value;
      client.send({{"jsonrpc", "2.0"}, {"id", m.value["id"]}, {"result", {{"title", "知道了"}}}});
    }
    if (m.value.value("method", "") == "window/showMessage") toast = m.value;
  }
  client.send({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
  client.send({{"jsonrpc", "2.0"}, {"method", "exit"}});
  serving.join();
  watchdog.join();
  // Both threads used these descriptors, and the server's callback wrote hooked, so neither is
  // touched here before both joins.
  for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);

  EXPECT_EQ(hooked, notices);
  ASSERT_FALSE(dialog.is_null()) << "the notice was not shown";
  EXPECT_EQ(dialog["params"]["message"], "配置包公告\n内容");
  EXPECT_EQ(dialog["params"]["actions"], (json{{{"title", "知道了"}}}));
  ASSERT_FALSE(toast.is_null()) << "the button's action did not run";
  EXPECT_EQ(toast["params"]["message"], "谢谢");
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
}  // namespace unitpack::lsp
