// The one percent-encoder and file: URI helper of every front end.
#include "host/uri.h"

#include <gtest/gtest.h>

namespace unitpack::host {
namespace {

TEST(Uri, EncodesSegmentsAndPaths) {
  struct Case {
    std::string_view text, segment, path;
  };
  // The two encoders differ only in the slash: a segment turns it into %2F, a path keeps it as a
  // separator. Other characters outside the unreserved set are escaped byte by byte in upper-case
  // hex, so 坦 becomes %E5%9D%A6.
  const Case cases[] = {
      {"tank.ini", "tank.ini", "tank.ini"},
      {"A-z_0.9~", "A-z_0.9~", "A-z_0.9~"},
      {"units/my tank.ini", "units%2Fmy%20tank.ini", "units/my%20tank.ini"},
      {"坦克/重型.ini", "%E5%9D%A6%E5%85%8B%2F%E9%87%8D%E5%9E%8B.ini", "%E5%9D%A6%E5%85%8B/%E9%87%8D%E5%9E%8B.ini"},
      // Reserved and unsafe bytes, '%' itself among them, so that decoding gives the name back.
      {"a:b@c?d#e[f]%g+h&i=j", "a%3Ab%40c%3Fd%23e%5Bf%5D%25g%2Bh%26i%3Dj", "a%3Ab%40c%3Fd%23e%5Bf%5D%25g%2Bh%26i%3Dj"},
      {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {std::string_view("\0\x7f\n\xff", 4), "%00%7F%0A%FF", "%00%7F%0A%FF"},
      {"/abs/dir/", "%2Fabs%2Fdir%2F", "/abs/dir/"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(encodeSegment(c.text), c.segment);
    EXPECT_EQ(encodePath(c.text), c.path);
    // Decoding must undo the encoding exactly, even for NUL and for bytes that are not valid
    // UTF-8.
    EXPECT_EQ(percentDecode(c.path).text, c.text);
  }
}

TEST(Uri, FileUrisOfAbsolutePaths) {
  // The host part is empty, so the path's own leading slash makes the third one.
  EXPECT_EQ(fileUri("/tmp/my mod/坦克"), "file:///tmp/my%20mod/%E5%9D%A6%E5%85%8B");
  EXPECT_EQ(fileUri("/mods/a#b/"), "file:///mods/a%23b/");
  EXPECT_EQ(fileUri("/"), "file:///");
}

TEST(Uri, DecodesAndSaysWhereAnEscapeIsBad) {
  struct Case {
    std::string_view text;
    bool plusIsSpace;
    std::string_view decoded;
    std::optional<size_t> badEscape;
  };
  // badEscape is the offset of the offending percent sign: in `a%20%zz` the good escape fills
  // offsets 1 to 3, so the answer is 4. With plusIsSpace a literal plus becomes a blank, but %2B
  // still yields a plus.
  const Case cases[] = {
      {"a%20b%2fc", false, "a b/c", std::nullopt},
      {"%e5%9d%a6", false, "坦", std::nullopt},
      {"a+b", false, "a+b", std::nullopt},
      {"a+b%2B", true, "a b+", std::nullopt},
      {"ok%", false, "", 2},
      {"ok%4", false, "", 2},
      {"%4g", false, "", 0},
      {"a%20%zz", false, "", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    Decoded d = percentDecode(c.text, c.plusIsSpace);
    EXPECT_EQ(d.badEscape, c.badEscape);
    // The text is compared only on success; rows with a bad escape check the offset alone.
    if (d.ok()) {
      EXPECT_EQ(d.text, c.decoded);
    }
  }
}

// What editors send back (VS Code escapes ':' and writes lower-case hex at times; Neovim writes
// what it was given) reads as the same path.
TEST(Uri, LocalPathsOfFileUris) {
  struct Case {
    std::string_view uri;
    std::optional<std::string> path;
  };
  // Query and fragment are cut off and dot segments resolved, so `/tmp/./x/../a.ini` gives
  // `/tmp/a.ini`. Only an empty host or localhost is accepted here, and an escaped NUL is refused
  // like a broken escape.
  const Case cases[] = {
      {"file:///tmp/my%20mod/%E5%9D%A6%E5%85%8B.ini", "/tmp/my mod/坦克.ini"},
      {"file:///tmp/my%20mod/%e5%9d%a6%e5%85%8b.ini", "/tmp/my mod/坦克.ini"},
      {"file:///tmp/raw 坦克.ini", "/tmp/raw 坦克.ini"},
      {"file://localhost/tmp/a.ini", "/tmp/a.ini"},
      {"file:///tmp/./x/../a.ini?query#frag", "/tmp/a.ini"},
      {"file:///c%3A/mods/a.ini", "/c:/mods/a.ini"},
      {"file://server/share/a.ini", std::nullopt},
      {"http:///tmp/a.ini", std::nullopt},
      {"file:///tmp/a%2", std::nullopt},
      {"file:///tmp/a%00b", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.uri));
    auto path = pathOfFileUri(c.uri);
    // Once both sides agree on having a value, c.path can be dereferenced whenever path is set.
    ASSERT_EQ(path.has_value(), c.path.has_value());
    if (path) {
      EXPECT_EQ(path->string(), *c.path);
    }
  }
  // A path read back from its own URI is the path.
  EXPECT_EQ(pathOfFileUri(fileUri("/a b/%41/坦克#1.ini"))->string(), "/a b/%41/坦克#1.ini");
}

TEST(Uri, HexDigits) {
  // Digits are written in upper case, but both cases are read, and a non-digit gives -1.
  for (unsigned v = 0; v < 16; ++v) EXPECT_EQ(hexValue(hexDigit(v)), static_cast<int>(v));
  EXPECT_EQ(hexValue('f'), 15);
  EXPECT_EQ(hexValue('g'), -1);
  EXPECT_EQ(hexDigit(10), 'A');
}

}  // namespace
}  // namespace unitpack::host
