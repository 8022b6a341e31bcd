// What the features take and give, as plain C++: the parameters of the
// requests as the protocol's conversions (convert.h) read them, and the
// answers before they become JSON. A member that may be left out of an answer
// is optional; an empty one is written as it is.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lsp/protocol/protocol.h"

namespace unitpack::lsp {

// --- parameters

struct CompletionParams {
  Position position;
  bool invoked = true;           // false: triggered by a character (triggerKind 2)
  std::string triggerCharacter;  // empty: none
};

struct ReferenceParams {
  Position position;
  bool includeDeclaration = true;
};

struct RenameParams {
  Position position;
  std::string newName;
};

struct CodeActionParams {
  Range range;
  std::optional<std::vector<std::string>> only;  // the kinds asked for; nullopt: every kind
};

// Lines first..last of a document, 0-based and inclusive: a command's argument.
struct LineSpan {
  int first = 0, last = 0;
};

// workspace/executeCommand: the command and its arguments as the commands
// take them (a document, a word, a span of lines), each set only when the
// argument at its place has that type.
struct CommandParams {
  std::string command;
  std::optional<std::string> uri;   // the first argument
  std::optional<std::string> word;  // the second (translate: zh, en or auto)
  std::optional<LineSpan> lines;    // the third, {"first", "last"}
};

// --- answers

struct MarkupContent {
  bool markdown = false;  // else plain text
  std::string value;
};

struct Hover {
  MarkupContent contents;
  Range range;
};

struct Location {
  std::string uri;
  Range range;
};

// What a completion item carries to completionItem/resolve: the node and key
// whose details card it shows, and for a language variant the key whose card
// stands in when the variant has none.
struct CompletionItemData {
  std::string node, key;
  std::optional<std::string> base;
};

struct CompletionItem {
  std::string label;
  int kind = CompletionKind::Text;
  std::string sortText;
  std::optional<std::string> detail;
  std::optional<std::string> labelDescription;  // labelDetails.description
  std::optional<InsertTextFormat> insertTextFormat;
  TextEdit textEdit;
  std::optional<std::string> filterText;
  std::optional<MarkupContent> documentation;
  std::optional<CompletionItemData> data;
};

struct CompletionList {
  bool isIncomplete = false;
  std::vector<CompletionItem> items;
};

// The edits of one document; `version` is written (null when the document is
// not open) only in a versioned workspace edit.
struct TextDocumentEdit {
  std::string uri;
  std::optional<int> version;
  std::vector<TextEdit> edits;
};

// "documentChanges" when versioned, else "changes" by URI.
struct WorkspaceEdit {
  bool versioned = false;
  std::vector<TextDocumentEdit> documents;
};

struct PrepareRenameResult {
  Range range;
  std::string placeholder;
};

struct DocumentLink {
  Range range;
  std::string target;
};

// A symbol of workspace/symbol.
struct SymbolInformation {
  std::string name;
  int kind = SymbolKind::File;
  Location location;
  std::string containerName;
};

// The outline: the sections of a document, each with its keys when the
// client takes symbols in a tree, else with the document's location.
struct DocumentSymbol {
  std::string name;
  int kind = SymbolKind::File;
  Range range, selectionRange;
  std::optional<std::string> detail;
  std::vector<DocumentSymbol> children;
};
struct DocumentSymbols {
  bool hierarchical = false;  // false: a flat list of sections at `uri`, without children
  std::string uri;
  std::vector<DocumentSymbol> sections;
};

struct FoldingRange {
  int startLine = 0, endLine = 0;  // a region
};

struct SemanticTokens {
  std::string resultId;
  std::vector<int> data;
};
struct SemanticTokensEdit {
  size_t start = 0, deleteCount = 0;
  std::vector<int> data;
};
struct SemanticTokensDelta {
  std::string resultId;
  std::vector<SemanticTokensEdit> edits;
};

struct ParameterInformation {
  size_t labelStart = 0, labelEnd = 0;  // the parameter's place in the signature's label, in UTF-16 units
  std::string documentation;
};
struct SignatureInformation {
  std::string label, documentation;
  std::vector<ParameterInformation> parameters;
};
struct SignatureHelp {
  std::vector<SignatureInformation> signatures;
  int activeSignature = 0, activeParameter = 0;
};

enum class InlayHintKind { Type = 1, Parameter = 2 };
struct InlayHint {
  Position position;
  std::string label;
  InlayHintKind kind = InlayHintKind::Type;  // always padded on the left
};

using CommandArgument = std::variant<std::string, LineSpan>;
struct Command {
  std::string title, command;
  std::vector<CommandArgument> arguments;
};

struct CodeAction {
  std::string title, kind;
  std::optional<bool> isPreferred;
  std::optional<std::vector<Diagnostic>> diagnostics;  // the findings a quick fix fixes (with no related place)
  std::optional<WorkspaceEdit> edit;
  std::optional<Command> command;
};

// unitpack.highlightStyle: how a highlight group's words look in the theme.
struct HighlightStyle {
  std::string tokenType, colour;
  bool bold = false, italic = false, strikethrough = false, underline = false;
};

// unitpack.showMerged: the merged unit as text, and the model's own JSON of
// it (model/merged_view.h, what `unitpack show --json` prints).
struct MergedView {
  std::string text;
  nlohmann::json json;
};

}  // namespace unitpack::lsp
