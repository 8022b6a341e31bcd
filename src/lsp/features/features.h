// The server's features, each a function from a document (and the request's
// parameters, read by protocol/convert.h) to the answer as plain C++
// (protocol/types.h), which the server has written as JSON. They read the
// package through the Context and never send anything themselves.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/translator.h"
#include "lsp/protocol/protocol.h"
#include "lsp/protocol/types.h"
#include "lsp/state/documents.h"
#include "lsp/state/package_state.h"

namespace unitpack::lsp {
class Workspace;
}

namespace unitpack::lsp::features {

struct Context {
  Package& package;
  const ClientCapabilities& caps;
  const Settings& settings;
  std::function<bool()> cancelled;  // empty: never
  Workspace* workspace = nullptr;   // the mods of the open files; nullptr: none

  // Throws RequestCancelled once the client has cancelled the request.
  void checkCancelled() const {
    if (cancelled && cancelled()) throw ResponseError(kRequestCancelled, "the request was cancelled");
  }
};

// --- completion (completion.cpp)
extern const std::vector<std::string> kTriggerCharacters;
CompletionList completion(const Context& ctx, const OpenDocument& d, const CompletionParams& params);
// The item's documentation with the details card of its data's key below what
// it holds already (`documentation`); nullopt when there is no card.
std::optional<MarkupContent> resolveCompletion(const Context& ctx, const CompletionItemData& data,
                                               const std::optional<std::string>& documentation);
// What the mod adds at a value position (mod_completion.cpp): section and unit
// names, file paths, ${…} names; appended after the package's entries.
void modCompletions(const Context& ctx, const OpenDocument& d, int line, size_t byte,
                    std::vector<CompletionItem>& items);
// While a key is typed: the language variants the game reads of the node's
// keys (displayText_ru), those the items do not hold yet, in the package's
// languages and then in the others the mod writes, titled from the base key's
// row; appended after the package's entries.
void languageVariants(const Context& ctx, const OpenDocument& d, int line, size_t byte,
                      std::vector<CompletionItem>& items);

// --- hover (hover.cpp)
std::optional<Hover> hover(const Context& ctx, const OpenDocument& d, const Position& p);
// A details card: its "label:value" lines, as Markdown or plain text.
std::string detailsCard(const std::string& node, const std::string& key, const std::vector<std::string>& lines,
                        bool markdown);
std::string escapeMarkdown(std::string_view text);
// What the game's facts say about a key of a node, to stand below its card
// (starting with a separator); empty when nothing is known.
std::string factsSection(std::string_view node, std::string_view key, bool markdown);

// What the mod adds to a hover (hover_mod.cpp): the keys a section inherits,
// a key's merged value and what it overrides (both "" when nothing), and the
// hover of a value (what a list value means, where a reference leads;
// nullopt when nothing).
std::string sectionHoverNotes(const Context& ctx, const OpenDocument& d, int line, bool markdown);
std::string keyHoverNotes(const Context& ctx, const OpenDocument& d, int line, bool markdown);
std::optional<Hover> valueHover(const Context& ctx, const OpenDocument& d, int line, size_t byte);

// --- diagnostics (diagnostics.cpp)
// The checker's findings for a document in its mod (Workspace: the text is
// parsed once a change, when first read), each at its exact range.
std::vector<Diagnostic> diagnose(const Context& ctx, const OpenDocument& d);
// The certain fixes of the findings on lines first..last, as quick-fix code actions.
std::vector<CodeAction> quickFixes(const Context& ctx, const OpenDocument& d, int first, int last);
// source.fixAll: one code action applying every certain fix of the document
// (model::certainFixes); none when there is nothing to fix.
std::vector<CodeAction> fixAll(const Context& ctx, const OpenDocument& d);
// unitpack.showMerged: the document's merged unit; nullopt without a workspace.
std::optional<MergedView> showMerged(const Context& ctx, const OpenDocument& d);
// unitpack.checkWorkspace: the JSON text `unitpack check --json` gives for the workspace folder.
std::string checkWorkspace(const Context& ctx);
// The text as the diagnosis reads it: a file written (partly) in Chinese in its
// English form, line for line; the text the server's last edit gives while the
// editor has not yet reported it.
std::string diagnosisText(const Context& ctx, const OpenDocument& d);

// --- translation, code actions and commands (actions.cpp)
extern const std::vector<std::string> kCommands;
// The edits that translate lines first..last (0-based, inclusive; the whole
// document when nullopt), one per changed line.
std::vector<TextEdit> translationEdits(const Context& ctx, const OpenDocument& d, engine::Direction to,
                                       std::optional<std::pair<int, int>> lines);
std::vector<CodeAction> codeActions(const Context& ctx, const OpenDocument& d, const CodeActionParams& params);
std::optional<engine::Direction> directionOf(const std::string& word);  // "zh", "en", "auto"

// --- semantic tokens, symbols, folding (outline.cpp)
extern const std::vector<std::string> kTokenTypes, kTokenModifiers;
// The encoded tokens of lines first..last (0-based, inclusive), relative to line 0.
std::vector<int> semanticTokens(const Context& ctx, const OpenDocument& d, int first, int last);
// semanticTokens/full: every line, remembered with a result id for /full/delta.
SemanticTokens semanticTokensFull(const Context& ctx, OpenDocument& d);
// semanticTokens/full/delta: the edit from the tokens of `previousResultId`
// (the whole answer again when that is not the last one given).
std::variant<SemanticTokens, SemanticTokensDelta> semanticTokensDelta(const Context& ctx, OpenDocument& d,
                                                                      const std::string& previousResultId);
// The outline: its sections, with their keys when the client takes a tree.
DocumentSymbols documentSymbols(const Context& ctx, const OpenDocument& d);
std::vector<FoldingRange> foldingRanges(const Context& ctx, const OpenDocument& d);
// The highlight group's style and colour in the chosen theme, for editors that
// colour the highlight words themselves.
std::vector<HighlightStyle> highlightStyle(const Context& ctx);

// --- inlay hints (inlay_hints.cpp): the Chinese title beside each key (the
// English key beside a key written in Chinese), the node beside each header;
// the lines of `range`.
std::vector<InlayHint> inlayHints(const Context& ctx, const OpenDocument& d, const Range& range);

// --- signature help for the logic functions (signature_help.cpp)
extern const std::vector<std::string> kSignatureTriggers;
std::optional<SignatureHelp> signatureHelp(const Context& ctx, const OpenDocument& d, const Position& p);
// The hover of a logic function's name in a logic expression (self.hp): its
// signature and what it gives, from the package's data; nullopt elsewhere.
std::optional<Hover> logicFunctionHover(const Context& ctx, const OpenDocument& d, int line, size_t byte);

// --- navigation over the mod (mod_navigation.cpp)
// nullopt: the document belongs to no mod (the null answer); a definition
// found nowhere is none too, references of no name an empty list.
std::optional<std::vector<Location>> definition(const Context& ctx, const OpenDocument& d, const Position& p);
std::optional<std::vector<Location>> references(const Context& ctx, const OpenDocument& d,
                                                const ReferenceParams& params);
std::optional<PrepareRenameResult> prepareRename(const Context& ctx, const OpenDocument& d, const Position& p);
// Throws ResponseError when the name cannot be renamed (to that name).
std::optional<WorkspaceEdit> rename(const Context& ctx, const OpenDocument& d, const RenameParams& params);
std::vector<DocumentLink> documentLinks(const Context& ctx, const OpenDocument& d);
std::vector<SymbolInformation> workspaceSymbols(const Context& ctx, const std::string& query);

}  // namespace unitpack::lsp::features
