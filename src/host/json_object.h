// The host's JSONObject: a parsed JSON object with typed getters that give a
// default back when a member is absent or of another type.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace unitpack::host {

class JSONObject {
 public:
  // nullopt when the text is not a JSON object: callers take that as failure.
  static std::optional<JSONObject> parse(std::string_view text);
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
