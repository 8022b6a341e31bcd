// The open documents, each kept in the engine's document model and as one
// text that the mod model reads, and the conversion between the protocol's
// positions and the model's lines and bytes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/document.h"
#include "lsp/protocol/protocol.h"
#include "model/source.h"

namespace unitpack::lsp {

struct OpenDocument {
  std::string uri;
  int version = 0;
  // The engine's lines. Changed only through setText() and
  // DocumentStore::apply(), which keep text() in step with it.
  engine::Document doc{""};
  // The semantic tokens last given, for semanticTokens/full/delta.
  std::vector<int> tokens;
  std::string tokensResultId;
  int tokensVersion = 0;
  // The text after an edit the server has sent (a translation) until the
  // editor reports a change: a diagnosis asked for in between sees it.
  std::optional<std::string> sentText;

  // A protocol position as a line and a byte offset into that line's text:
  // nullopt when the line is past the end; a column past the line's end stands
  // at its end. A byte-order mark counts as the first character of line 0.
  std::optional<std::pair<int, size_t>> locate(Position p) const;
  // As locate(), but a line past the end stands at the end of the document.
  std::pair<int, size_t> clamp(Position p) const;
  Position position(int line, size_t byte) const;
  // The range of a whole line's text.
  Range lineRange(int line) const;

  // The whole text, BOM included: the bytes of `doc`, held as one text so
  // that the mod model reads it without a join.
  const std::string& text() const { return text_; }
  void setText(std::string text);
  // Replaces the text between two places (line, byte) of clamp(), as
  // engine::Document::replace does.
  void replace(std::pair<int, size_t> from, std::pair<int, size_t> to, std::string_view text);

  // How the text differs from the one the mod model last read of it
  // (Workspace): nothing, the common beginning and end of the two, or not
  // known (a text opened or replaced whole, which the model compares).
  enum class SinceRead : uint8_t { Unknown, Same, Edited };
  SinceRead sinceRead() const { return sinceRead_; }
  const model::CommonEnds& unchangedEnds() const { return unchanged_; }
  // The model read the text as it is now.
  void markRead() { sinceRead_ = SinceRead::Same; }

 private:
  std::string text_;
  std::vector<uint32_t> lineStarts_{0};  // the byte offset of each line of `doc` in text_
  SinceRead sinceRead_ = SinceRead::Unknown;
  model::CommonEnds unchanged_{0, 0};  // when Edited
};

class DocumentStore {
 public:
  OpenDocument& open(const std::string& uri, int version, std::string text);
  void close(const std::string& uri) { docs_.erase(uri); }
  OpenDocument* find(const std::string& uri);
  // Applies one content change of didChange: {"text"} replaces the whole text,
  // {"range", "text"} the range. Throws ResponseError on a malformed change.
  static void apply(OpenDocument& d, const json& change);
  const std::map<std::string, std::unique_ptr<OpenDocument>>& all() const { return docs_; }

 private:
  std::map<std::string, std::unique_ptr<OpenDocument>> docs_;
};

}  // namespace unitpack::lsp
