// The host's script environment: the global names a package writes while it
// loads. Values are JSON values (text, number, boolean, array); functions are
// callables with a declared arity; objects are host handles such as `data`.
// A later definition of a name replaces the earlier one, as in the host.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace unitpack::host {

using Value = nlohmann::json;
using Args = std::vector<Value>;

class Globals {
 public:
  struct Function {
    int arity = 0;
    std::function<Value(const Args&)> body;
  };

  void set(const std::string& name, Value v);
  void setObject(const std::string& name, std::any handle);  // handles are not listed as values
  const Value* get(const std::string& name) const;
  std::string getString(const std::string& name) const;  // empty when unset or not text

  void define(const std::string& name, int arity, std::function<Value(const Args&)> body);
  bool defined(const std::string& name) const { return functions_.count(name) > 0; }
  const Function* function(const std::string& name) const;
  // Calls a global function; throws std::runtime_error when it is not defined.
  Value call(const std::string& name, const Args& args = {}) const;

  const std::map<std::string, Value>& values() const { return values_; }
  std::vector<std::string> functionNames() const;  // sorted

 private:
  std::map<std::string, Value> values_;
  std::map<std::string, std::any> objects_;
  // Shared, so that a call holds its function for as long as it runs (a body
  // may redefine its own name) without copying the body.
  std::map<std::string, std::shared_ptr<const Function>> functions_;
};

}  // namespace unitpack::host
