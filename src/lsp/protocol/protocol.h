// The Language Server Protocol 3.17 types the server speaks, as nlohmann-json
// conversions, and the conversion between the protocol's positions (UTF-16
// code units within a line) and byte offsets into the UTF-8 lines the engine
// keeps.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace unitpack::lsp {

using json = nlohmann::json;

// JSON-RPC and protocol error codes.
enum ErrorCode : int {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
  kServerNotInitialized = -32002,
  kRequestFailed = -32803,
  kRequestCancelled = -32800,
};

// Thrown by a handler; the dispatcher turns it into an error response.
struct ResponseError : std::runtime_error {
  int code;
  ResponseError(int c, const std::string& message) : std::runtime_error(message), code(c) {}
};

struct Position {
  int line = 0;
  int character = 0;  // UTF-16 code units
  bool operator==(const Position&) const = default;
};
struct Range {
  Position start, end;
  bool operator==(const Range&) const = default;
};
void to_json(json& j, const Position& p);
void from_json(const json& j, Position& p);
void to_json(json& j, const Range& r);
void from_json(const json& j, Range& r);

struct TextEdit {
  Range range;
  std::string newText;
};
void to_json(json& j, const TextEdit& e);

enum class DiagnosticSeverity { Error = 1, Warning = 2, Information = 3, Hint = 4 };
struct Diagnostic {
  Range range;
  DiagnosticSeverity severity = DiagnosticSeverity::Warning;
  std::string_view code;  // empty: none; a text of the program's own (the checks' codes)
  std::string message;
  std::optional<Range> related;     // where a repeated header or key first stood
  std::string_view relatedMessage;  // a text of the program's own
  std::string_view codeHref;        // the page that explains the code (a text of the program's own); empty: none
};
// `uri` is the document's, for the related information.
json toJson(const Diagnostic& d, const std::string& uri);
// The parameters of textDocument/publishDiagnostics as JSON text, written
// without a JSON tree (a file may have thousands of findings): "uri" and
// "version" come first, so a reader finds them without reading the list.
std::string publishDiagnosticsJson(const std::string& uri, std::optional<int> version,
                                   const std::vector<Diagnostic>& diagnostics);

enum class MessageType { Error = 1, Warning = 2, Info = 3, Log = 4 };

namespace CompletionKind {
inline constexpr int Text = 1, Method = 2, Function = 3, Field = 5, Variable = 6, Class = 7, Module = 9, Property = 10,
                     Value = 12, Enum = 13, Keyword = 14, Snippet = 15, File = 17, Reference = 18, Folder = 19,
                     EnumMember = 20;
}
namespace SymbolKind {
inline constexpr int File = 1, Namespace = 3, Class = 5, Property = 7, Field = 8;
}
enum class InsertTextFormat { PlainText = 1, Snippet = 2 };

// What the client said it can do, as far as the server's answers depend on it.
struct ClientCapabilities {
  bool snippets = false;
  bool completionMarkdown = false;
  bool labelDetails = false;
  bool hoverMarkdown = false;
  bool hierarchicalSymbols = false;
  bool lineFoldingOnly = false;
  bool applyEdit = false;
  bool showMessageActions = true;
  bool workDoneProgress = false;
  bool semanticTokensRefresh = false;
  bool inlayHintRefresh = false;
  bool showDocument = false;
  bool documentChanges = false;  // versioned workspace edits
  static ClientCapabilities from(const json& capabilities);
};

// --- UTF-16 positions over UTF-8 lines
// The number of UTF-16 code units of a UTF-8 text. A byte that does not start
// a valid sequence counts as one unit (it stands for U+FFFD).
size_t utf16Length(std::string_view utf8);
// The byte offset of a UTF-16 column in a line. A column past the end gives the
// line's end; one that falls between the two halves of a surrogate pair gives
// the start of that character.
size_t byteOfUtf16(std::string_view line, size_t units);
// The UTF-16 column of a byte offset (clamped to the line).
size_t utf16OfByte(std::string_view line, size_t byte);

}  // namespace unitpack::lsp
