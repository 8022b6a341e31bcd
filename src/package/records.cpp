/*
 * Assembles strings for the host: two records written field by field through RecordBuilder, and
 * one plain label line.
 */
#include "package/records.h"

#include "host/record.h"

namespace unitpack::package {

// The key fills `title` and the readable title fills `tip`: `hidden` with 隐藏 gives title `hidden`,
// tip 隐藏, text `hidden:`.
std::string nodeKeywordRecord(std::string_view key, std::string_view title, std::string_view node) {
  return host::RecordBuilder()
      .field("tag", host::RecordTag::kNodeKey)
      .field("title", key)
      .field("tip", title)
      .field("text", std::string(key) + ":")
      .field("version", node)
      .str();
}

std::string valueRecord(std::string_view title, std::string_view text, std::string_view tip, std::string_view version) {
  return host::RecordBuilder()
      .field("title", title)
      .field("text", text)
      .field("tip", tip)
      .field("version", version)
      .field("icon", "b")
      .field("tag", host::RecordTag::kValue)
      .number("priority", 10)
      .str();
}

// The label comes without its colon, and no space follows it.
std::string detailsLine(std::string_view label, std::string_view value) {
  return std::string(label) + ":" + std::string(value);
}

}  // namespace unitpack::package
