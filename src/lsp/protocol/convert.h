// The edge between the protocol's JSON and the features' plain types
// (types.h): the parameters of a request read into them, and the answers
// written from them. A parameter of the wrong shape throws (ResponseError, or
// nlohmann's exception, which the server answers as invalid parameters).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lsp/protocol/protocol.h"
#include "lsp/protocol/types.h"

namespace unitpack::lsp {

// --- parameters
// textDocument.uri; throws on parameters that are no object.
std::string documentUri(const json& params);
Position positionParam(const json& params);  // "position"
Range rangeParam(const json& params);        // "range"
CompletionParams completionParams(const json& params);
ReferenceParams referenceParams(const json& params);
RenameParams renameParams(const json& params);
CodeActionParams codeActionParams(const json& params);
std::string previousResultId(const json& params);  // semanticTokens/full/delta; "" when not given
std::string symbolQuery(const json& params);       // workspace/symbol; "" when not given
// workspace/executeCommand; throws on arguments that are no array.
CommandParams commandParams(const json& params);

// completionItem/resolve: what the item carries (nullopt: nothing to resolve)
// and the documentation it holds already. Throws on an item that is no object.
std::optional<CompletionItemData> completionItemData(const json& item);
std::optional<std::string> completionDocumentation(const json& item);

// --- answers
void to_json(json& j, const MarkupContent& m);
void to_json(json& j, const Hover& h);
void to_json(json& j, const Location& l);
void to_json(json& j, const CompletionItemData& d);
void to_json(json& j, const CompletionItem& c);
void to_json(json& j, const CompletionList& l);
void to_json(json& j, const WorkspaceEdit& e);
void to_json(json& j, const PrepareRenameResult& r);
void to_json(json& j, const DocumentLink& l);
void to_json(json& j, const SymbolInformation& s);
void to_json(json& j, const FoldingRange& f);
void to_json(json& j, const SemanticTokens& t);
void to_json(json& j, const SemanticTokensDelta& t);
void to_json(json& j, const SignatureHelp& h);
void to_json(json& j, const InlayHint& h);
void to_json(json& j, const Command& c);
void to_json(json& j, const CodeAction& a);
void to_json(json& j, const HighlightStyle& s);
void to_json(json& j, const MergedView& v);

// The answer, or null.
template <typename T>
json toJsonOrNull(const std::optional<T>& answer) {
  return answer ? json(*answer) : json(nullptr);
}

// The outline as JSON text, written without a JSON tree (an outline of a big
// file holds hundreds of thousands of symbols).
std::string documentSymbolsJson(const DocumentSymbols& symbols);

}  // namespace unitpack::lsp
