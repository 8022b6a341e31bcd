#include "host/json_object.h"

#include <gtest/gtest.h>

namespace unitpack::host {
namespace {

TEST(JSONObject, OnlyObjectsParse) {
  for (const char* text : {"", "[1]", "\"raw\"", "{", "12", "{\"a\":1} x"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(JSONObject::parse(text));
  }
  EXPECT_TRUE(JSONObject::parse("{}"));
}

// What works on a value recurses by its depth: a text nested deeper than the
// bound is refused as unusable, however deep (a million levels here).
TEST(JSONObject, NestingDeeperThanTheBoundIsRefused) {
  auto nested = [](int levels) {
    return "{\"a\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  auto deepest = JSONObject::parse(nested(kMaxJsonDepth));
  ASSERT_TRUE(deepest);
  EXPECT_EQ(deepest->json().dump(), nested(kMaxJsonDepth));
  EXPECT_FALSE(JSONObject::parse(nested(kMaxJsonDepth + 1)));
  EXPECT_FALSE(JSONObject::parse(nested(1'000'000)));
}

// The parse stops once the value would hold more than it may; the estimate
// of what a value holds is of the order of what it does hold.
TEST(JSONObject, AParseStaysWithinItsMemory) {
  std::string items;
  for (int i = 0; i < 100'000; ++i) items += "\"text number " + std::to_string(i) + " of the array\",";
  std::string text = "{\"a\":[" + items + "0],\"b\":{\"k\":1}}";
  auto whole = JSONObject::parse(text);
  ASSERT_TRUE(whole);
  size_t footprint = jsonFootprint(whole->json());
  EXPECT_GT(footprint, 100'000 * (sizeof(nlohmann::json) + sizeof(std::string) + 32));
  EXPECT_LT(footprint, 100'000 * 200);
  EXPECT_TRUE(JSONObject::parse(text, 3 * footprint));
  EXPECT_THROW(JSONObject::parse(text, footprint / 4), JsonTooLarge);
}

TEST(JSONObject, GettersReadTheirTypeAndFallBackOtherwise) {
  auto o = JSONObject::parse(R"({"s": "文字", "i": 7, "big": 5000000000, "d": 1.5, "b": true,
                                 "a": ["x", false, 2, 2.5, {"k": 1}], "o": {"inner": "v"}})");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->getString("s"), "文字");
  EXPECT_FALSE(o->getString("i"));
  EXPECT_EQ(o->getString("missing", "默认"), "默认");
  EXPECT_EQ(o->getInt("i"), 7);
  EXPECT_FALSE(o->getInt("big"));  // does not fit
  EXPECT_EQ(o->getLong("big"), 5000000000LL);
  EXPECT_EQ(o->getInt("d", -1), -1);
  EXPECT_EQ(o->getDouble("d"), 1.5);
  EXPECT_EQ(o->getDouble("i"), 7.0);
  EXPECT_EQ(o->getBoolean("b"), true);
  EXPECT_EQ(o->getBoolean("s", false), false);
  ASSERT_TRUE(o->getJSONArray("a"));
  EXPECT_EQ(o->getJSONArray("a")->size(), 5u);
  EXPECT_FALSE(o->getJSONArray("o"));
  EXPECT_EQ(o->getJSONObject("o")->getString("inner"), "v");
  EXPECT_FALSE(o->getJSONObject("a"));
}

}  // namespace
}  // namespace unitpack::host
