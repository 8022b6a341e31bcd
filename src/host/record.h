// Keyword records: the completion entries that the package hands to the registry.
//
// A record in object form is a text such as
//   {'tag':'k','title':'name','tip':'单位名称','text':'name:','version':'core'}
// with single-quoted names and values, the one number (priority) unquoted, no
// blanks and no escaping. RecordBuilder writes that text field by field in the
// order the caller chooses; parseRecord reads it back. A plain entry is any text
// that is not an object (one, two or three strings given to `add`).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace unitpack::host {

// The seven fields a record may carry; absent fields stay empty.
struct RecordFields {
  std::optional<std::string> tag, icon, title, tip, text, version;
  std::optional<int> priority;
  // Field names in the order they appear in the text.
  std::vector<std::string> order;
};

// Writes an object-form record, one member per call, in call order.
class RecordBuilder {
 public:
  RecordBuilder() { text_.reserve(128); }  // most records fit: one allocation while building
  RecordBuilder& field(std::string_view name, std::string_view value);
  RecordBuilder& number(std::string_view name, int value);
  std::string str() const;

 private:
  std::string text_;
};

// True when the text is a record in object form rather than a plain entry.
bool isObjectRecord(std::string_view text);

// Reads an object-form record; nullopt when the text is not one (a plain entry,
// or a malformed object). Unknown member names are kept only in `order`.
std::optional<RecordFields> parseRecord(std::string_view text);

// The tags and icons the package gives its records, and what each stands for.
// Front ends read a record's kind from here, never from the letters.
struct RecordTag {
  static constexpr std::string_view kNodeKey = "k";        // a key of a node's keyword list
  static constexpr std::string_view kValue = "v";          // a value proposal behind "key:"
  static constexpr std::string_view kSectionHeader = "b";  // a section header of the header list
  static constexpr std::string_view kTemplate = "mb";      // a template (typing mb lists them)
  static constexpr std::string_view kMovementType = "move";
};
inline constexpr std::string_view kSelfIcon = "s";  // a name behind "self."

enum class RecordKind { NodeKey, ValueProposal, SectionHeader, Template, MovementType, SelfName, Picture, Other };

// The kind of a record from its tag, else its icon.
RecordKind recordKind(const std::optional<std::string>& tag, const std::optional<std::string>& icon);

// An icon that shows a picture of the package archive is written "zip:" + its
// archive path ("zip:shared/beam.png").
std::string pictureIcon(std::string_view archivePath);
// The archive path of such an icon; nullopt for every other icon.
std::optional<std::string> pictureOf(std::string_view icon);

// The host's JsonKeyWord: a record built by setters; toJson gives the text,
// holding only the fields that were set, in the order they were first set.
class JsonKeyWord {
 public:
  JsonKeyWord& setText(std::string_view v) { return set("text", std::string(v)); }
  JsonKeyWord& setTitle(std::string_view v) { return set("title", std::string(v)); }
  JsonKeyWord& setTip(std::string_view v) { return set("tip", std::string(v)); }
  JsonKeyWord& setIcon(std::string_view v) { return set("icon", std::string(v)); }
  JsonKeyWord& setVersion(std::string_view v) { return set("version", std::string(v)); }
  JsonKeyWord& setPriority(int v);
  std::string toJson() const;

 private:
  JsonKeyWord& set(std::string_view name, std::string value, bool quoted = true);
  struct Member {
    std::string name, value;
    bool quoted;
  };
  std::vector<Member> members_;
};

}  // namespace unitpack::host
