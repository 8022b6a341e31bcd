// The host's JSONObject: a parsed JSON object with typed getters that give a
// default back when a member is absent or of another type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace unitpack::host {

// The deepest nesting of arrays and objects a parsed text may have. What works
// on a value (copying, printing, the script bridge) recurses by its depth, so
// a deeper text is refused as not usable JSON.
inline constexpr int kMaxJsonDepth = 256;

// Thrown by JSONObject::parse when the value would hold more memory than allowed.
struct JsonTooLarge : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An estimate of the C++ memory a JSON value holds (its nodes, texts, arrays
// and members, with the allocator's overhead), for limits on memory.
size_t jsonFootprint(const nlohmann::json& value);

class JSONObject {
 public:
  // nullopt when the text is not a JSON object, or nests deeper than
  // kMaxJsonDepth: callers take that as failure. While it parses, the value's
  // memory is estimated; past `maxBytes` it stops and throws JsonTooLarge.
  static std::optional<JSONObject> parse(std::string_view text, size_t maxBytes = SIZE_MAX);
  explicit JSONObject(nlohmann::json object) : json_(std::move(object)) {}

  std::optional<std::string> getString(const std::string& name) const;
  std::string getString(const std::string& name, const std::string& fallback) const;
  std::optional<long long> getLong(const std::string& name) const;
  long long getLong(const std::string& name, long long fallback) const;
  std::optional<int> getInt(const std::string& name) const;
  int getInt(const std::string& name, int fallback) const;
  std::optional<double> getDouble(const std::string& name) const;
  double getDouble(const std::string& name, double fallback) const;
  std::optional<bool> getBoolean(const std::string& name) const;
  bool getBoolean(const std::string& name, bool fallback) const;
  std::optional<nlohmann::json> getJSONArray(const std::string& name) const;
  std::optional<JSONObject> getJSONObject(const std::string& name) const;

  const nlohmann::json& json() const { return json_; }

 private:
  const nlohmann::json* member(const std::string& name) const;
  nlohmann::json json_;
};

}  // namespace unitpack::host
