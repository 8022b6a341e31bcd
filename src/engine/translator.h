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

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/document.h"
#include "host/registry.h"

namespace unitpack::engine {

enum class Direction { ToChinese, ToEnglish, Auto };

class Translator {
 public:
  explicit Translator(const host::Registry& registry);
  ~Translator();
  Translator(const Translator&) = delete;
  Translator& operator=(const Translator&) = delete;

  // One key or header text (trimmed) in a direction; nullopt when no entry applies.
  std::optional<std::string> key(std::string_view text, Direction to) const;
  // A line without its line end.
  std::string line(std::string_view text, Direction to) const;
  // Lines first..last (0-based, inclusive) of a document, in place.
  void lines(Document& doc, int first, int last, Direction to) const;
  // A whole text, byte for byte outside what is translated.
  std::string text(std::string_view text, Direction to) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace unitpack::engine
