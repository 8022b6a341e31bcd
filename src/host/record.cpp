/*
 * Converts keyword records between their text form and C++ values, and sorts them into kinds.
 * RecordBuilder appends members to an unclosed text, and JsonKeyWord gathers its members first and
 * runs them through a RecordBuilder at the end. In the other direction `parseRecord` walks the
 * text once with a Reader and accepts it only if the whole text fits the format. `recordKind`
 * works on the tag and icon so obtained.
 */
#include "host/record.h"

#include <charconv>

namespace unitpack::host {

// Neither argument may contain a single quote, since nothing is escaped and the reader ends a
// string at the next quote: a tip `it's` would be read as `it`, and the record then fails at the
// `s`.
RecordBuilder& RecordBuilder::field(std::string_view name, std::string_view value) {
  text_ += text_.empty() ? "{'" : ",'";
  text_.append(name).append("':'").append(value).append("'");
  return *this;
}

// The closing brace goes on a copy, so `text_` stays open and more members can follow a call of
// `str`.
std::string RecordBuilder::str() const {
  if (text_.empty()) return "{}";
  std::string out;
  out.reserve(text_.size() + 1);
  out += text_;
  out += '}';
  return out;
}

RecordBuilder& RecordBuilder::number(std::string_view name, int value) {
  text_ += text_.empty() ? "{'" : ",'";
  text_.append(name).append("':").append(std::to_string(value));
  return *this;
}

bool isObjectRecord(std::string_view text) {
  // The size test must come first, as `front` and `back` need a non-empty text. The brace tests
  // then spare plain entries the full parse.
  return text.size() >= 2 && text.front() == '{' && text.back() == '}' && parseRecord(text).has_value();
}

namespace {

// A cursor over the record text; every read either advances or fails.
struct Reader {
  std::string_view s;
  size_t i = 0;
  bool eat(char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  // The result is a view into the record text, so whoever keeps it must copy it.
  std::optional<std::string_view> quoted() {
    if (!eat('\'')) return std::nullopt;
    size_t end = s.find('\'', i);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view v = s.substr(i, end - i);
    i = end + 1;
    return v;
  }
  std::optional<int> integer() {
    int v = 0;
    // Takes a minus sign but no plus sign or blank, and fails on a number that does not fit an
    // int. It stops at the first other character: `12}` gives 12 and leaves `i` at the brace.
    auto [p, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v);
    if (ec != std::errc()) return std::nullopt;
    i = static_cast<size_t>(p - s.data());
    return v;
  }
};

std::optional<std::string>* textField(RecordFields& f, std::string_view name) {
  if (name == "tag") return &f.tag;
  if (name == "icon") return &f.icon;
  if (name == "title") return &f.title;
  if (name == "tip") return &f.tip;
  if (name == "text") return &f.text;
  if (name == "version") return &f.version;
  return nullptr;
}

}  // namespace

// A repeated name overwrites the earlier value but appears twice in `order`. A value of the wrong
// sort, such as a quoted priority or a numeric tag, is parsed and leaves just its name in `order`.
std::optional<RecordFields> parseRecord(std::string_view text) {
  Reader r{text};
  if (!r.eat('{')) return std::nullopt;
  RecordFields f;
  if (r.eat('}')) return r.i == text.size() ? std::optional(f) : std::nullopt;
  do {
    auto name = r.quoted();
    if (!name || !r.eat(':')) return std::nullopt;
    f.order.emplace_back(*name);
    if (r.i < text.size() && text[r.i] == '\'') {
      auto value = r.quoted();
      if (!value) return std::nullopt;
      if (auto* slot = textField(f, *name)) *slot = std::string(*value);
    } else {
      auto value = r.integer();
      if (!value) return std::nullopt;
      if (*name == "priority") f.priority = *value;
    }
  } while (r.eat(','));
  if (!r.eat('}') || r.i != text.size()) return std::nullopt;
  return f;
}

JsonKeyWord& JsonKeyWord::setPriority(int v) { return set("priority", std::to_string(v), false); }

JsonKeyWord& JsonKeyWord::set(std::string_view name, std::string value, bool quoted) {
  for (auto& m : members_) {
    if (m.name == name) {
      // The member keeps its first position: text `a`, title `b`, then text `c` gives
      // {'text':'c','title':'b'}.
      m.value = std::move(value);
      return *this;
    }
  }
  members_.push_back({std::string(name), std::move(value), quoted});
  return *this;
}

std::string JsonKeyWord::toJson() const {
  RecordBuilder b;
  for (const auto& m : members_) {
    if (m.quoted) {
      b.field(m.name, m.value);
    } else {
      // `std::stoi` cannot fail here: the one unquoted member is the priority, whose text came
      // from `std::to_string` of an int.
      b.number(m.name, std::stoi(m.value));
    }
  }
  return b.str();
}

namespace {
constexpr std::string_view kPicturePrefix = "zip:";
}  // namespace

// The icon counts only when no known tag matches, so tag `k` with icon `s` is a NodeKey. An absent
// tag or icon equals none of the constants.
RecordKind recordKind(const std::optional<std::string>& tag, const std::optional<std::string>& icon) {
  if (tag == RecordTag::kNodeKey) return RecordKind::NodeKey;
  if (tag == RecordTag::kValue) return RecordKind::ValueProposal;
  if (tag == RecordTag::kSectionHeader) return RecordKind::SectionHeader;
  if (tag == RecordTag::kTemplate) return RecordKind::Template;
  if (tag == RecordTag::kMovementType) return RecordKind::MovementType;
  if (icon == kSelfIcon) return RecordKind::SelfName;
  if (icon && pictureOf(*icon)) return RecordKind::Picture;
  return RecordKind::Other;
}

std::string pictureIcon(std::string_view archivePath) { return std::string(kPicturePrefix) + std::string(archivePath); }

std::optional<std::string> pictureOf(std::string_view icon) {
  // `substr` clamps, so an icon shorter than the prefix simply compares unequal. The bare prefix
  // passes and yields an empty path.
  if (icon.substr(0, kPicturePrefix.size()) != kPicturePrefix) return std::nullopt;
  return std::string(icon.substr(kPicturePrefix.size()));
}

}  // namespace unitpack::host
