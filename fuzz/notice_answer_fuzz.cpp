// The notice answer parser: any status and body are taken apart without a
// crash, and nothing runs without the publisher's signature.

#include "fuzz_support.h"
#include "host/signature.h"
#include "package/notice/notice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace unitpack;
  if (size < 1) return 0;
  static const host::signature::KeyPair publisher = host::signature::generate();
  package::OpenOptions o;
  o.archive = std::filesystem::path(UNITPACK_FUZZ_ARCHIVE);
  o.notices.publisherKey = publisher.publicKey;
  static auto opened = package::open(std::move(o));
  host::Host& host = *opened.host;
  host::HttpResponse answer;
  answer.code = data[0] & 1 ? 200 : 200 + data[0];
  std::string body(fuzz::asText(data + 1, size - 1));
  answer.body = body;
  size_t logged = host.packageLog().size();
  package::answerNotice(host, "fuzz", answer);
  // Unsigned by the publisher: dropped, with one line saying why.
  if (host.packageLog().size() != logged + 1 || host.packageLog().back().find("nothing run") == std::string::npos) {
    fuzz::fail("an answer without the publisher's signature was not dropped");
  }
  return 0;
}
