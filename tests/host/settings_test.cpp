// Notice settings (the config file and the environment), notice signatures and their base64.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "host/base64.h"
#include "host/settings.h"
#include "host/signature.h"
#include "support/scratch_dir.h"

namespace unitpack::host {
namespace {

namespace fs = std::filesystem;

// Each case compares the whole map, so a stray or missing key fails it as surely as a wrong value.
TEST(FlatToml, ReadsTheSubsetTheConfigUses) {
  struct Case {
    const char* text;
    std::map<std::string, std::string> values;
  };
  // Keys come back flat, with the table header joined on by a dot: `[a.b]` followed by `c = "d"`
  // is stored as `a.b.c`. The rows also fix what is tolerated: a UTF-8 byte order mark, CRLF line
  // ends, blanks inside a header, quoted keys and a last line without a newline. Double-quoted
  // strings resolve escapes, while single-quoted ones keep the backslash in `C:\path`.
  const Case cases[] = {
      {"", {}},
      {"# only a comment\n\n", {}},
      {"[notice]\nbase_address = \"https://x/\"  # trailing comment\npublisher_key='k=='\n",
       {{"notice.base_address", "https://x/"}, {"notice.publisher_key", "k=="}}},
      {"notice.base_address = \"a\"\r\n", {{"notice.base_address", "a"}}},
      {"\xEF\xBB\xBF[ notice ]\n\"base_address\" = \"b\"", {{"notice.base_address", "b"}}},
      {"a = \"q\\\"\\\\\\t\\u4E2D\"\nb = 'C:\\path'\nc = 12\nd = true",
       {{"a", "q\"\\\t中"}, {"b", "C:\\path"}, {"c", "12"}, {"d", "true"}}},
      {"x = \"# not a comment\"", {{"x", "# not a comment"}}},
      {"[a.b]\nc = \"d\"", {{"a.b.c", "d"}}},
  };
  for (const auto& c : cases) {
    std::string error;
    auto values = parseFlatToml(c.text, error);
    // Stops the test on a failed parse, since the next line dereferences the optional.
    ASSERT_TRUE(values) << c.text << ": " << error;
    EXPECT_EQ(*values, c.values) << c.text;
  }
  // Each value keeps its type and line.
  std::string error;
  auto values = *parseToml("a = \"1\"\n\nb = 1\nc = false\n", error);
  EXPECT_EQ(values["a"], (TomlValue{TomlValue::Type::String, "1", 1}));
  EXPECT_EQ(values["b"], (TomlValue{TomlValue::Type::Integer, "1", 3}));
  EXPECT_EQ(values["c"], (TomlValue{TomlValue::Type::Boolean, "false", 4}));
}

TEST(FlatToml, RejectsWhatItDoesNotRead) {
  struct Case {
    const char* text;
    // Only the beginning of the expected message, so the wording after it may change without
    // breaking the case.
    const char* error;
  };
  const Case cases[] = {
      {"a = \"open", "line 1: a string without its closing quote"},
      {"\n\nb", "line 3: a key without '='"},
      {"a = [1, 2]", "line 1: only strings"},
      {"a = \"\"\"x\"\"\"", "line 1: multi-line"},
      {"[[t]]", "line 1: arrays of tables"},
      {"[t", "line 1: a table header without its closing bracket"},
      {"a = 1\na = 2", "line 2: the key a is given twice"},
      {"a = \"x\" y", "line 1: text after a value"},
      {"a = \"\\q\"", "line 1: an unknown escape"},
      {"a = \"\\uD800\"", "line 1: an escape that is no Unicode scalar value"},
      {"= 1", "line 1: a key is missing"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parseFlatToml(c.text, error)) << c.text;
    // `rfind` with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
  }
}

class NoticeSettingsFile : public ::testing::Test {
 protected:
  // The temporary stream is destroyed at the end of its statement, so the text is flushed and the
  // file closed before the path is returned. A second call in the same test overwrites the first
  // file, because the name is fixed.
  fs::path write(const std::string& text) {
    auto p = dir_ / "config.toml";
    std::ofstream(p) << text;
    return p;
  }
  // Replaces the process environment, so variables set on the host cannot change a result. The
  // lambda copies the map because callers pass temporaries that are gone once the call's full
  // expression ends. An unset name gives nullopt and a name set to nothing gives an empty string,
  // a difference the loader acts on.
  static EnvLookup env(const std::map<std::string, std::string>& vars) {
    return [vars](const char* name) -> std::optional<std::string> {
      auto it = vars.find(name);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  }
  // GoogleTest builds a new fixture object for each test, so files written by one test are not
  // shared through this member with another.
  testing::ScratchDir dir_{"unitpack-settings"};
};

TEST_F(NoticeSettingsFile, TheEnvironmentOverridesTheFile) {
  auto file = write("[notice]\nbase_address = \"https://file/\"\npublisher_key = \"filekey\"\n");
  std::string problem;
  auto s = loadNoticeSettings(file, problem, env({}));
  EXPECT_TRUE(problem.empty());
  EXPECT_EQ(s.baseAddress, "https://file/");
  EXPECT_EQ(s.publisherKey, "filekey");

  s = loadNoticeSettings(file, problem,
                         env({{"UNITPACK_NOTICE_BASE", "http://env/"}, {"UNITPACK_PUBLISHER_KEY", "envkey"}}));
  EXPECT_EQ(s.baseAddress, "http://env/");
  EXPECT_EQ(s.publisherKey, "envkey");

  // Set but empty: the setting is switched off.
  s = loadNoticeSettings(file, problem, env({{"UNITPACK_NOTICE_BASE", ""}, {"UNITPACK_PUBLISHER_KEY", ""}}));
  // The file still holds both values here, so an empty variable must win over the file rather than
  // fall back to it.
  EXPECT_FALSE(s.baseAddress);
  EXPECT_FALSE(s.publisherKey);
}

TEST_F(NoticeSettingsFile, ProblemsAreReportedAndContributeNothing) {
  std::string problem;
  // A missing file is reported, yet the environment is still applied: the caller gets a problem
  // and a usable base address together.
  auto s = loadNoticeSettings(dir_ / "missing.toml", problem, env({{"UNITPACK_NOTICE_BASE", "http://env/"}}));
  EXPECT_NE(problem.find("not found"), std::string::npos);
  EXPECT_EQ(s.baseAddress, "http://env/");

  s = loadNoticeSettings(write("[notice]\nbase_address = http://unquoted/\n"), problem, env({}));
  EXPECT_NE(problem.find("line 2"), std::string::npos) << problem;
  EXPECT_FALSE(s.baseAddress);

  // A setting of the wrong type is refused with its line, not taken as text.
  s = loadNoticeSettings(write("[notice]\nbase_address = \"https://x/\"\npublisher_key = 5\n"), problem, env({}));
  EXPECT_NE(problem.find("config.toml:3: notice.publisher_key takes a string in quotes, not 5"), std::string::npos)
      << problem;
  EXPECT_FALSE(s.baseAddress);
  EXPECT_FALSE(s.publisherKey);

  // What is not a regular file is refused before a byte is read.
  ASSERT_EQ(::mkfifo((dir_ / "fifo.toml").c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never reaches
  // an end, so a loader that simply read these paths would hang the test instead of failing it.
  const std::pair<fs::path, const char*> unreadable[] = {
      {dir_.path(), "is a directory, not a config file"},
      {dir_ / "fifo.toml", "is a FIFO, not a regular file"},
      {"/dev/zero", "is a character device, not a regular file"},
  };
  for (const auto& [path, says] : unreadable) {
    s = loadNoticeSettings(path, problem, env({}));
    EXPECT_NE(problem.find(says), std::string::npos) << problem;
  }
}

TEST(Base64, StandardAlphabetWithPadding) {
  EXPECT_EQ(base64(""), "");
  EXPECT_EQ(base64("f"), "Zg==");
  EXPECT_EQ(base64("fo"), "Zm8=");
  EXPECT_EQ(base64("foo"), "Zm9v");
  // The length is given because the third byte is NUL, which would otherwise end the string. The
  // first two groups of six bits, 62 and 63, reach the `+` and `/` of the standard alphabet.
  EXPECT_EQ(base64(std::string("\xfb\xff\x00\x3e", 4)), "+/8APg==");
}

TEST(NoticeSignature, VerifiesTheExactBytesAgainstThePublisherKey) {
  auto publisher = signature::generate();
  auto stranger = signature::generate();
  const std::string text = "diaLogs('公告', '内容'):show()\n";
  const std::string sig = signature::sign(publisher.secretKey, text);
  using signature::Verdict;
  struct Case {
    const char* what;
    std::optional<std::string> key;
    std::string text;
    std::optional<std::string> sig;
    Verdict verdict;
  };
  // Blanks around key and signature are ignored, but the signed text must match to the byte, line
  // ends included. An empty key counts as no key, while one that is present but unusable gives
  // BadKey. A malformed or shortened signature shares BadSignature with a wrong one; only an
  // absent one gives NoSignature.
  const Case cases[] = {
      {"good", publisher.publicKey, text, sig, Verdict::Valid},
      {"blanks around the key and signature", " " + publisher.publicKey + "\n", text, sig + "\n", Verdict::Valid},
      {"one byte more", publisher.publicKey, text + " ", sig, Verdict::BadSignature},
      {"CRLF instead of LF", publisher.publicKey, "diaLogs('公告', '内容'):show()\r\n", sig, Verdict::BadSignature},
      {"another key", stranger.publicKey, text, sig, Verdict::BadSignature},
      {"no key", std::nullopt, text, sig, Verdict::NoKey},
      {"an empty key", "", text, sig, Verdict::NoKey},
      {"a key that is no key", "AAAA", text, sig, Verdict::BadKey},
      {"the secret key given as public", publisher.secretKey, text, sig, Verdict::BadKey},
      {"no signature", publisher.publicKey, text, std::nullopt, Verdict::NoSignature},
      {"a signature that is not base64", publisher.publicKey, text, "签名", Verdict::BadSignature},
      {"a truncated signature", publisher.publicKey, text, sig.substr(0, 40), Verdict::BadSignature},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(signature::verify(c.key, c.text, c.sig), c.verdict) << c.what;
  }
  EXPECT_THROW(signature::sign(publisher.publicKey, text), std::invalid_argument);
  // The "another key" case means something only if two calls to generate give different pairs.
  EXPECT_NE(publisher.publicKey, stranger.publicKey);
}

}  // namespace
}  // namespace unitpack::host
