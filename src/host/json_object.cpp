/*
 * Parses JSON text into an object under limits on depth and memory, and reads its members by type.
 * parse() watches the parser's events and gives up as soon as a limit is passed, so an oversized
 * value is never built in full. The getters go through member() and check the stored type before
 * converting; those with a fallback wrap the optional ones. jsonFootprint() measures a finished
 * value, with the same size helpers that parse() uses for its running estimate.
 */
#include "host/json_object.h"

#include <limits>
#include <string>
#include <vector>

namespace unitpack::host {

namespace {

using Json = nlohmann::json;

// An assumed cost per heap block; the totals are estimates, not exact figures.
constexpr size_t kMallocOverhead = 16;
constexpr size_t kMapNodeOverhead = 32;  // a std::map node's links and colour

// A text's characters when they do not fit the small-string buffer.
size_t longTextBytes(const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 + kMallocOverhead : 0; }

// A text a value points to: the string object and its characters.
size_t textBytes(const std::string& s) { return sizeof(std::string) + kMallocOverhead + longTextBytes(s); }

// A member of an object: its map node (key and value node inside) and the key's characters.
size_t memberBytes(const std::string& key) {
  return kMapNodeOverhead + sizeof(nlohmann::json::object_t::value_type) + kMallocOverhead + longTextBytes(key);
}

// Leaves the parser callback and is caught in parse(), which turns it into nullopt. JsonTooLarge
// is not caught there and reaches the caller.
struct TooDeep {};

}  // namespace

// Walks with its own stack, so deep nesting cannot exhaust the call stack. Only the root adds
// sizeof(Json) directly; other nodes are counted by the array or member holding them. With 16-byte
// nodes and a 24-byte vector, an array of three numbers with capacity 4 gives 16 + 24 + 16 + 64 +
// 16 = 136.
size_t jsonFootprint(const Json& value) {
  size_t bytes = sizeof(Json);
  std::vector<const Json*> todo{&value};
  while (!todo.empty()) {
    const Json* v = todo.back();
    todo.pop_back();
    if (v->is_string()) {
      bytes += textBytes(v->get_ref<const std::string&>());
    } else if (v->is_array()) {
      const auto& a = v->get_ref<const Json::array_t&>();
      bytes += sizeof(Json::array_t) + kMallocOverhead + a.capacity() * sizeof(Json) + kMallocOverhead;
      for (const auto& item : a) todo.push_back(&item);
    } else if (v->is_object()) {
      bytes += sizeof(Json::object_t) + kMallocOverhead;
      for (const auto& [key, member] : v->get_ref<const Json::object_t&>()) {
        bytes += memberBytes(key);
        todo.push_back(&member);
      }
    }
  }
  return bytes;
}

std::optional<JSONObject> JSONObject::parse(std::string_view text, size_t maxBytes) {
  // The parser itself keeps no recursion; the callback refuses what nests too
  // deeply and counts what the value will hold as it grows.
  size_t estimate = 0;
  auto watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        // The outermost container has depth 0, so 256 nested levels pass and the 257th is refused.
        if (depth >= kMaxJsonDepth) throw TooDeep{};
        // Arrays are charged like objects here, before their content is known; items and members
        // add their share as they arrive.
        estimate += sizeof(Json::object_t) + 2 * kMallocOverhead;
        break;
      case Json::parse_event_t::key: estimate += memberBytes(parsed.get_ref<const std::string&>()); break;
      case Json::parse_event_t::value:
        // An array item takes up to twice its node while the array grows.
        estimate += 2 * sizeof(Json) + (parsed.is_string() ? textBytes(parsed.get_ref<const std::string&>()) : 0);
        break;
      default: break;
    }
    if (estimate > maxBytes)
      throw JsonTooLarge("the JSON value would hold more than " + std::to_string(maxBytes) + " bytes");
    return true;
  };
  Json j;
  try {
    // The false makes malformed text come back as a discarded value instead of an exception.
    // Exceptions thrown by watch still pass through.
    j = Json::parse(text, watch, false);
  } catch (const TooDeep&) {
    return std::nullopt;
  }
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return JSONObject(std::move(j));
}

// The pointer leads into json_, so it lasts only as long as this object. A member holding JSON
// null is found; the type checks in the getters then reject it.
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

// A number written with a fraction, such as 1.0, is stored as floating point and gives nullopt.
std::optional<long long> JSONObject::getLong(const std::string& name) const {
  const auto* m = member(name);
  if (!m || !m->is_number_integer()) return std::nullopt;
  return m->get<long long>();
}

long long JSONObject::getLong(const std::string& name, long long fallback) const {
  return getLong(name).value_or(fallback);
}

// A value outside int is treated as absent and not cut down: 2147483648 gives nullopt, or the
// fallback in the overload below.
std::optional<int> JSONObject::getInt(const std::string& name) const {
  auto v = getLong(name);
  if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*v);
}

int JSONObject::getInt(const std::string& name, int fallback) const { return getInt(name).value_or(fallback); }

// Accepts integers too, so 3 is returned as 3.0.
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

// Returns a deep copy, which stays valid after this object is gone.
std::optional<JSONObject> JSONObject::getJSONObject(const std::string& name) const {
  const auto* m = member(name);
  if (!m || !m->is_object()) return std::nullopt;
  return JSONObject(*m);
}

}  // namespace unitpack::host
