#include "host/json_object.h"

#include <limits>

namespace unitpack::host {

std::optional<JSONObject> JSONObject::parse(std::string_view text) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return JSONObject(std::move(j));
}

const nlohmann::json* JSONObject::member(const std::string& name) const {
  auto it = json_.find(name);
  return it == json_.end() ? nullptr : &*it;
}

std::optional<std::string> JSONObject::getString(const std::string& name) const {
  const auto* m = member(name);
  if (!m || !m->is_string()) return std::nullopt;
  return m->get<std::string>();
}

std::string JSONObject::getString(const std::string& name, const std::string& fallback) const {
  return getString(name).value_or(fallback);
}

std::optional<long long> JSONObject::getLong(const std::string& name) const {
  const auto* m = member(name);
  if (!m || !m->is_number_integer()) return std::nullopt;
  return m->get<long long>();
}

long long JSONObject::getLong(const std::string& name, long long fallback) const {
  return getLong(name).value_or(fallback);
}

std::optional<int> JSONObject::getInt(const std::string& name) const {
  auto v = getLong(name);
  if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*v);
}

int JSONObject::getInt(const std::string& name, int fallback) const { return getInt(name).value_or(fallback); }

std::optional<double> JSONObject::getDouble(const std::string& name) const {
  const auto* m = member(name);
  if (!m || !m->is_number()) return std::nullopt;
  return m->get<double>();
}

double JSONObject::getDouble(const std::string& name, double fallback) const {
  return getDouble(name).value_or(fallback);
}

std::optional<bool> JSONObject::getBoolean(const std::string& name) const {
  const auto* m = member(name);
  if (!m || !m->is_boolean()) return std::nullopt;
  return m->get<bool>();
}

bool JSONObject::getBoolean(const std::string& name, bool fallback) const {
  return getBoolean(name).value_or(fallback);
}

std::optional<nlohmann::json> JSONObject::getJSONArray(const std::string& name) const {
  const auto* m = member(name);
  if (!m || !m->is_array()) return std::nullopt;
  return *m;
}

std::optional<JSONObject> JSONObject::getJSONObject(const std::string& name) const {
  const auto* m = member(name);
  if (!m || !m->is_object()) return std::nullopt;
  return JSONObject(*m);
}

}  // namespace unitpack::host
