/*
 * Values, object handles and functions live in three separate maps, so one name can stand in each
 * of them, and storing it again replaces only the entry of that kind. Lookups give pointers into
 * this storage, while call shares ownership of the function it runs.
 */
#include "host/globals.h"

#include <stdexcept>

namespace unitpack::host {

void Globals::set(const std::string& name, Value v) { values_[name] = std::move(v); }

void Globals::setObject(const std::string& name, std::any handle) { objects_[name] = std::move(handle); }

const Value* Globals::get(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

std::string Globals::getString(const std::string& name) const {
  const Value* v = get(name);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

void Globals::define(const std::string& name, int arity, std::function<Value(const Args&)> body) {
  functions_[name] = std::make_shared<const Function>(Function{arity, std::move(body)});
}

// The pointer is borrowed: a later define of the same name drops the map's share of the function,
// so look it up again instead of keeping it.
const Globals::Function* Globals::function(const std::string& name) const {
  auto it = functions_.find(name);
  return it == functions_.end() ? nullptr : it->second.get();
}

Value Globals::call(const std::string& name, const Args& args) const {
  auto it = functions_.find(name);
  if (it == functions_.end()) throw std::runtime_error("call of undefined global function " + name);
  // Held here, so that a body which redefines its own name still runs to its end.
  std::shared_ptr<const Function> f = it->second;
  return f->body(args);
}

std::vector<std::string> Globals::functionNames() const {
  std::vector<std::string> names;
  for (const auto& [n, f] : functions_) names.push_back(n);
  return names;
}

}  // namespace unitpack::host
