// The host's script engine: the Lua 5.4 state in which script text of the
// package runs (runCode, the notice texts, the scripts beside the archive).
//
// The state is a sandbox. It has the base functions, string, table, math and
// utf8, and the host's calls (dialogs, toasts, the log, the clipboard, web
// pages, the version code, archive files, JSON, HTTP and the registry); it has
// no io, os, package, debug, coroutines, require, dofile or loadfile, and
// `load` takes text chunks only. Each entry from the host (a run, a callback, a
// button action) may execute a bounded number of instructions, and the state a
// bounded amount of memory, counting what the host's types hold for scripts
// in C++ memory; past either the script is stopped. Errors never leave the
// engine: they are written to the package log.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace unitpack::host {

class Host;

struct ScriptLimits {
  long long instructions = 20'000'000;  // per entry from the host
  size_t memoryBytes = 64u << 20;       // for the whole state
};

class ScriptEngine {
 public:
  // `retainedBytes`: what the host still keeps for the scripts of an earlier
  // engine (log lines, registrations, requests), counted against the memory
  // limit from the start.
  ScriptEngine(Host& host, ScriptLimits limits, size_t retainedBytes = 0);
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Runs `text` as one chunk named `chunkName`; false (and a line in the
  // package log) when it does not compile, raises an error or is stopped.
  bool run(std::string_view text, const std::string& chunkName);

  // Compiles `text` as Lua without running it: nullopt when it parses, else
  // the compiler's message. Needs no host.
  static std::optional<std::string> check(std::string_view text, const std::string& chunkName);

  // True once a run was stopped for its memory: what it left in the state may
  // fill it still, so the host starts a fresh engine.
  bool exhausted() const;
  // What the host keeps for this engine's scripts after their objects are gone.
  size_t retainedBytes() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace unitpack::host
