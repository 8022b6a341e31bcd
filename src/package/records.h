// The record builders of the package: each writes its fields in its own order.
#pragma once

#include <string>
#include <string_view>

namespace unitpack::package {

// The node keyword record of one key: tag, title, tip, text, version.
std::string nodeKeywordRecord(std::string_view key, std::string_view title, std::string_view node);

// A value proposal of the value-completion helpers: title, text, tip, version,
// icon "b", tag "v", priority 10.
std::string valueRecord(std::string_view title, std::string_view text, std::string_view tip, std::string_view version);

// The "英文:" / "中文:" / "提示:" / "编辑类型:" form of one details line.
std::string detailsLine(std::string_view label, std::string_view value);

}  // namespace unitpack::package
