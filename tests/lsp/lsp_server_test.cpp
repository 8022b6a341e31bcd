// The language server in-process: framed messages in, framed messages out.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include <chrono>
#include <future>
#include <random>
#include <sstream>

#include "lsp/protocol/protocol.h"
#include "lsp/server/language_server.h"
#include "lsp/state/documents.h"
#include "lsp/transport/transport.h"
#include "support/annotations.h"
#include "support/scratch_dir.h"

namespace unitpack::lsp {
namespace {

using json = nlohmann::json;

// The length counts the bytes of the dumped body, not its characters: one Chinese character in
// quotes is 5 bytes and is announced as 5. The empty line ends the headers and the body follows
// without a line end of its own, so framed messages can simply be joined into one input string.
std::string frame(const json& m) {
  std::string body = m.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Every message in a stream of framed output.
std::vector<json> unframe(const std::string& out) {
  // Reads the output back through the Transport class the server writes with. The list ends at the
  // first message that is not Ok, so damaged output shows up in the tests as missing messages
  // rather than as an error here.
  std::istringstream in(out);
  StreamInput input(in);
  std::ostringstream sink;
  Transport t(input, sink, size_t{1} << 30);  // the outline of a 5 MB document is larger than a request may be
  std::vector<json> messages;
  while (true) {
    auto m = t.read();
    if (m.kind != Transport::Message::Kind::Ok) break;
    messages.push_back(m.value);
  }
  return messages;
}

// Each test picks its own ids, and they must differ within a session, because Served::response
// finds an answer by its id alone. The params member is present even for methods without
// arguments, as an empty object.
json request(int id, const std::string& method, json params = json::object()) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}
json notification(const std::string& method, json params = json::object()) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

// What a well-equipped editor announces: snippets, markdown, label details, nested symbols and
// applied edits. Tests that pass an empty object instead see the plainer answers the server falls
// back to, so a capability added here can change what the tests using this default receive.
json fullCapabilities() {
  return {{"textDocument",
           {{"completion",
             {{"completionItem",
               {{"snippetSupport", true}, {"documentationFormat", {"markdown"}}, {"labelDetailsSupport", true}}}}},
            {"hover", {{"contentFormat", {"markdown"}}}},
            {"documentSymbol", {{"hierarchicalDocumentSymbolSupport", true}}}}},
          {"workspace", {{"applyEdit", true}}}};
}

// Takes id 0, which is why the tests number their own requests from 1 and read the server's
// capabilities from response(0). Tests that count the published lists depend on the
// diagnosticsDelay of 0.
json initialize(json capabilities = fullCapabilities(), json options = {{"diagnosticsDelay", 0}}) {
  return request(0, "initialize",
                 {{"capabilities", std::move(capabilities)}, {"initializationOptions", std::move(options)}});
}

// A document opens at version 1, so the changes in the tests carry 2 or more. The text travels in
// the message; the default URI stands for no file that a test writes to disk.
json didOpen(const std::string& text, const std::string& uri = "file:///u.ini") {
  return notification("textDocument/didOpen",
                      {{"textDocument", {{"uri", uri}, {"languageId", "ini"}, {"version", 1}, {"text", text}}}});
}

// Line and character are zero-based, as in the protocol, and pass through unchecked, so a test can
// also ask for places that do not exist, such as line -1 or column 2147483647.
json at(const std::string& uri, int line, int character) {
  return {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}};
}

// A position marked in a test's text, in the protocol's UTF-16 units.
json at(const std::string& uri, const testing::TextPosition& p) { return at(uri, p.line, static_cast<int>(p.utf16)); }

// Turns a range marked in a test's text into the protocol's form, with columns in UTF-16 units, so
// that it can be compared whole with a range the server sent.
json rangeOf(const testing::TextRange& r) {
  return {{"start", {{"line", r.begin.line}, {"character", r.begin.utf16}}},
          {"end", {{"line", r.end.line}, {"character", r.end.utf16}}}};
}

// One finished session: what the server wrote, in the order written, and what run() returned. The
// exit code starts at -1 so that a value never set cannot pass for the 0 or 1 the tests expect.
struct Served {
  std::vector<json> messages;
  int exitCode = -1;

  // The response to request `id`.
  const json& response(int id) const {
    // A request sent by the server has an id as well, so a message with a method is passed over
    // and only an answer counts. The returned reference points into messages and lives as long as
    // this Served does. When nothing matches, the static null keeps the reference valid, and the
    // failure is recorded without stopping the test at this point.
    for (const auto& m : messages) {
      if (m.contains("id") && m["id"] == id && !m.contains("method")) return m;
    }
    static const json none;
    ADD_FAILURE() << "no response to " << id;
    return none;
  }
  std::vector<json> sent(const std::string& method) const {
    // Notifications and the server's own requests are both found, as copies in the order sent. A
    // response has no method, so value() gives the empty string for it and it matches no method
    // name.
    std::vector<json> out;
    for (const auto& m : messages) {
      if (m.value("method", "") == method) out.push_back(m);
    }
    return out;
  }
};

// Feeds raw input to a server and collects what it sends until it stops.
Served serveRaw(const std::string& input, const std::string& prefsFile = ::testing::TempDir() + "lsp-test-prefs.json") {
  // The complete input exists before the server starts, so no message waits for an answer to an
  // earlier one. The objects are declared from the stream inwards because each holds on to the one
  // before it: source on the stream, transport on source, server on transport. Destruction runs
  // the other way, the server first.
  std::istringstream in(input);
  StreamInput source(in);
  std::ostringstream out;
  Transport transport(source, out);
  ServerOptions o;
  o.packageFile = UNITPACK_TEST_ARCHIVE;
  o.prefsFile = prefsFile;
  Server server(o, transport);
  Served r;
  r.exitCode = server.run();
  // The output is taken apart only after run() has returned, which it does on the exit
  // notification or at the end of the input.
  r.messages = unframe(out.str());
  return r;
}

Served serve(const std::vector<json>& messages, bool initialized = true) {
  std::string input;
  // Puts initialize in front unless a test wants the state before it. No shutdown or exit is added
  // at the end, so a session that sends neither stops at the end of the input with exit code 1.
  if (initialized) input += frame(initialize());
  for (const auto& m : messages) input += frame(m);
  return serveRaw(input);
}

// --- positions

TEST(LspPositions, Utf16ColumnsOverUtf8Lines) {
  // The characters take 1, 2, 3, 4 and 1 bytes, so they start at bytes 0, 1, 3, 6 and 10 and the
  // line ends at 11. In UTF-16 units they start at 0, 1, 2, 3 and 5 and the line ends at 6. Column
  // 5 is therefore byte 10, the z, and column 99 is held at the end, byte 11.
  const std::string line = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z";  // a é 中 😀 z
  struct Case {
    size_t units, byte;
  };
  // 😀 takes two units; a column between them stands at the start of the character.
  for (auto c : {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{3, 6}, Case{4, 6}, Case{5, 10}, Case{6, 11}, Case{99, 11}}) {
    EXPECT_EQ(byteOfUtf16(line, c.units), c.byte) << c.units;
  }
  EXPECT_EQ(utf16Length(line), 6u);
  // The way back has no case for unit 4, which lies inside the emoji: byte 6, its start, maps to
  // unit 3, and byte 10, the z after it, maps to unit 5.
  for (auto c : {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{3, 6}, Case{5, 10}, Case{6, 11}}) {
    EXPECT_EQ(utf16OfByte(line, c.byte), c.units) << c.byte;
  }
  // Bytes that start no valid sequence count one unit each.
  EXPECT_EQ(utf16Length("\xFF\x80"
                        "a"),
            3u);
  // Two bytes of a three-byte character make no character, so they count one unit each and column
  // 1 stands after the first of them.
  EXPECT_EQ(byteOfUtf16("\xE4\xB8", 1), 1u);  // a cut-off sequence
}

TEST(LspDocuments, IncrementalChangesKeepTheModelInStep) {
  struct Case {
    const char* name;
    std::string before;
    json change;
    std::string after;
  };
  // Four numbers make a range in the protocol's form: start line and column, then end line and
  // column. The order is not checked, which the case with the reversed range needs.
  auto range = [](int l1, int c1, int l2, int c2) {
    return json{{"start", {{"line", l1}, {"character", c1}}}, {"end", {{"line", l2}, {"character", c2}}}};
  };
  // Columns count UTF-16 units: in the first case "name: " fills 0 to 5 and the emoji 6 and 7, so
  // column 8 lies between the emoji and the x. Places that do not exist move to the nearest end:
  // column 50 of "ab" becomes 2, so the range up to 1,1 removes the line end and the c and leaves
  // "ab-d". A reversed range is turned round: 3 to 1 in "abcd" removes "bc".
  const std::vector<Case> cases = {
      {"insert after a pair",
       "name: \xF0\x9F\x98\x80x\n",
       {{"range", range(0, 8, 0, 8)}, {"text", "y"}},
       "name: \xF0\x9F\x98\x80yx\n"},
      {"replace a pair",
       "a\xF0\x9F\x98\x80"
       "b",
       {{"range", range(0, 1, 0, 3)}, {"text", "\xE4\xB8\xAD"}},
       "a\xE4\xB8\xAD"
       "b"},
      {"split a line",
       "[core]\nname: a\n",
       {{"range", range(1, 4, 1, 4)}, {"text", "\nprice"}},
       "[core]\nname\nprice: a\n"},
      {"join lines",
       "[core]\nname: a\nprice: 1\n",
       {{"range", range(1, 7, 2, 0)}, {"text", " "}},
       "[core]\nname: a price: 1\n"},
      {"CRLF kept around an edit", "a\r\nb\r\n", {{"range", range(0, 1, 1, 0)}, {"text", "x\r\n"}}, "ax\r\nb\r\n"},
      {"past the end of the text", "a\nb", {{"range", range(7, 0, 9, 9)}, {"text", "!"}}, "a\nb!"},
      {"past the end of a line", "ab\ncd", {{"range", range(0, 50, 1, 1)}, {"text", "-"}}, "ab-d"},
      {"reversed range", "abcd", {{"range", range(0, 3, 0, 1)}, {"text", ""}}, "ad"},
      {"whole text", "old", {{"text", "[new]\n"}}, "[new]\n"},
  };
  for (const auto& c : cases) {
    OpenDocument d;
    d.setText(c.before);
    DocumentStore::apply(d, c.change);
    // The text is read in two ways, from the line model in doc and from the open document itself.
    // apply has to bring both along, since an edit that reached only one of them would let later
    // positions and later text drift apart.
    EXPECT_EQ(d.doc.text(), c.after) << c.name;
    EXPECT_EQ(d.text(), c.after) << c.name;
  }
  OpenDocument d;
  // A range without a text and a negative line are refused with ResponseError. This differs from a
  // place past the end, which is accepted and moved, as the cases above show.
  EXPECT_THROW(DocumentStore::apply(d, json{{"range", range(0, 0, 0, 0)}}), ResponseError);
  EXPECT_THROW(DocumentStore::apply(d, json{{"range", range(-1, 0, 0, 0)}, {"text", ""}}), ResponseError);
}

// Random edits as an editor sends them: ranges anywhere (past a line's end or
// the text's, reversed), texts with every kind of line end, quotes and
// Chinese, a BOM at the start of some texts; several changes in one message.
struct RandomEdits {
  // Every choice is drawn from this one generator, so the seed named in a failure message replays
  // the same edits when the test is run again. An extra draw anywhere in the struct changes all
  // the edits that follow it.
  std::mt19937 random;
  explicit RandomEdits(unsigned seed) : random(seed) {}

  std::string text(int pieces) {
    // The pieces are chosen to collide: [core] stands twice and also in Chinese, name comes with
    // two values, and the triple quote appears both after a key and alone, so a quoted stretch can
    // open or close at any edit. The empty piece gives blank lines.
    static const std::vector<std::string> kPieces = {"[core]",
                                                     "name: a",
                                                     "name: b",
                                                     "maxHp: abc",
                                                     "strictLevel: 1",
                                                     "[turret_main]",
                                                     "[core]",
                                                     "[\xE6\xA0\xB8\xE5\xBF\x83]",
                                                     "\xE5\x90\x8D\xE7\xA7\xB0: x",
                                                     "text: \"\"\"",
                                                     "\"\"\"",
                                                     "x=1",
                                                     "no separator",
                                                     "# note",
                                                     "",
                                                     "[graphics]",
                                                     "image: a.png",
                                                     "[x]",
                                                     "price: gold=1"};
    // The plain line feed stands twice and so is drawn two times in five. The empty end glues the
    // next piece to the same line, and a lone carriage return followed by an empty piece with a
    // line feed makes a CRLF out of two pieces.
    static const std::vector<std::string> kEnds = {"\n", "\n", "\r\n", "\r", ""};
    std::string out;
    for (int i = 0; i < pieces; ++i) out += kPieces[random() % kPieces.size()] + kEnds[random() % kEnds.size()];
    return out;
  }
  json position(const OpenDocument& d) {
    // The line may lie up to two past the last one: with 3 lines the draw is 0 to 4, while the
    // last valid index is 2. A line that does not exist counts as empty, so line() is never asked
    // for it. The column may lie up to two units past the line's end, for a line of 5 units 0 to
    // 7.
    int line = static_cast<int>(random() % static_cast<unsigned>(d.doc.lineCount() + 2));
    size_t length = line < d.doc.lineCount() ? utf16Length(d.doc.line(line).text) : 0;
    return {{"line", line}, {"character", random() % (length + 3)}};
  }
  // Mostly a few characters or lines from the start; now and then anywhere (reversed too).
  json change(const OpenDocument& d) {
    // One change in forty carries no range and replaces the whole text with 30 fresh pieces, which
    // also keeps a long session from depending on its first text alone.
    if (random() % 40 == 0) return {{"text", text(30)}};  // the whole text
    json start = position(d), end = start;
    // Of six draws one takes an independent end, which may lie before the start, one puts the end
    // 1 to 3 lines further down in the same column, and the other four stay on the line and cover
    // 0 to 3 units. The sums are not held to the text's size, so these ends may lie past it as
    // well.
    switch (random() % 6) {
      case 0: end = position(d); break;
      case 1: end["line"] = start["line"].get<int>() + 1 + static_cast<int>(random() % 3); break;
      default: end["character"] = start["character"].get<unsigned>() + random() % 4; break;
    }
    // One change in four only deletes; the others insert one to three pieces, which may bring new
    // line ends and section headers with them.
    return {{"range", {{"start", start}, {"end", end}}},
            {"text", random() % 4 == 0 ? "" : text(1 + static_cast<int>(random() % 3))}};
  }
};

TEST(LspDocuments, RandomEditsKeepTheTextInStepWithTheLines) {
  // 40 seeds with 200 edits each make 8,000 edits. Every fourth seed, 4, 8 and so on up to 40,
  // begins with a byte order mark, so ten of the texts have one.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    RandomEdits edits(seed);
    OpenDocument d;
    d.setText((seed % 4 == 0 ? "\xEF\xBB\xBF" : "") + edits.text(12));
    for (int step = 0; step < 200; ++step) {
      // The change is drawn from the document as it stands now, because its line and column limits
      // come from the current text; it must be made before apply and cannot be prepared in
      // advance. The assertion stops at the first difference, as every later edit would build on a
      // text that is already wrong.
      json change = edits.change(d);
      DocumentStore::apply(d, change);
      ASSERT_EQ(d.text(), d.doc.text()) << "seed " << seed << ", edit " << step << ": " << change.dump();
    }
  }
}

TEST(LspDocuments, HeadersAndSectionsFollowEdits) {
  OpenDocument d;
  d.setText("[core]\nname: a\n\n[attack]\ncanAttack: true\n");
  DocumentStore::apply(d, {{"range",
                            {{"start", {{"line", 2}, {"character", 0}}}, {"end", {{"line", 3}, {"character", 8}}}}},
                           {"text", "[graphics]"}});
  ASSERT_EQ(d.doc.headers().size(), 2u);
  EXPECT_EQ(d.doc.headers()[1].text, "[graphics]");
  EXPECT_EQ(d.doc.sectionOf(3)->text, "[graphics]");
}

// --- framing and lifecycle

TEST(LspTransport, MalformedFramingIsReportedAndTheNextMessageStillRead) {
  // This well-formed message follows every damaged one. Reading it with its id 7 shows that the
  // reader found the next header again, whatever it had to skip on the way there.
  const std::string good = frame(request(7, "shutdown"));
  const std::string body = R"({"jsonrpc":"2.0","id":1,"method":"x"})";
  struct Case {
    const char* name;
    std::string bad;
    Transport::Message::Kind kind;
  };
  // The first five cases give no usable length, so the reader cannot count its way past the body.
  // In the case with its body, 10 + 1,999,980 + 2 bytes follow, 8 fewer than declared: skipping
  // 2,000,000 would swallow the start of the next header. The two BadJson cases have a correct
  // length, 9 and 5 bytes, so only the content fails and the framing stays intact.
  const std::vector<Case> cases = {
      {"no Content-Length", "Content-Type: x\r\n\r\n" + body, Transport::Message::Kind::BadFraming},
      {"length not a number", "Content-Length: ten\r\n\r\n" + body, Transport::Message::Kind::BadFraming},
      {"negative length", "Content-Length: -5\r\n\r\n" + body, Transport::Message::Kind::BadFraming},
      {"a header line without colon", "Content-Length 12\r\n\r\n" + body, Transport::Message::Kind::BadFraming},
      {"an endless header line", std::string(20000, 'x') + "\r\n\r\n", Transport::Message::Kind::BadFraming},
      // Over the limit: answered at once, never waited for; a body that does come is dropped.
      {"too large, no body", "Content-Length: 999999999999\r\n\r\n", Transport::Message::Kind::BadFraming},
      {"too large, with its body", "Content-Length: 2000000\r\n\r\n{\"text\": \"" + std::string(1999980, 'a') + "\"}",
       Transport::Message::Kind::BadFraming},
      {"too large, a header in a string of its body",
       "Content-Length: 2000000\r\n\r\n{\"text\": \"Content-Length: 5\", \"more\":\n 1}",
       Transport::Message::Kind::BadFraming},
      {"invalid JSON", "Content-Length: 9\r\n\r\n{\"a\": tru", Transport::Message::Kind::BadJson},
      {"invalid UTF-8", "Content-Length: 5\r\n\r\n\"\xFF\xFE\xFD\"", Transport::Message::Kind::BadJson},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.bad + good);
    StreamInput input(in);
    std::ostringstream out;
    // The limit of 1 << 20 is 1,048,576 bytes. The declared 2,000,000 exceeds it, while every
    // other case stays far below.
    Transport t(input, out, 1 << 20);
    auto first = t.read();
    EXPECT_EQ(first.kind, c.kind) << c.name;
    auto second = t.read();
    ASSERT_EQ(second.kind, Transport::Message::Kind::Ok) << c.name;
    EXPECT_EQ(second.value["id"], 7) << c.name;
  }
  // Lower-case header names, LF-only lines and stray blank lines are accepted.
  std::istringstream in("\r\n\ncontent-length: " + std::to_string(body.size()) + "\n\n" + body);
  StreamInput input(in);
  std::ostringstream out;
  // No limit is given here, so the transport's own default applies; the short body is below it in
  // any case, and only the form of the headers is under test.
  Transport t(input, out);
  EXPECT_EQ(t.read().kind, Transport::Message::Kind::Ok);
  // A body cut off by the end of input is the end, not a hang.
  std::istringstream cut("Content-Length: 100\r\n\r\n{\"jsonrpc\"");
  StreamInput cutInput(cut);
  Transport t2(cutInput, out);
  EXPECT_EQ(t2.read().kind, Transport::Message::Kind::End);
}

// The diagnostics are written as text without a JSON tree: the text must be
// the tree's JSON, escapes and optional parts included, with the URI and the
// version before the list.
TEST(LspDiagnostics, TheWrittenTextIsTheTreeOfTheDiagnostics) {
  // Each entry leaves out something different: the first has a link but no related place, the
  // second a related place but no link, the third has an empty code, and the fourth an empty
  // message and an empty range. A part that is left out in the tree must be left out in the
  // written text too.
  std::vector<Diagnostic> list(4);
  // Escapes inside long stretches and at their ends, which the writer looks through eight bytes at a time.
  list[0] = {{{0, 0}, {0, 4}},
             DiagnosticSeverity::Error,
             "missing-key",
             "缺少 \"name\"：a message of many words\\with\x1f escapes\x7f between 中文 and at its end\"",
             std::nullopt,
             "",
             "https://example.org/unitpack/blob/main/docs/checks.md#missing-key"};
  // Here the short escapes are mixed with a control character that has none, and the related place
  // with its own message makes the writer repeat the document's URI inside the list.
  list[1] = {{{7, 2}, {7, 9}},
             DiagnosticSeverity::Warning,
             "duplicate-key",
             "a\\b\tc\x01\n",
             Range{{3, 0}, {3, 5}},
             "第一次出现",
             ""};
  list[2] = {{{120000, 0}, {120000, 1}}, DiagnosticSeverity::Information, "", "no code", std::nullopt, "", ""};
  list[3] = {{{1, 0}, {1, 0}}, DiagnosticSeverity::Hint, "x", "", std::nullopt, "", ""};
  // The quotes and the blank in the URI have to be escaped like any other text, both at the top
  // and in the related place of the second entry.
  const std::string uri = "file:///mod/a \"b\".ini";
  for (const auto& version : {std::optional<int>(42), std::optional<int>()}) {
    // Together with the loop around it this gives four combinations: with and without a version,
    // each with an empty list and with all four entries. The empty list must still be written as
    // an array.
    for (size_t n : {size_t{0}, list.size()}) {
      std::vector<Diagnostic> some(list.begin(), list.begin() + static_cast<long>(n));
      std::string text = publishDiagnosticsJson(uri, version, some);
      json expected = {{"uri", uri}, {"diagnostics", json::array()}};
      if (version) expected["version"] = *version;
      for (const auto& d : some) expected["diagnostics"].push_back(toJson(d, uri));
      // Comparing parsed values ignores the order of members, so the order is checked separately
      // on the raw text with find(), which returns the first occurrence. An occurrence of the URI
      // inside the list would come too late to satisfy that check.
      EXPECT_EQ(json::parse(text), expected) << text;
      EXPECT_LT(text.find("\"uri\""), text.find("\"diagnostics\""));
      if (version) {
        EXPECT_LT(text.find("\"version\""), text.find("\"diagnostics\""));
      }
    }
  }
}

TEST(LspTransport, ALengthOverTheLimitNeverWaitsForItsBody) {
  // A peer that declares a huge message and sends no body keeps its pipe
  // open: the reader answers and reads the next message all the same.
  int fds[2];
  // A string stream would report its end after the last byte and free a waiting reader by itself.
  // Only a pipe whose write end stays open can show whether the reader waits for the announced
  // body.
  ASSERT_EQ(::pipe(fds), 0);
  const std::string bytes = "Content-Length: 999999999999\r\n\r\n" + frame(request(7, "shutdown"));
  // Written before anybody reads. The two short messages fit into the pipe's buffer, so the call
  // does not block, and a partial write fails the test here.
  ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  FdInput input(fds[0]);
  std::ostringstream out;
  Transport t(input, out);
  // The reads run on a thread of their own so that this one can give up after 20 seconds. Both
  // messages are returned by value, since t may only be used by one side at a time.
  auto reading = std::async(std::launch::async, [&] {
    auto first = t.read();
    auto second = t.read();
    return std::make_pair(first, second);
  });
  bool answered = reading.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  ::close(fds[1]);  // unblocks a wedged reader, so that the test fails instead of hanging
  // The order matters: the write end is closed first, which gives a blocked reader the end of its
  // input; get() then waits for the thread to finish; and only after that is the read end closed,
  // so the descriptor is never taken away from a running read.
  auto [first, second] = reading.get();
  ::close(fds[0]);
  ASSERT_TRUE(answered) << "the reader waited for a body it would not read";
  EXPECT_EQ(first.kind, Transport::Message::Kind::BadFraming);
  EXPECT_NE(first.problem.find("over the limit"), std::string::npos) << first.problem;
  ASSERT_EQ(second.kind, Transport::Message::Kind::Ok);
  EXPECT_EQ(second.value["id"], 7);
}

TEST(LspLifecycle, ErrorsForEveryStageAndTheExitCode) {
  // Before initialize.
  Served early = serve({request(1, "textDocument/hover", at("file:///u.ini", 0, 0)), notification("exit")}, false);
  // The hover comes without any initialize, as serve was called with false. It is answered with an
  // error instead of being dropped, and the exit that follows without a shutdown gives code 1.
  EXPECT_EQ(early.response(1)["error"]["code"], kServerNotInitialized);
  EXPECT_EQ(early.exitCode, 1);

  // serve has already put an initialize with id 0 in front, so request 1 is the second one. The
  // sequence then walks through the stages: unknown names while running, a request between
  // shutdown and exit, and one after exit.
  Served r = serve({request(1, "initialize", {{"capabilities", json::object()}}), request(2, "no/such/method"),
                    notification("no/such/notification"), request(3, "shutdown"),
                    request(4, "textDocument/hover", at("file:///u.ini", 0, 0)), notification("exit"),
                    request(5, "shutdown")});
  // The first initialize keeps its effect although a second one was refused. The unknown
  // notification has no id and gets no check of its own; that the requests after it are answered
  // shows it did no harm to the session.
  EXPECT_TRUE(r.response(0)["result"]["capabilities"].contains("completionProvider"));
  EXPECT_EQ(r.response(1)["error"]["code"], kInvalidRequest);  // initialized twice
  EXPECT_EQ(r.response(2)["error"]["code"], kMethodNotFound);
  EXPECT_TRUE(r.response(3).contains("result"));
  EXPECT_EQ(r.response(4)["error"]["code"], kInvalidRequest);  // after shutdown
  EXPECT_EQ(r.exitCode, 0);
  // A notification has no id, so value() gives null for it, which differs from 5 without a special
  // case.
  for (const auto& m : r.messages) EXPECT_NE(m.value("id", json()), 5) << "served after exit";

  // The end of input without exit.
  EXPECT_EQ(serve({}).exitCode, 1);
}

TEST(LspLifecycle, ADamagedPreferencesFileIsShownAsAWarning) {
  const std::string prefs = ::testing::TempDir() + "lsp-damaged-prefs.json";
  // The list is cut off in the middle, so the file is no valid JSON. The temporary stream is
  // closed at the end of this statement, which puts the text on disk before the server opens the
  // file.
  std::ofstream(prefs) << "[1, 2";
  Served r = serveRaw(frame(initialize()) + frame(request(1, "shutdown")) + frame(notification("exit")), prefs);
  EXPECT_TRUE(r.response(0)["result"].contains("capabilities"));
  const auto shown = r.sent("window/showMessage");
  // Exactly one message is expected, and it has to name the file, so the user can find it. The
  // server still answers initialize: bad preferences do not keep it from starting.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["params"]["type"], static_cast<int>(MessageType::Warning));
  EXPECT_NE(shown[0]["params"]["message"].get<std::string>().find(prefs), std::string::npos);
  // Both names are removed so that a later run starts afresh. remove() only returns false for a
  // file that is not there, so it does not matter which of the two the server left behind.
  std::filesystem::remove(prefs);
  std::filesystem::remove(prefs + ".corrupt");
}

TEST(LspLifecycle, MalformedMessagesGetProtocolErrors) {
  // One session receives all the malformed messages in a row, so each of them must leave the
  // server able to handle the next. Ids from 11 on mark the requests whose id can be read back;
  // the others can only be recognised by their null id.
  std::string input = frame(initialize());
  input += "Content-Length: 5\r\n\r\n[1,2]";
  input += frame(json{{"jsonrpc", "2.0"}, {"id", {{"an", "object"}}}, {"method", "shutdown"}});
  input += frame(json{{"jsonrpc", "1.0"}, {"id", 11}, {"method", "shutdown"}});
  input += frame(json{{"jsonrpc", "2.0"}, {"id", 12}, {"method", 42}});
  input += frame(request(13, "textDocument/hover", "not an object"));
  input += frame(request(14, "textDocument/hover", {{"textDocument", {{"uri", 5}}}}));
  input += "Content-Length: 3\r\n\r\n{{{";
  input += frame(didOpen("[core]\nname: a\n"));
  // Three kinds of wrong place follow. A negative line is an error in the parameters. A column or
  // a line past the text, here up to 2147483647, is allowed and finds nothing. A document that was
  // never opened gives null and no error.
  input += frame(request(15, "textDocument/hover", at("file:///u.ini", -1, 0)));
  input += frame(request(16, "textDocument/hover", at("file:///u.ini", 1, 2147483647)));
  input += frame(request(17, "textDocument/completion", at("file:///u.ini", 1000000, 0)));
  input += frame(request(18, "textDocument/hover", at("file:///never-opened.ini", 0, 0)));
  input += frame(request(19, "workspace/executeCommand",
                         {{"command", "unitpack.translate"}, {"arguments", {"file:///u.ini", "xx"}}}));
  input += frame(request(20, "workspace/executeCommand", {{"command", "rm -rf"}}));
  input += frame(request(21, "textDocument/completion", at("file:///u.ini", 2, 0)));
  Served r = serveRaw(input);
  // Three messages end up here: the bare array and the request whose id is an object, both as
  // invalid requests, and the unreadable body as a parse error. In JSON-RPC the parse error is
  // -32700 and the invalid request -32600, so the parse error comes first after sorting.
  std::vector<int> nullIdCodes;
  for (const auto& m : r.messages) {
    if (m.contains("error") && m["id"].is_null()) nullIdCodes.push_back(m["error"]["code"]);
  }
  std::sort(nullIdCodes.begin(), nullIdCodes.end());  // framing errors are answered by the reading thread
  EXPECT_EQ(nullIdCodes, (std::vector<int>{kParseError, kInvalidRequest, kInvalidRequest}));
  EXPECT_EQ(r.response(11)["error"]["code"], kInvalidRequest);
  EXPECT_EQ(r.response(12)["error"]["code"], kInvalidRequest);
  EXPECT_EQ(r.response(13)["error"]["code"], kInvalidParams);
  EXPECT_EQ(r.response(14)["error"]["code"], kInvalidParams);
  EXPECT_EQ(r.response(15)["error"]["code"], kInvalidParams);
  EXPECT_TRUE(r.response(16)["result"].is_null());  // past the line's end: nothing under the cursor
  EXPECT_EQ(r.response(17)["result"]["items"], json::array());
  EXPECT_TRUE(r.response(18)["result"].is_null());
  EXPECT_EQ(r.response(19)["error"]["code"], kInvalidParams);
  EXPECT_EQ(r.response(20)["error"]["code"], kInvalidParams);
  EXPECT_FALSE(r.response(21)["result"]["items"].empty()) << "the server stopped serving";
}

TEST(LspLifecycle, CancelledRequestsAreAnsweredWithRequestCancelled) {
  std::string big;
  // Sections are added until the text passes 5 << 20, that is 5,242,880 bytes. Opening a document
  // of that size gives the reader time to see the cancellation before request 1 has its turn.
  for (int i = 0; big.size() < (5u << 20); ++i)
    big += "[turret_t" + std::to_string(i) + "]\nx: 1\ny: 2\ncanShoot: true\n\n";
  Served r = serve({didOpen(big, "file:///big.ini"),
                    request(1, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", "file:///big.ini"}}}}),
                    notification("$/cancelRequest", {{"id", 1}}),
                    request(2, "textDocument/hover", at("file:///big.ini", 1, 0))});
  // A cancelled request still gets an answer, as an error; without one the client would wait for
  // it forever. Request 2 on the same document shows that only the named request was given up.
  EXPECT_EQ(r.response(1)["error"]["code"], kRequestCancelled);
  EXPECT_TRUE(r.response(2)["result"]["contents"]["value"].get<std::string>().find("英文") != std::string::npos);
}

TEST(LspLifecycle, AFiveMegabyteDocumentIsServed) {
  std::string big = "[core]\nname: big\n";
  for (int i = 0; big.size() < (5u << 20); ++i) {
    big += "[action_a" + std::to_string(i) + "]\ntext: 按钮 \xF0\x9F\x98\x80 NONE\nprice: 5\n\n";
  }
  // The text ends with a line feed, so the number of line feeds is the index of the empty line
  // after it. Counting back from there, last - 1 is the blank line of the final block and last - 2
  // its "price: 5", where the hover below points.
  int last = static_cast<int>(std::count(big.begin(), big.end(), '\n'));
  const std::string uri = "file:///big.ini";
  Served r =
      serve({didOpen(big, uri), request(1, "textDocument/completion", at(uri, last, 0)),
             request(2, "textDocument/hover", at(uri, last - 2, 1)),
             request(3, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", uri}}}}),
             request(4, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}}),
             request(5, "textDocument/foldingRange", {{"textDocument", {{"uri", uri}}}}),
             request(6, "workspace/executeCommand", {{"command", "unitpack.translate"}, {"arguments", {uri, "zh"}}})});
  EXPECT_FALSE(r.response(1)["result"]["items"].empty());
  EXPECT_TRUE(r.response(2)["result"]["contents"].contains("value"));
  // Thresholds are enough here, because the exact number of sections depends on how long their
  // numbered names grow; 5 MB of short sections lies far above a thousand in each answer.
  EXPECT_GT(r.response(3)["result"]["data"].size(), 1000u);
  EXPECT_GT(r.response(4)["result"].size(), 1000u);
  EXPECT_GT(r.response(5)["result"].size(), 1000u);
  EXPECT_GT(r.response(6)["result"]["edits"], 1000);
  // One opening and no reported change give one published list. The translation is only sent to
  // the editor as an edit, and this editor never reports that it applied it.
  ASSERT_EQ(r.sent("textDocument/publishDiagnostics").size(), 1u);
}

// --- features

TEST(LspCompletion, TriggersSnippetsAndPictures) {
  // The points named in the text, such as $keys^, are markers that code() leaves out, so each
  // position follows the text when it is edited. Every point stands at the end of its line, where
  // a user would just have typed.
  const std::string uri = "file:///u.ini";
  const testing::Annotations marked(
      "[core]\n$keys^\nisBio:$colon^\nisBio: $blank^\n[$bracket^\nimage: SHARED:$shared^\n"
      "x: if $if^\n");
  const std::string text = marked.code();
  // In the protocol triggerKind 2 means that a typed character caused the request. The character
  // is given separately because it decides what is proposed, as the colon and the blank after
  // isBio show.
  auto trigger = [&](int id, const char* point, const char* c) {
    json p = at(uri, marked.point(point));
    p["context"] = {{"triggerKind", 2}, {"triggerCharacter", c}};
    return request(id, "textDocument/completion", p);
  };
  // Sent without a context, as when the user asks for completion directly. It is kept in a
  // variable because the second session further down sends the same request again.
  const json keysRequest = request(1, "textDocument/completion", at(uri, marked.point("keys")));
  Served r = serve({didOpen(text), keysRequest, trigger(2, "colon", ":"), trigger(3, "blank", " "),
                    trigger(4, "bracket", "["), trigger(5, "shared", ":"), trigger(6, "if", " ")});
  const json& keys = r.response(1)["result"]["items"];
  // Gives the first item with the label, or JSON null when there is none, so a caller can test
  // is_null() instead of working with an iterator. The item is a copy and outlives the list it
  // came from.
  auto find = [](const json& items, const std::string& label) -> json {
    for (const auto& i : items) {
      if (i["label"] == label) return i;
    }
    return nullptr;
  };
  json maxHp = find(keys, "maxHp");
  ASSERT_FALSE(maxHp.is_null());
  EXPECT_EQ(maxHp["textEdit"]["newText"], "maxHp:");
  EXPECT_EQ(maxHp["labelDetails"]["description"], "core");
  EXPECT_EQ(maxHp["data"], (json{{"node", "core"}, {"key", "maxHp"}}));

  // Label and inserted text differ: the list shows the Chinese word while the file gets true or
  // false. Comparing the whole vector also fixes the order and rules out further proposals.
  std::vector<std::string> values;
  for (const auto& i : r.response(2)["result"]["items"])
    values.push_back(i["label"].get<std::string>() + "=" + i["textEdit"]["newText"].get<std::string>());
  EXPECT_EQ(values, (std::vector<std::string>{"真=true", "假=false"}));
  values.clear();
  for (const auto& i : r.response(3)["result"]["items"]) values.push_back(i["label"].get<std::string>());
  EXPECT_EQ(values, (std::vector<std::string>{"真", "假"})) << "a blank after the colon opens the values too";

  // "[" at a line start: the section headers, as snippets replacing the bracket.
  const json& headers = r.response(4)["result"]["items"];
  ASSERT_FALSE(headers.empty());
  json decal;
  // The header is recognised by the start of its inserted text, since rfind with position 0 can
  // only match at the very beginning. Without a match decal stays null, which the assertion below
  // catches.
  for (const auto& i : headers) {
    if (i["textEdit"]["newText"].get<std::string>().rfind("[decal_", 0) == 0) decal = i;
  }
  ASSERT_FALSE(decal.is_null());
  // The part in ${1:NAME} is a placeholder the editor selects after inserting, and
  // insertTextFormat 2 tells it to read the text as a snippet. With any other format the user
  // would get the dollar sign and the braces literally.
  EXPECT_EQ(decal["textEdit"]["newText"], "[decal_${1:NAME}]");
  EXPECT_EQ(decal["insertTextFormat"], 2);
  EXPECT_EQ(decal["textEdit"]["range"]["start"]["character"], 0);  // the bracket's place

  // SHARED: proposals carry their picture.
  const json& shared = r.response(5)["result"]["items"];
  ASSERT_FALSE(shared.empty());
  // The picture is embedded in the markdown as a data URI, so the editor can show it without
  // opening a file. This only works in markdown, which is why the session without that capability
  // gets no documentation for the same item.
  EXPECT_EQ(shared[0]["documentation"]["kind"], "markdown");
  EXPECT_NE(shared[0]["documentation"]["value"].get<std::string>().find("](data:image/png;base64,iVBORw0KGgo"),
            std::string::npos);
  EXPECT_FALSE(r.response(6)["result"]["items"].empty()) << "the logic names after if";

  // Without snippets, markdown or label details: plain defaults and no pictures.
  std::string input = frame(initialize(json::object())) + frame(didOpen(text)) + frame(trigger(4, "bracket", "[")) +
                      frame(trigger(5, "shared", ":")) + frame(keysRequest);
  Served bare = serveRaw(input);
  bool sawDecal = false;
  // The editor announced no snippets, so the placeholder is replaced by its plain name and the
  // format is 1, plain text. Both must hold for the same item, which is why the flag is taken from
  // the comparison rather than set to true.
  for (const auto& i : bare.response(4)["result"]["items"]) {
    if (i["textEdit"]["newText"] == "[decal_NAME]") sawDecal = i["insertTextFormat"] == 1;
  }
  EXPECT_TRUE(sawDecal);
  EXPECT_FALSE(bare.response(5)["result"]["items"][0].contains("documentation"));
  // Without label details the node's name is not lost: it moves to the end of the detail text,
  // after a middle dot.
  json bareMaxHp = find(bare.response(1)["result"]["items"], "maxHp");
  EXPECT_FALSE(bareMaxHp.contains("labelDetails"));
  EXPECT_NE(bareMaxHp["detail"].get<std::string>().find(" · core"), std::string::npos);
}

TEST(LspCompletion, ResolveAddsTheDetailsCardAndAChineseWordFindsItsKey) {
  const std::string uri = "file:///u.ini";
  // The word typed is indented by two blanks, so its range runs from column 2 to 4. The cursor
  // stands behind it, and the proposal has to replace the whole word and not just insert at the
  // cursor.
  const testing::Annotations marked("[core]\n  [[生命^]]\n");
  Served r = serve({didOpen(marked.code()), request(1, "textDocument/completion", at(uri, marked.point()))});
  const json& items = r.response(1)["result"]["items"];
  json maxHp;
  for (const auto& i : items) {
    if (i["label"] == "maxHp") maxHp = i;
  }
  ASSERT_FALSE(maxHp.is_null()) << items.dump();
  EXPECT_EQ(maxHp["textEdit"]["range"], rangeOf(marked.range()));  // the word typed
  // An editor filters the list by comparing the typed word with filterText. The label maxHp would
  // not match the Chinese word, so the text holds both, and the item stays visible whichever of
  // them is typed.
  EXPECT_EQ(maxHp["filterText"], "生命 maxHp");

  // The item is resolved by a second server that has no document open, so what the item carries in
  // itself has to be enough. An item without such data comes back unchanged and is no error.
  Served resolved =
      serve({request(2, "completionItem/resolve", maxHp), request(3, "completionItem/resolve", {{"label", "x"}})});
  std::string card = resolved.response(2)["result"]["documentation"]["value"];
  for (const char* label : {"**英文**：maxHp", "**中文**：", "**提示**：", "**编辑类型**：int"}) {
    EXPECT_NE(card.find(label), std::string::npos) << label << " in " << card;
  }
  EXPECT_EQ(resolved.response(3)["result"], (json{{"label", "x"}}));
}

TEST(LspHover, KeysHeadersAndChineseKeys) {
  const std::string uri = "file:///u.ini";
  // The cursor positions lie inside the words, not only at their starts, and the key is indented
  // and has a blank before its colon. The marked range is the bare key, so neither the blanks nor
  // the colon may be part of the hover's range.
  const testing::Annotations marked(
      "[$header^core]\n  [[ma$key^xHp]] : $value^10\n$chinese^[核心]\n$template^[template_x]\n$unknown^foo: 1\n");
  auto hover = [&](int id, const char* point) {
    return request(id, "textDocument/hover", at(uri, marked.point(point)));
  };
  Served r = serve({didOpen(marked.code()), hover(1, "key"), hover(2, "value"), hover(3, "header"), hover(4, "chinese"),
                    hover(5, "template"), hover(6, "unknown")});
  const json& h = r.response(1)["result"];
  EXPECT_NE(h["contents"]["value"].get<std::string>().find("**编辑类型**"), std::string::npos);
  EXPECT_EQ(h["range"], rangeOf(marked.range()));
  EXPECT_TRUE(r.response(2)["result"].is_null()) << "on the value";
  // The English and the Chinese header must lead to the same node. A header with no node still
  // gets a hover that says so, whereas an unknown key gets none at all.
  EXPECT_NE(r.response(3)["result"]["contents"]["value"].get<std::string>().find("`core`"), std::string::npos);
  EXPECT_NE(r.response(4)["result"]["contents"]["value"].get<std::string>().find("`core`"), std::string::npos);
  EXPECT_NE(r.response(5)["result"]["contents"]["value"].get<std::string>().find("没有对应的节点"), std::string::npos);
  EXPECT_TRUE(r.response(6)["result"].is_null());
}

// Below the package's card, which stays as the package defines it, the facts of
// the key: also for a key whose hint says little, for a key written in Chinese,
// and for an old or unused key.
TEST(LspHover, TheGameFactsStandBelowTheCard) {
  const std::string uri = "file:///u.ini";
  // Each line puts the cursor after the key's first character, except for the Chinese key, so the
  // key has to be found around the cursor and not before it. The section counts as well, since it
  // decides which node the key is looked up in.
  const testing::Annotations marked(
      "[turret_a]\ni$idle^dleDir: 0\n[leg_a]\nr$reset^esetAngle: 20\n[核心]\n最$hp^大生命值: 10\n[decal_a]\n"
      "f$frame^rame_verticalOrdering: 1\n");
  auto hover = [&](int id, const char* point) {
    return request(id, "textDocument/hover", at(uri, marked.point(point)));
  };
  Served r = serve({didOpen(marked.code()), hover(1, "idle"), hover(2, "reset"), hover(3, "hp"), hover(4, "frame")});
  auto text = [&](int id) { return r.response(id)["result"]["contents"]["value"].get<std::string>(); };
  const std::string idleDir = text(1);
  // Two offsets into the same text show the order of the two parts. The search below starts at the
  // second one, so a line that happens to stand in the package's card cannot satisfy a check meant
  // for the facts.
  const size_t card = idleDir.find("**编辑类型**"), facts = idleDir.find("**游戏资料**");
  ASSERT_NE(card, std::string::npos);
  ASSERT_NE(facts, std::string::npos);
  EXPECT_LT(card, facts) << "the facts follow the card";
  for (const char* line : {"**类型**：数值", "**默认值**：0", "**单位**：度"}) {
    EXPECT_NE(idleDir.find(line, facts), std::string::npos) << line << " in " << idleDir;
  }
  EXPECT_NE(text(2).find("**状态**：游戏不使用此键，写了没有效果"), std::string::npos) << text(2);
  EXPECT_NE(text(3).find("**类型**：整数"), std::string::npos) << "a Chinese key gets its English key's facts";
  EXPECT_EQ(text(4).find("**游戏资料**"), std::string::npos) << "no facts, no section: " << text(4);
}

// A key the game reads that the package does not offer has no card of the
// package, but the hover still names it and says what the game does with it.
TEST(LspHover, AKeyTheGameAlsoReadsShowsItsTitleAndFacts) {
  const std::string uri = "file:///u.ini";
  // The keys hold a number where the general form has a placeholder: canBuild_1_name belongs to
  // canBuild_#_name, and action_1_iconExtraColor to an action's iconExtraColor. The key between
  // them fits no such form and must stay without a hover.
  const testing::Annotations marked(
      "[core]\nc$old^anBuild_1_name: tank\nn$unknown^oSuchKey: 1\na$member^ction_1_iconExtraColor: #FFFFFFFF\n");
  auto hover = [&](int id, const char* point) {
    return request(id, "textDocument/hover", at(uri, marked.point(point)));
  };
  Served r = serve({didOpen(marked.code()), hover(1, "old"), hover(2, "unknown"), hover(3, "member")});
  const std::string text = r.response(1)["result"]["contents"]["value"];
  // Underscores, number signs and square brackets are expected with a backslash, because the hover
  // is markdown and they would otherwise be taken as formatting. The doubled backslash here is C++
  // notation for a single one.
  for (const char* part : {"**英文**：canBuild\\_\\#\\_name", "**中文**：可建造单位（旧写法）",
                           "**状态**：旧写法，游戏仍然接受；新写法为 \\[canBuild\\_NAME\\]"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  }
  EXPECT_TRUE(r.response(2)["result"].is_null()) << "an unknown key has no hover";
  // A key of an old numbered action: the action key's title and facts, then the family's.
  const std::string member = r.response(3)["result"]["contents"]["value"];
  for (const char* part : {"**中文**：行为（旧写法）：附加图标颜色", "**类型**：颜色", "**默认值**：\\#64FFFFFF",
                           "**状态**：旧写法，游戏仍然接受；新写法为 \\[action\\_NAME\\]"}) {
    EXPECT_NE(member.find(part), std::string::npos) << part << " in " << member;
  }
}

TEST(LspDiagnostics, ATranslatedFileIsJudgedAsItsEnglishForm) {
  // This unit has every section and key the checks ask for, so the only right answer is that
  // nothing is wrong. Any message after the translation would come from failing to recognise the
  // Chinese names.
  const std::string english =
      "[core]\nname: a\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\n[graphics]\nimage: a.png\n"
      "[attack]\ncanAttack: false\n[movement]\nmovementType: LAND\n";
  auto command = [](int id, const std::string& name, json args) {
    return request(id, "workspace/executeCommand", {{"command", name}, {"arguments", std::move(args)}});
  };
  // Into Chinese by the server's own command, then the diagnosis at once:
  // the editor has not yet reported the edit, and the file is now Chinese.
  Served r = serve({didOpen(english, "file:///c.ini"), command(1, "unitpack.translate", {"file:///c.ini", "zh"}),
                    command(2, "unitpack.diagnosis", {"file:///c.ini"}),
                    didOpen("[核心]\n单位名称: a\n[腿_1]\n", "file:///z.ini")});
  // One message means that the translation itself reported no trouble and the diagnosis gave its
  // single verdict. The list holds both commands' messages, so an additional one would change the
  // count.
  auto shown = r.sent("window/showMessage");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["params"]["message"], "没有问题");
  // Counts the lists that were examined. Without the check after the loop, a server that published
  // nothing for this document would pass, since the expectations inside would never run.
  int chinese = 0;
  for (const auto& p : r.sent("textDocument/publishDiagnostics")) {
    if (p["params"]["uri"] != "file:///z.ini") continue;
    ++chinese;
    std::vector<std::string> messages;
    for (const auto& d : p["params"]["diagnostics"]) messages.push_back(d["message"]);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "缺少 [core] 节点"), 0)
        << ::testing::PrintToString(messages);
    EXPECT_NE(std::find(messages.begin(), messages.end(), "[core] 节点缺少 price 参数"), messages.end());
  }
  EXPECT_GT(chinese, 0);
}

// After the server's own translation, applied by the editor as it is sent,
// the file is judged as its English form: the same findings on the same lines.
TEST(LspDiagnostics, AFileTranslatedByTheServerFindsWhatItFoundInEnglish) {
  const std::string english =
      "[core]\nname: a\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\nisBio: maybe\n[graphics]\nimage: NONE\n"
      "[attack]\ncanAttack: false\n[movement]\nmovementType: LAND\n[turret_1]\nx: 1\ny: a\ncanShoot: true\n";
  const std::string uri = "file:///t.ini";
  Served translated =
      serve({didOpen(english, uri),
             request(1, "workspace/executeCommand", {{"command", "unitpack.translate"}, {"arguments", {uri, "zh"}}})});
  auto applied = translated.sent("workspace/applyEdit");
  ASSERT_EQ(applied.size(), 1u);
  json edits = applied[0]["params"]["edit"]["changes"][uri];
  ASSERT_GT(edits.size(), 5u);
  json changes = json::array();
  // The edits all refer to the text before the translation, while the changes in one didChange
  // apply one after another. Sent from the last to the first, each one only moves text behind the
  // ranges still to come, so those stay right. Sent forwards, a longer Chinese key would shift any
  // later edit on its line.
  for (auto it = edits.rbegin(); it != edits.rend(); ++it)
    changes.push_back({{"range", (*it)["range"]}, {"text", (*it)["newText"]}});
  Served r = serve({didOpen(english, uri),
                    notification("textDocument/didChange",
                                 {{"textDocument", {{"uri", uri}, {"version", 2}}}, {"contentChanges", changes}})});
  auto published = r.sent("textDocument/publishDiagnostics");
  ASSERT_EQ(published.size(), 2u);  // on opening, and after the translation
  // Keeps only the line and the code of each finding. The columns may differ between the two
  // languages because the words have different lengths, but lines and codes must not.
  auto summary = [](const json& p) {
    std::vector<std::string> out;
    for (const auto& d : p["params"]["diagnostics"]) {
      out.push_back(std::to_string(d["range"]["start"]["line"].get<int>()) + " " + d["code"].get<std::string>());
    }
    return out;
  };
  EXPECT_EQ(summary(published.back()), (std::vector<std::string>{"6 invalid-value", "15 invalid-value"}));
  EXPECT_EQ(summary(published.front()), summary(published.back()));
}

TEST(LspDiagnostics, ReportLinesAtTheirPlacesAndEveryDuplicate) {
  // Three documents in one session: one with sections and keys missing, one full of duplicates,
  // and one complete. Each is opened once, so the published lists stand in the same order and can
  // be taken by index.
  Served r = serve({didOpen("# unit\n[core]\nname: a\n\n[attack]\ncanAttack: true\n", "file:///a.ini"),
                    didOpen("[core]\nname: a\nname: b\n[x]\n[x]\n[core]\n", "file:///b.ini"),
                    didOpen("[core]\nname: a\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\n[graphics]\nimage: a.png\n"
                            "[attack]\ncanAttack: false\n[movement]\nmovementType: LAND\n",
                            "file:///c.ini")});
  auto published = r.sent("textDocument/publishDiagnostics");
  ASSERT_EQ(published.size(), 3u);
  auto summary = [](const json& p) {
    std::vector<std::string> out;
    for (const auto& d : p["params"]["diagnostics"]) {
      out.push_back(std::to_string(d["range"]["start"]["line"].get<int>()) + " " + d["message"].get<std::string>());
    }
    return out;
  };
  // The checker's findings, in the order of their places; the completeness
  // messages are the package diagnosis's own.
  // clang-format off
  EXPECT_EQ(summary(published[0]), (std::vector<std::string>{
                                        "0 缺少 [graphics] 节点", "0 缺少 [movement] 节点",
                                        "1 [core] 节点缺少 price 参数", "1 [core] 节点缺少 maxHp 参数",
                                        "1 [core] 节点缺少 mass 参数", "1 [core] 节点缺少 radius 参数"}));
  // clang-format on
  // A file the host's parser refuses is still checked whole.
  auto repeats = summary(published[1]);
  for (std::string expected :
       {"2 参数 name 在 [core] 中重复出现（第 2 行已有）",
        "4 节 [x] 重复出现（第 4 行已有）；两处没有相同的参数，游戏是否把它们合成一节尚不确定",
        "5 节 [core] 重复出现（第 1 行已有）；两处没有相同的参数，游戏是否把它们合成一节尚不确定",
        "3 未知的节类型 [x]，游戏会忽略它"}) {
    EXPECT_NE(std::find(repeats.begin(), repeats.end(), expected), repeats.end()) << expected;
  }
  json duplicate;
  for (const auto& d : published[1]["params"]["diagnostics"]) {
    if (d["code"] == "duplicate-key") duplicate = d;
  }
  EXPECT_EQ(duplicate["relatedInformation"][0]["location"]["range"]["start"]["line"], 1);
  EXPECT_EQ(duplicate["range"],
            (json{{"start", {{"line", 2}, {"character", 0}}}, {"end", {{"line", 2}, {"character", 4}}}}));
  EXPECT_EQ(duplicate["severity"], 2);
  EXPECT_EQ(published[2]["params"]["diagnostics"], json::array());
}

// The server reads an edited document's text from its edits and carries the
// unchanged sections over: what it publishes must be what the same text
// opened fresh gets.
TEST(LspDiagnostics, AnEditedDocumentIsJudgedAsTheSameTextOpenedFresh) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    RandomEdits edits(seed);
    const std::string edited = "file:///edited.ini", fresh = "file:///fresh.ini";
    OpenDocument mirror;  // the text the server should hold
    // Seeds 3 and 6 start with a byte order mark. The first message is made from the mirror's
    // text, so server and mirror begin with the same bytes.
    mirror.setText((seed % 3 == 0 ? "\xEF\xBB\xBF" : "") + edits.text(40));
    std::vector<json> messages = {didOpen(mirror.text(), edited)};
    for (int version = 2; version < 60; ++version) {
      json changes = json::array();
      // One to three edits go into a message, and each is drawn after the one before has been
      // applied to the mirror. The server applies them in the same sequence, so the positions in
      // the second edit already count with the first.
      for (unsigned n = 1 + edits.random() % 3; n > 0; --n) {
        changes.push_back(edits.change(mirror));
        DocumentStore::apply(mirror, changes.back());
      }
      messages.push_back(
          notification("textDocument/didChange",
                       {{"textDocument", {{"uri", edited}, {"version", version}}}, {"contentChanges", changes}}));
      // After each change the same text is opened under a second name and closed at once. Closing
      // it matters: the next round must open it anew, without anything carried over from the text
      // before.
      messages.push_back(didOpen(mirror.text(), fresh));
      messages.push_back(notification("textDocument/didClose", {{"textDocument", {{"uri", fresh}}}}));
    }
    Served r = serve(messages);
    std::vector<std::string> byEdits, byFresh;
    for (const auto& p : r.sent("textDocument/publishDiagnostics")) {
      const json& diagnostics = p["params"]["diagnostics"];
      if (p["params"]["uri"] == edited) byEdits.push_back(diagnostics.dump());
      // The fresh one's list (its closing sends an empty one), read as if it were the edited document's.
      if (p["params"]["uri"] == fresh && p["params"].contains("version")) {
        std::string text = diagnostics.dump();
        // A finding can name its document's URI in its related places, so the name is exchanged
        // before the texts are compared. The replacement does not contain the name searched for,
        // so going on from the same offset always comes to an end.
        for (size_t at = text.find(fresh); at != std::string::npos; at = text.find(fresh, at)) {
          text.replace(at, fresh.size(), edited);
        }
        byFresh.push_back(text);
      }
    }
    // The versions 2 to 59 make 58 changes. The edited document is published once more, for its
    // opening, hence 59 and 58, and hence the shift by one in the comparison below. The exact
    // counts also show that no change was skipped or judged twice.
    ASSERT_EQ(byEdits.size(), 59u);
    ASSERT_EQ(byFresh.size(), 58u);
    for (size_t i = 0; i < byFresh.size(); ++i)
      ASSERT_EQ(byEdits[i + 1], byFresh[i]) << "seed " << seed << ", edit " << i;
  }
}

TEST(LspCommands, TranslationEditsDialogsAndCodeActions) {
  const std::string uri = "file:///u.ini";
  auto command = [&](int id, const std::string& name, json args) {
    return request(id, "workspace/executeCommand", {{"command", name}, {"arguments", std::move(args)}});
  };
  Served r =
      serve({didOpen("[core]\nisBio: true\n# 注释\nmaxHp: 5\n"),
             command(1, "unitpack.translate", {uri, "zh", {{"first", 1}, {"last", 1}}}),
             command(2, "unitpack.tips", json::array()), command(3, "unitpack.diagnosis", {uri}),
             request(4, "textDocument/codeAction",
                     {{"textDocument", {{"uri", uri}}},
                      {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 2}, {"character", 0}}}}},
                      {"context", {{"diagnostics", json::array()}}}}),
             command(5, "unitpack.highlightStyle", json::array())});
  EXPECT_EQ(r.response(1)["result"]["edits"], 1);
  auto applied = r.sent("workspace/applyEdit");
  ASSERT_EQ(applied.size(), 1u);
  json edits = applied[0]["params"]["edit"]["changes"][uri];
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0]["range"]["start"], (json{{"line", 1}, {"character", 0}}));
  EXPECT_EQ(edits[0]["newText"], "生物单位: 真");

  auto requests = r.sent("window/showMessageRequest");
  ASSERT_EQ(requests.size(), 1u);  // tips, with its close button
  EXPECT_EQ(requests[0]["params"]["actions"], (json{{{"title", "关闭"}}}));
  // rfind with position 0 looks only at the beginning, so 0 means the text starts this way and
  // npos means it does not. The same idiom is used below for the opposite check.
  EXPECT_EQ(requests[0]["params"]["message"].get<std::string>().rfind("使用方法\n", 0), 0u);
  auto shown = r.sent("window/showMessage");
  ASSERT_EQ(shown.size(), 1u);  // the diagnosis dialog
  EXPECT_EQ(shown[0]["params"]["message"].get<std::string>().rfind("文件报错\n\n缺少 [graphics] 节点", 0),
            std::string::npos);
  EXPECT_NE(shown[0]["params"]["message"].get<std::string>().find("[core] 节点缺少 name 参数"), std::string::npos);

  std::vector<std::string> titles;
  // The twelve titles come in groups: four insertions, three translations of the selected lines,
  // three of the whole text, and two commands. maxHp is already in the unit and so has no
  // insertion.
  for (const auto& a : r.response(4)["result"]) titles.push_back(a["title"]);
  // The certain fixes of the findings on those lines come first: the missing required keys.
  EXPECT_EQ(titles,
            (std::vector<std::string>{"插入 name: myUnit", "插入 price: 100", "插入 mass: 1000", "插入 radius: 10",
                                      "第 1–2 行翻译为中文", "第 1–2 行翻译为英文", "第 1–2 行自动翻译",
                                      "全文翻译为中文", "全文翻译为英文", "全文自动翻译", "诊断", "使用方法"}));
  const json& fix = r.response(4)["result"][0];
  EXPECT_EQ(fix["kind"], "quickfix");
  // The range starts and ends at the same place, which makes it a pure insertion directly below
  // the [core] header. The text brings its own line end, so the line that stood there moves down
  // whole.
  EXPECT_EQ(fix["edit"]["changes"][uri][0],
            (json{{"range", {{"start", {{"line", 1}, {"character", 0}}}, {"end", {{"line", 1}, {"character", 0}}}}},
                  {"newText", "name: myUnit\n"}}));
  EXPECT_EQ(r.response(4)["result"][4]["command"]["arguments"][2], (json{{"first", 0}, {"last", 1}}));
  EXPECT_EQ(r.response(5)["result"][0]["colour"], "#0ADFE4");

  // An editor that takes versioned edits gets them for the version it has, and
  // hears when it refused them.
  json caps = fullCapabilities();
  caps["workspace"]["workspaceEdit"] = {{"documentChanges", true}};
  // The answer from the editor is already in the input, with the id unitpack-1, so it relies on
  // that being the id of the server's first request. A different numbering of the server's
  // requests would leave the refusal unmatched.
  std::string input =
      frame(initialize(caps)) + frame(didOpen("[core]\nisBio: true\n")) +
      frame(command(1, "unitpack.translate", {uri, "zh"})) +
      frame(
          json{{"jsonrpc", "2.0"}, {"id", "unitpack-1"}, {"result", {{"applied", false}, {"failureReason", "stale"}}}});
  Served versioned = serveRaw(input);
  auto edit = versioned.sent("workspace/applyEdit");
  ASSERT_EQ(edit.size(), 1u);
  // Version 1 is the one the document was opened with, which lets the editor notice a text that
  // has moved on. Two edits are expected, one for the header and one for isBio with its value.
  EXPECT_EQ(edit[0]["params"]["edit"]["documentChanges"][0]["textDocument"], (json{{"uri", uri}, {"version", 1}}));
  EXPECT_EQ(edit[0]["params"]["edit"]["documentChanges"][0]["edits"].size(), 2u);
  auto refused = versioned.sent("window/showMessage");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0]["params"]["message"], "翻译没有写入：stale");
}

TEST(LspSettings, VersionCodeReloadsThePackageAndThemeSwitchesColours) {
  auto style = [](int id) {
    return request(id, "workspace/executeCommand",
                   {{"command", "unitpack.highlightStyle"}, {"arguments", json::array()}});
  };
  auto configure = [](json settings) {
    return notification("workspace/didChangeConfiguration", {{"settings", {{"unitpack", std::move(settings)}}}});
  };
  // Notices are switched off here, so the messages counted at the end come from the reloads alone.
  std::string input = frame(initialize(fullCapabilities(), {{"theme", "light"}, {"notices", {{"enabled", false}}}}));
  for (const auto& m :
       {style(1), configure({{"versionCode", 52}}), style(2), configure({{"theme", "dark"}, {"versionCode", "x"}}),
        configure({{"versionCode", 60}}), style(3)}) {
    input += frame(m);
  }
  Served r = serveRaw(input);
  // Request 1 is asked under the light theme and request 2 under the same theme after the switch
  // to version 52. Request 3 comes after the dark theme and version 60, where the colour is the
  // one seen elsewhere without any setting.
  EXPECT_EQ(r.response(1)["result"][0]["colour"], "#259939");
  EXPECT_EQ(r.response(2)["result"][0]["colour"], "#239382");  // the old highlight form at 52
  EXPECT_EQ(r.response(3)["result"][0]["colour"], "#0ADFE4");
  // Each reload is followed by the package's restart advice.
  auto shown = r.sent("window/showMessage");
  // Four settings are never sent in full: of the three notifications, two carry a usable
  // versionCode, 52 and 60. The one with "x" still switches the theme, as request 3 shows, but
  // leads to no reload, so there are two messages and not three.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]["params"]["message"].get<std::string>().rfind("建议\n", 0), 0u);
}

// A key's detail is its value, cut after 60 characters at a character's
// boundary: a Chinese value of 40 characters (120 bytes) is whole, one of 70
// is cut after its 60th, and either answer reads back as UTF-8 JSON.
TEST(LspOutline, AValueDetailIsCutBetweenCharacters) {
  const std::string uri = "file:///u.ini";
  std::string forty, seventy;
  for (int i = 0; i < 40; ++i) forty += "移";
  for (int i = 0; i < 70; ++i) seventy += "水";
  Served r = serve({didOpen("[core]\ndescription: " + forty + "\ndisplayText: " + seventy + "\n"),
                    request(1, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}})});
  const json& keys = r.response(1)["result"][0]["children"];
  ASSERT_EQ(keys.size(), 2u) << r.response(1).dump();
  EXPECT_EQ(keys[0]["detail"], forty);
  // Each of these characters takes three bytes in UTF-8, so the first 60 are the first 180 bytes.
  // The ellipsis is added after them and does not count towards the 60.
  EXPECT_EQ(keys[1]["detail"], seventy.substr(0, size_t{60} * 3) + "…");
}

TEST(LspOutline, SemanticTokensSymbolsAndFolding) {
  const std::string uri = "file:///u.ini";
  // The first key is an emoji of four bytes and two units, so columns counted in bytes would
  // differ by two from there to the end of its line. The two blank lines belong to no token,
  // symbol range or folding range.
  const std::string text = "# c\n[core]\n\xF0\x9F\x98\x80: NONE x\n\n\n[movement]\nmovementType: LAND\n";
  Served r = serve({didOpen(text), request(1, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", uri}}}}),
                    request(2, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}}),
                    request(3, "textDocument/foldingRange", {{"textDocument", {{"uri", uri}}}})});
  // Decoded tokens: line, start, length, type, modifiers.
  std::vector<std::array<int, 5>> tokens;
  const json& data = r.response(1)["result"]["data"];
  int line = 0, start = 0;
  for (size_t i = 0; i + 4 < data.size(); i += 5) {
    line += data[i].get<int>();
    start = data[i].get<int>() == 0 ? start + data[i + 1].get<int>() : data[i + 1].get<int>();
    tokens.push_back({line, start, data[i + 2], data[i + 3], data[i + 4]});
  }
  const std::vector<std::array<int, 5>> expected = {
      {0, 0, 3, 3, 0},                                      // comment
      {1, 0, 6, 0, 0},                                      // [core]
      {2, 0, 2, 1, 0},                                      // the key, an emoji of two units
      {2, 4, 4, 4, 1},                                      // NONE, a highlight word in bold
      {2, 8, 2, 2, 0},                                      // " x", the rest of the value
      {5, 0, 10, 0, 0}, {6, 0, 12, 1, 0}, {6, 14, 4, 4, 1}  // [movement], its key, LAND
  };
  EXPECT_EQ(tokens, expected);

  const json& symbols = r.response(2)["result"];
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[0]["name"], "[core]");
  EXPECT_EQ(symbols[0]["detail"], "core");
  // The section ends with its last line that has content, not at the next header. Column 10 is the
  // length of that line in units: 2 for the emoji, 2 for the colon and blank, 4 for NONE and 2 for
  // the rest.
  EXPECT_EQ(symbols[0]["range"]["end"], (json{{"line", 2}, {"character", 10}}));
  EXPECT_EQ(symbols[1]["children"][0]["name"], "movementType");
  EXPECT_EQ(r.response(3)["result"], (json{{{"startLine", 1}, {"endLine", 2}, {"kind", "region"}},
                                           {{"startLine", 5}, {"endLine", 6}, {"kind", "region"}}}));
}

// A range answers the tokens of its lines as the whole file would, and a delta
// from the last result rebuilds the new tokens; an unknown previous result
// gets the whole answer again.
TEST(LspOutline, SemanticTokensByRangeAndByDelta) {
  const std::string uri = "file:///u.ini";
  const std::string text = "# c\n[core]\nname: a\nisBio: true\n\n[movement]\nmovementType: LAND\n";
  auto doc = json{{"textDocument", {{"uri", uri}}}};
  // Inserts one whole line before name: a, so every later token moves down a line although its
  // text is the same. Relative positions keep such tokens unchanged, which is what makes a small
  // delta possible.
  json change = {{"textDocument", {{"uri", uri}, {"version", 2}}},
                 {"contentChanges",
                  {{{"range", {{"start", {{"line", 2}, {"character", 0}}}, {"end", {{"line", 2}, {"character", 0}}}}},
                    {"text", "maxHp: 5\n"}}}}};
  json rangeParams = doc;
  rangeParams["range"] = {{"start", {{"line", 5}, {"character", 0}}}, {"end", {{"line", 6}, {"character", 20}}}};
  // The order of these messages is part of the test. The first full answer gets the id "1"; the
  // delta is asked after the change and names that id; the full answer after it is the value the
  // rebuilt tokens are compared with.
  Served r = serve(
      {didOpen(text), request(1, "textDocument/semanticTokens/full", doc),
       request(2, "textDocument/semanticTokens/range", rangeParams), notification("textDocument/didChange", change),
       request(3, "textDocument/semanticTokens/full/delta",
               [&] {
                 json p = doc;
                 p["previousResultId"] = "1";
                 return p;
               }()),
       request(4, "textDocument/semanticTokens/full", doc), request(5, "textDocument/semanticTokens/full/delta", [&] {
         json p = doc;
         p["previousResultId"] = "stale";
         return p;
       }())});
  const json& full = r.response(1)["result"];
  ASSERT_EQ(full["resultId"], "1");
  // Lines 5 and 6 of the whole answer, the first made relative to line 0.
  std::vector<int> wanted;
  int line = 0;
  for (size_t i = 0; i + 4 < full["data"].size(); i += 5) {
    line += full["data"][i].get<int>();
    if (line < 5) continue;
    for (size_t k = 0; k < 5; ++k) wanted.push_back(full["data"][i + k]);
    if (wanted.size() == 5) wanted[0] = line;
  }
  EXPECT_EQ(r.response(2)["result"]["data"], json(wanted));

  std::vector<int> tokens = full["data"].get<std::vector<int>>();
  const json& delta = r.response(3)["result"];
  ASSERT_TRUE(delta.contains("edits"));
  // start and deleteCount count single numbers, not tokens, so they index this flat list directly.
  // erase returns the place after the removed numbers, which is where the new ones go in; the old
  // iterator would no longer be valid.
  for (const auto& e : delta["edits"]) {
    auto at = tokens.begin() + e["start"].get<std::ptrdiff_t>();
    at = tokens.erase(at, at + e["deleteCount"].get<std::ptrdiff_t>());
    auto data = e["data"].get<std::vector<int>>();
    tokens.insert(at, data.begin(), data.end());
  }
  EXPECT_EQ(json(tokens), r.response(4)["result"]["data"]);
  EXPECT_EQ(r.response(5)["result"]["data"], r.response(4)["result"]["data"]);
}

}  // namespace
}  // namespace unitpack::lsp

// --- the mod model: checks across files, fixes, merged units

namespace unitpack::lsp {
namespace {

// Gives every test a small mod on disk: its info file, a base unit and a unit that inherits from
// it. The fixture is built anew for each test, so files one test adds are not seen by another.
// Unlike the tests above, these sessions have a root folder, and so checks can follow references
// between files.
class LspMod : public ::testing::Test {
 protected:
  LspMod() {
    write("mod-info.txt", "[mod]\ntitle: t\n");
    write("base.ini", kBase);
    write("units/u.ini", kUnit);
  }
  // Creates the folders on the way, so a test may name a file in a new folder. Binary mode keeps
  // the line ends as given, and the stream is closed at the end of the statement, before any
  // server reads the file.
  void write(const std::string& name, const std::string& text) {
    auto p = dir_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string uri(const std::string& name) const { return uriOfPath(dir_ / name); }
  // The same initialize as above, extended by the mod's root. Tests that need other capabilities
  // take this value and change it before sending.
  json init(json options = {{"diagnosticsDelay", 0}}) {
    json i = initialize(fullCapabilities(), std::move(options));
    i["params"]["rootUri"] = uriOfPath(dir_);
    return i;
  }
  Served run(const std::vector<json>& messages, json options = {{"diagnosticsDelay", 0}}) {
    std::string input = frame(init(std::move(options)));
    for (const auto& m : messages) input += frame(m);
    return serveRaw(input);
  }
  // A completion's items in the order the editor shows them (by sortText).
  static std::vector<json> itemsInOrder(const Served& r, int id) {
    const json& items = r.response(id)["result"]["items"];
    std::vector<json> out(items.begin(), items.end());
    // The server's order and the displayed order may differ, since an editor sorts by sortText.
    // The stable sort leaves items with equal keys in the order the server sent them.
    std::stable_sort(out.begin(), out.end(),
                     [](const json& a, const json& b) { return a["sortText"] < b["sortText"]; });
    return out;
  }
  // The codes of the last diagnostics published for a document.
  static std::vector<std::string> codes(const Served& r, const std::string& u) {
    std::vector<std::string> out;
    for (const auto& p : r.sent("textDocument/publishDiagnostics")) {
      if (p["params"]["uri"] != u) continue;
      out.clear();
      for (const auto& d : p["params"]["diagnostics"]) out.push_back(d["code"]);
    }
    return out;
  }

  // A complete unit that gives no findings of its own and supplies price, maxHp, mass and radius
  // as well as the sections to whatever copies it.
  static constexpr const char* kBase =
      "[core]\ndont_load: true\nprice: 1\nmaxHp: 1\nmass: 1\nradius: 1\n[graphics]\nimage: NONE\n"
      "[attack]\ncanAttack: false\n[movement]\nmovementType: LAND\n";
  static constexpr const char* kUnit = "[core]\ncopyFrom: ROOT:base.ini\nname: u\nmaxHP: 5\n";
  testing::ScratchDir scratch_{"unitpack-lspmod"};
  // Initialised from scratch_, so it has to be declared after it: members are initialised in the
  // order of their declaration.
  std::filesystem::path dir_ = scratch_.path();
};

TEST_F(LspMod, AChangedBaseRechecksTheUnitsThatInheritFromIt) {
  json change = notification("textDocument/didChange", {{"textDocument", {{"uri", uri("base.ini")}, {"version", 2}}},
                                                        {"contentChanges", {{{"text", "[core]\ndont_load: true\n"}}}}});
  Served r = run({didOpen(kUnit, uri("units/u.ini")), didOpen(kBase, uri("base.ini")), change,
                  notification("textDocument/didClose", {{"textDocument", {{"uri", uri("base.ini")}}}})});
  auto published = r.sent("textDocument/publishDiagnostics");
  // The history of the unit's findings, one list of codes for each publication. The unit itself is
  // opened once and never edited, so every entry after the first comes from something that
  // happened to the base.
  std::vector<std::vector<std::string>> unit;
  for (const auto& p : published) {
    if (p["params"]["uri"] != uri("units/u.ini")) continue;
    std::vector<std::string> c;
    for (const auto& d : p["params"]["diagnostics"]) c.push_back(d["code"]);
    unit.push_back(c);
  }
  ASSERT_GE(unit.size(), 3u);
  EXPECT_EQ(unit.front(), (std::vector<std::string>{"unknown-key"}));
  // Looks through all the lists instead of a fixed one, since opening the base may cause a
  // publication as well. What counts is that the missing keys appeared at some time and that the
  // last list no longer has them.
  bool lost = std::any_of(unit.begin(), unit.end(), [](const std::vector<std::string>& c) {
    return std::find(c.begin(), c.end(), "missing-key") != c.end();
  });
  EXPECT_TRUE(lost) << "the base lost its keys";
  EXPECT_EQ(unit.back(), (std::vector<std::string>{"unknown-key"})) << "closed: the base is read from disk again";
}

// After projectile: the unit's projectile sections are proposed; the
// package's type hint and blank entry, which insert nothing, only where
// there is nothing else.
TEST_F(LspMod, AReferenceProposesTheSectionsWithoutEntriesThatInsertNothing) {
  // Column 12 is the end of "projectile: ", right behind the blank. The two units differ only in
  // whether they have projectile sections, so the difference between the two answers comes from
  // those alone.
  const std::string text = "[core]\nname: r\n[turret_a]\nprojectile: \n[projectile_导弹1]\n[projectile_b]\n";
  const std::string bare = "[core]\nname: s\n[turret_a]\nprojectile: \n";
  Served r = run({didOpen(text, uri("units/r.ini")), didOpen(bare, uri("units/s.ini")),
                  request(1, "textDocument/completion", at(uri("units/r.ini"), 3, 12)),
                  request(2, "textDocument/completion", at(uri("units/s.ini"), 3, 12))});
  auto labels = [&](int id) {
    std::vector<std::string> out;
    for (const auto& item : itemsInOrder(r, id)) out.push_back(item["label"]);
    return out;
  };
  // The labels are the names without the projectile_ prefix, as that is what a reference is
  // written with. They follow the order of the sections in the file.
  EXPECT_EQ(labels(1), (std::vector<std::string>{"导弹1", "b"})) << r.response(1).dump();
  EXPECT_EQ(labels(2), (std::vector<std::string>{"参数", " "})) << r.response(2).dump();
}

TEST_F(LspMod, PathsAfterRootSlashAndBackslashLeadIntoTheMod) {
  write("units/parts/gun.ini", kBase);
  const std::string text =
      "[core]\ncopyFrom: ROOT:/base.ini, ROOT:\\units\\parts\\gun.ini\nname: p\n"
      "[turret_a]\ncopyFrom: ROOT:/units/\n[turret_b]\ncopyFrom: ROOT:\\units\\\n";
  const std::string u = uri("units/p.ini");
  // "copyFrom: " takes 10 columns and "ROOT:" five more, so column 16 stands behind the first
  // slash. With "/units/" the end is at 22, and the form with backslashes has the same length.
  Served r =
      run({didOpen(text, u), request(1, "textDocument/documentLink", {{"textDocument", {{"uri", u}}}}),
           request(2, "textDocument/completion", at(u, 1, 16)), request(3, "textDocument/completion", at(u, 4, 22)),
           request(4, "textDocument/completion", at(u, 6, 22))});
  std::vector<std::string> targets;
  for (const auto& link : r.response(1)["result"]) targets.push_back(link["target"]);
  // Both spellings have to lead to the same kind of target: a file URI with the path below the
  // mod's root, whatever separator the unit was written with.
  EXPECT_EQ(targets, (std::vector<std::string>{uri("base.ini"), uri("units/parts/gun.ini")}));
  auto labels = [&](int id) {
    std::vector<std::string> out;
    for (const auto& item : itemsInOrder(r, id)) out.push_back(item["label"]);
    return out;
  };
  // After ROOT:/ the mod root's entries; after a folder, with either separator, that folder's.
  auto root = labels(2);
  EXPECT_NE(std::find(root.begin(), root.end(), "units/"), root.end()) << r.response(2).dump();
  for (int id : {3, 4}) {
    for (const auto& item : itemsInOrder(r, id)) {
      // In the protocol kind 17 is a file and 19 a folder. Their edits start behind the last
      // separator, at column 22, so accepting one replaces the entry's name only and keeps the
      // path typed so far.
      if (item["kind"] != 19 && item["kind"] != 17) continue;  // folders and files, beside the package's own
      EXPECT_EQ(item["textEdit"]["range"]["start"]["character"], 22) << id;
    }
    auto found = labels(id);
    for (const char* entry : {"parts/", "u.ini"}) {
      EXPECT_NE(std::find(found.begin(), found.end(), entry), found.end()) << id << " " << entry;
    }
  }
}

TEST_F(LspMod, QuickFixesMergedUnitsAndTheWorkspaceCheck) {
  auto command = [](int id, const std::string& name, json args) {
    return request(id, "workspace/executeCommand", {{"command", name}, {"arguments", std::move(args)}});
  };
  Served r =
      run({didOpen(kUnit, uri("units/u.ini")),
           request(1, "textDocument/codeAction",
                   {{"textDocument", {{"uri", uri("units/u.ini")}}},
                    {"range", {{"start", {{"line", 3}, {"character", 0}}}, {"end", {{"line", 3}, {"character", 0}}}}},
                    {"context", {{"diagnostics", json::array()}, {"only", {"quickfix"}}}}}),
           command(2, "unitpack.showMerged", {uri("units/u.ini")}),
           command(3, "unitpack.checkWorkspace", json::array())},
          {{"diagnosticsDelay", 0}, {"language", "en"}});
  const json& fixes = r.response(1)["result"];
  ASSERT_EQ(fixes.size(), 1u);
  EXPECT_EQ(fixes[0]["title"], "change to maxHp");
  EXPECT_EQ(fixes[0]["edit"]["changes"][uri("units/u.ini")][0]["newText"], "maxHp");
  EXPECT_EQ(fixes[0]["diagnostics"][0]["code"], "unknown-key");
  const json& merged = r.response(2)["result"];
  // The unit has no price of its own, so this line can only come from the base. The layers are
  // listed from the base to the unit, in the order in which later ones override earlier ones.
  EXPECT_NE(merged["text"].get<std::string>().find("price: 1"), std::string::npos);
  EXPECT_EQ(merged["json"]["layers"], (json{"base.ini", "units/u.ini"}));
  const json& all = r.response(3)["result"];
  // The two files are base.ini and units/u.ini; mod-info.txt is not counted. The single finding
  // shows that the base is judged complete and that the unit is judged together with what it
  // inherits.
  EXPECT_EQ(all["files"], 2);
  ASSERT_EQ(all["diagnostics"].size(), 1u);
  EXPECT_EQ(all["diagnostics"][0]["file"], "units/u.ini");
  EXPECT_EQ(all["diagnostics"][0]["message"],
            "[core] has no key maxHP; the game does not read it; did you mean maxHp?");
  auto published = r.sent("textDocument/publishDiagnostics");
  ASSERT_FALSE(published.empty());
  // The check of the whole workspace and the check while editing must agree, so the message is
  // compared with the published one rather than written out again.
  EXPECT_EQ(published[0]["params"]["diagnostics"][0]["message"], all["diagnostics"][0]["message"]);
}

TEST_F(LspMod, SeveralNearKeysEachGetAQuickFixAndFixAllAppliesOnlyTheCertainOnes) {
  // Line 3 has several near keys; line 4 one (certain); line 5 a full-width colon (certain).
  const std::string text =
      std::string(kUnit).replace(std::string(kUnit).find("maxHP: 5"), 8,
                                 "explodeOnDeathGroundCollosion: true\nmaxHP: 5\nmass\xEF\xBC\x9A 3");
  auto actions = [&](int id, int line, json only) {
    return request(id, "textDocument/codeAction",
                   {{"textDocument", {{"uri", uri("units/u.ini")}}},
                    {"range",
                     {{"start", {{"line", line}, {"character", 0}}}, {"end", {{"line", line}, {"character", 0}}}}},
                    {"context", {{"diagnostics", json::array()}, {"only", std::move(only)}}}});
  };
  Served r = run({didOpen(text, uri("units/u.ini")), actions(1, 3, {"quickfix"}), actions(2, 3, {"source.fixAll"}),
                  actions(3, 3, {"refactor"})},
                 {{"diagnosticsDelay", 0}, {"language", "en"}});
  // The nearest key comes first and is the only preferred one, so an editor that applies the
  // preferred action without asking gets the best guess. The others carry an explicit false.
  const json& near = r.response(1)["result"];
  ASSERT_GE(near.size(), 2u) << near.dump();
  EXPECT_EQ(near[0]["isPreferred"], true);
  for (size_t i = 1; i < near.size(); ++i) EXPECT_EQ(near[i]["isPreferred"], false);
  std::vector<std::string> titles;
  for (const auto& a : near) titles.push_back(a["title"]);
  EXPECT_EQ(titles[0], "change to explodeOnDeathGroundCollision");

  const json& all = r.response(2)["result"];
  ASSERT_EQ(all.size(), 1u) << all.dump();
  EXPECT_EQ(all[0]["kind"], "source.fixAll");
  const json& edits = all[0]["edit"]["changes"][uri("units/u.ini")];
  ASSERT_EQ(edits.size(), 2u) << edits.dump();  // not the uncertain one of line 3
  EXPECT_EQ(edits[0]["range"]["start"]["line"], 4);
  EXPECT_EQ(edits[0]["newText"], "maxHp");
  EXPECT_EQ(edits[1]["range"]["start"]["line"], 5);
  EXPECT_EQ(edits[1]["newText"], ":");
  for (const auto& a : r.response(3)["result"])
    EXPECT_EQ(a["kind"], "refactor.rewrite.unitpack") << "fixes only when asked";
}

TEST_F(LspMod, FixesAreVersionedForTheTextTheyWereMadeForWhereTheEditorTakesIt) {
  // An editor that takes versioned edits refuses a fix made for a text older
  // than its own, as a fix computed before its last change would be.
  json caps = fullCapabilities();
  // The capabilities are replaced after init has built the message, so the root and the options of
  // the mod are kept.
  caps["workspace"]["workspaceEdit"] = {{"documentChanges", true}};
  json i = init({{"diagnosticsDelay", 0}, {"language", "en"}});
  i["params"]["capabilities"] = caps;
  const std::string u = uri("units/u.ini");
  json change = notification("textDocument/didChange",
                             {{"textDocument", {{"uri", u}, {"version", 7}}},
                              {"contentChanges", {{{"text", std::string(kUnit) + "mass\xEF\xBC\x9A 3\n"}}}}});
  json actions =
      request(1, "textDocument/codeAction",
              {{"textDocument", {{"uri", u}}},
               {"range", {{"start", {{"line", 3}, {"character", 0}}}, {"end", {{"line", 4}, {"character", 0}}}}},
               {"context", {{"diagnostics", json::array()}, {"only", {"quickfix", "source.fixAll"}}}}});
  Served r = serveRaw(frame(i) + frame(didOpen(kUnit, u)) + frame(change) + frame(actions));
  const json& found = r.response(1)["result"];
  ASSERT_GE(found.size(), 2u) << found.dump();
  // Both kinds were asked for, so the loop sees quick fixes and the action for the whole file.
  // Each must use documentChanges with the version and must not carry the unversioned changes as
  // well, which would leave it open which of the two counts.
  for (const auto& action : found) {
    ASSERT_TRUE(action["edit"].contains("documentChanges")) << action.dump();
    EXPECT_FALSE(action["edit"].contains("changes"));
    const json& change0 = action["edit"]["documentChanges"][0];
    EXPECT_EQ(change0["textDocument"], (json{{"uri", u}, {"version", 7}})) << action["title"];
    EXPECT_FALSE(change0["edits"].empty());
  }
}

}  // namespace
}  // namespace unitpack::lsp

// --- language variants of keys, in the package's languages and the mod's

namespace unitpack::lsp {
namespace {

TEST_F(LspMod, KeyCompletionOffersLanguageVariantsThePackageFirstThenTheMods) {
  // Another unit of the mod writes a Spanish variant: Spanish joins the languages.
  write("units/es.ini", "[core]\nname: es\ndisplayText_es: Tanque\n");
  const testing::Annotations marked(
      "[core]\nname: v\ndisplayText_ru: Танк\ndispl$display^\ndisplayText: di$value^\n[action_a]\ntext$text^\n"
      "[comment_x]\ndispl$free^\n");
  const std::string u = uri("units/v.ini");
  // Here triggerKind is 1, the user asking for completion, in contrast to the 2 used where a typed
  // character opens the list.
  auto complete = [&](int id, const char* point) {
    json p = at(u, marked.point(point));
    p["context"] = {{"triggerKind", 1}};
    return request(id, "textDocument/completion", p);
  };
  Served r = run({didOpen(marked.code(), u), complete(1, "display"), complete(2, "text"), complete(3, "value"),
                  complete(4, "free")});
  // A label with an underscore is taken as a variant, which leaves out plain keys such as
  // displayText. The detail is joined on so that the language's name is compared too.
  auto variants = [&](int id) {
    std::vector<std::string> out;
    for (const auto& i : itemsInOrder(r, id)) {
      const std::string label = i["label"];
      if (label.find('_') != std::string::npos) out.push_back(label + " " + i.value("detail", ""));
    }
    return out;
  };
  // The package's own keys, then each key's variants in the package's
  // languages (the one already written left out), then in the mod's.
  std::vector<json> display = itemsInOrder(r, 1);
  ASSERT_FALSE(display.empty());
  EXPECT_EQ(display.front()["label"], "displayText");
  EXPECT_EQ(variants(1), (std::vector<std::string>{
                             "displayText_zh 界面显示文本（中文）",
                             "displayText_en 界面显示文本（英文）",
                             "displayText_ja 界面显示文本（日语）",
                             "displayDescription_zh 界面显示描述（中文）",
                             "displayDescription_en 界面显示描述（英文）",
                             "displayDescription_ru 界面显示描述（俄文）",
                             "displayDescription_ja 界面显示描述（日语）",
                             "displayText_es 界面显示文本（西班牙文）",
                             "displayDescription_es 界面显示描述（西班牙文）",
                         }));
  // The last item is displayDescription_es, so the one before it is the Spanish variant of
  // displayText. It is also sent to a second session below to be resolved.
  json es = display[display.size() - 2];
  EXPECT_EQ(es["textEdit"]["newText"], "displayText_es:");
  EXPECT_EQ(es["labelDetails"]["description"], "core");

  // The package's own variants of text stand once, before the mod's language.
  EXPECT_EQ(variants(2), (std::vector<std::string>{"text_zh 文字_中文", "text_en 文字_英文", "text_ru 文字_俄文",
                                                   "text_ja 文字_日语", "text_es 按钮文字（西班牙文）"}));
  EXPECT_TRUE(variants(3).empty()) << "a value is no key";
  EXPECT_TRUE(variants(4).empty()) << "a section of no node";

  // The details card of a variant: the package's record of the variant key.
  Served resolved = run({request(5, "completionItem/resolve", es)});
  std::string card = resolved.response(5)["result"]["documentation"]["value"];
  // The card is found under the general key with {LANG} in place of the language, so one record
  // serves every variant, including the Spanish one that the package does not list. The underscore
  // is escaped for markdown.
  EXPECT_NE(card.find("displayText\\_{LANG}"), std::string::npos) << card;
}

TEST_F(LspMod, AValueOffersTheNodesOwnAcceptedValuesFirstAndMemoryOffersTheUnitsMemories) {
  // Declares memories in both notations, two names in one defineUnitMemory line and one as
  // @memory. The unit below declares none itself, so whatever is proposed there must have come
  // through copyFrom.
  write("units/mem.template", "[core]\ndefineUnitMemory: number charge, unit[] targets\n@memory mode: string\n");
  const testing::Annotations marked(
      "[core]\nname: m\ncopyFrom: mem.template\n[effect_smoke]\ndrawType: $draw^\n[turret_main]\n"
      "canShoot: if memory.$memory^ > 1 and self.memory.$other^\n");
  const std::string u = uri("units/m.ini");
  auto complete = [&](int id, const char* point, const char* trigger) {
    json p = at(u, marked.point(point));
    p["context"] = {{"triggerKind", 2}, {"triggerCharacter", trigger}};
    return request(id, "textDocument/completion", p);
  };
  // "${" is no text an annotation can hold: a last line written after the marked text.
  const std::string text = marked.code() + "[action_a]\ntext: ${";
  // The text does not end with a line feed, so the number of line feeds is the index of its last
  // line. Column 8 is the end of "text: ${".
  const int last = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  json define = request(4, "textDocument/completion", at(u, last, 8));
  Served r =
      run({didOpen(text, u), complete(1, "draw", " "), complete(2, "memory", "."), complete(3, "other", "."), define});
  auto labels = [&](int id) {
    std::vector<std::string> out;
    for (const auto& i : itemsInOrder(r, id)) out.push_back(i["label"]);
    return out;
  };
  // An effect's drawType is normal or displacement; a projectile's image
  // numbers (another node's block) come after them.
  std::vector<std::string> draw = labels(1);
  // Only the first two places are fixed, as further values from another node may follow. The size
  // check comes first because the copy below takes two elements without looking.
  ASSERT_GE(draw.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(draw.begin(), draw.begin() + 2),
            (std::vector<std::string>{"normal", "displacement"}));
  EXPECT_EQ(labels(2), (std::vector<std::string>{"charge", "targets", "mode"}))
      << "declared by defineUnitMemory and @memory in the copied file";
  EXPECT_TRUE(labels(3).empty()) << "self.memory. is no memory of this unit";
  EXPECT_EQ(labels(4), (std::vector<std::string>{"memory.mode", "memory.charge", "memory.targets"}))
      << "inside ${: the @memory name with the define names, then the declared memories";
}

// Signature help names the logic function being called, from the package's
// data, its arguments, and the one being written: by name for a unit's
// function, by position for a free one.
TEST(LspSignatureHelp, TheFunctionItsArgumentsAndTheOneBeingWritten) {
  const std::string uri = "file:///u.ini";
  // Every call is left unfinished, as it is while somebody types. The last line is different: its
  // inner call is closed, so the innermost bracket still open is the one after not, which belongs
  // to no function.
  const testing::Annotations marked(
      "[action_a]\nautoTrigger: if self.hp(empty=true, full=$named^\nisVisible: if distance(1, 2$second^\n"
      "isLocked: if self.hasResources($resources^\nresetCustomTimer: if self.isFlying($none^\n"
      "isActive: if not (self.isFlying()$grouping^\n");
  const char* points[] = {"named", "second", "resources", "none", "grouping"};
  std::vector<json> messages = {didOpen(marked.code())};
  for (int i = 0; i < 5; ++i)
    messages.push_back(request(i + 1, "textDocument/signatureHelp", at(uri, marked.point(points[i]))));
  Served r = serve(messages);
  // Follows the path an editor takes: activeParameter picks the parameter, whose label is a pair
  // of offsets into the signature's label. Using these as byte offsets is right only while the
  // label is ASCII, so the signature with Chinese text is compared directly instead.
  auto active = [&](int id) {  // the active parameter's label (ASCII: UTF-16 units are bytes)
    const json& help = r.response(id)["result"];
    const json& signature = help["signatures"][0];
    const json& range = signature["parameters"][help["activeParameter"].get<size_t>()]["label"];
    const std::string label = signature["label"];
    return label.substr(range[0].get<size_t>(), range[1].get<size_t>() - range[0].get<size_t>());
  };
  const json& hp = r.response(1)["result"]["signatures"][0];
  EXPECT_EQ(hp["label"], "hp(greaterThan=, lessThan=, empty=, full=)");
  EXPECT_EQ(hp["documentation"], "生命值；不带参数得到数值，带参数时是判断");
  EXPECT_EQ(hp["parameters"][3]["documentation"], "为 true 时判断是否已满");
  // full is the second argument written but the fourth parameter, so a count of commas would give
  // lessThan=. For distance, whose arguments have no names, one comma before the cursor does lead
  // to the second parameter, y1.
  EXPECT_EQ(active(1), "full=");
  EXPECT_EQ(r.response(2)["result"]["signatures"][0]["label"], "distance(x1, y1, x2, y2)");
  EXPECT_EQ(active(2), "y1");
  const json& resources = r.response(3)["result"];
  EXPECT_EQ(resources["signatures"][0]["label"], "hasResources(资源=)") << "the resources of a price";
  // "hasResources(" has 13 characters, and the name with its equals sign takes three units, up to
  // 16. Counted in UTF-8 bytes the end would be 20.
  EXPECT_EQ(resources["signatures"][0]["parameters"][0]["label"], json::array({13, 16})) << "in UTF-16 units";
  EXPECT_TRUE(r.response(4)["result"].is_null()) << "a function without arguments";
  EXPECT_TRUE(r.response(5)["result"].is_null()) << "a bracket of grouping";
}

// Hovering a logic function's name in an expression shows its signature and
// what it gives; argument names, quoted texts and other keys' values show no such card.
TEST(LspSignatureHelp, HoveringAFunctionNameShowsItsSignature) {
  const std::string uri = "file:///u.ini";
  // The letters hp appear three times: as a function, inside a quoted text and as the value of
  // name. Only the first may give a card, so the word alone does not decide; its place in the
  // expression does.
  const testing::Annotations marked(
      "[action_a]\nautoTrigger: if self.[[h$function^p]](less$argument^Than=5) and self.tags(includes='h$quoted^p')\n"
      "[核心]\nname: h$other^p\n");
  const char* points[] = {"function", "argument", "quoted", "other"};
  std::vector<json> messages = {didOpen(marked.code())};
  for (int i = 0; i < 4; ++i)
    messages.push_back(request(i + 1, "textDocument/hover", at(uri, marked.point(points[i]))));
  Served r = serve(messages);
  const json& h = r.response(1)["result"];
  ASSERT_FALSE(h.is_null());
  EXPECT_EQ(h["contents"]["value"],
            "`hp(greaterThan=, lessThan=, empty=, full=)` · 生命值；不带参数得到数值，带参数时是判断");
  EXPECT_EQ(h["range"], rangeOf(marked.range()));
  // Request ids start at 1 and the points at 0, so the failure message names points[id - 1].
  for (int id = 2; id <= 4; ++id) EXPECT_TRUE(r.response(id)["result"].is_null()) << points[id - 1];
}

}  // namespace
}  // namespace unitpack::lsp
