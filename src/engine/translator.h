// Line translation: a unit file's headers, keys and boolean-like values turned
// into Chinese and back by the package's key and value translations.
//
// Only the header text, the key and (under a translated key with a matching
// value translation) the value are replaced; blanks, comments, line ends and
// everything untranslated stay byte for byte. Exact entries are tried before
// regular-expression entries; the text that ".*" matched is carried to the
// other side. See docs/engine.md for the underscore rule of entries whose two
// sides place an underscore differently.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/document.h"
#include "host/registry.h"

namespace unitpack::engine {

enum class Direction { ToChinese, ToEnglish, Auto };

// Receives translated bytes in order, a piece at a time (pieces of about 64 KB
// and the rest at the end), so that a whole file is translated without holding
// its translation.
using ByteSink = std::function<void(std::string_view bytes)>;

// The lines to translate (0-based, inclusive); the others are copied.
struct LineSpan {
  int first = 0, last = INT_MAX;
};

class Translator {
 public:
  explicit Translator(const host::Registry& registry);
  ~Translator();
  Translator(const Translator&) = delete;
  Translator& operator=(const Translator&) = delete;

  // One key or header text (trimmed) in a direction; nullopt when no entry applies.
  std::optional<std::string> key(std::string_view text, Direction to) const;
  // A key line's key and value (trimmed) in a direction, as `line` turns
  // them; nullopt when the line stays as it is.
  struct KeyValue {
    std::string key, value;
  };
  std::optional<KeyValue> keyLine(std::string_view key, std::string_view value, Direction to) const;
  // A line without its line end.
  std::string line(std::string_view text, Direction to) const;
  // Lines first..last (0-based, inclusive) of a document, in place.
  void lines(Document& doc, int first, int last, Direction to) const;
  // A whole text, byte for byte outside what is translated.
  std::string text(std::string_view text, Direction to) const;
  // The same in one pass that hands the bytes to `write`; only the lines of
  // `span` are translated, the others are copied.
  void text(std::string_view text, Direction to, const ByteSink& write, LineSpan span = {}) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace unitpack::engine
