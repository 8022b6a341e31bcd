// 全局/模板: the templates, whole unit-file texts listed when the user types
// "mb". There is one, the basic template, read from the archive at load.
#include "package/package.h"

namespace unitpack::package {

namespace {

using host::Args;
using host::Host;
using host::Value;

constexpr const char* kBasicTemplateFile = "全局/模板/基础模板.md";

}  // namespace

void runTemplate(Host& host) {
  auto& g = host.globals();
  // keyword(title, tip, text) replaces the two-argument form of 全局/self and
  // stays defined after the load. The text is joined in as it stands: the
  // template file holds no single quote.
  g.define("keyword", 3, [](const Args& a) -> Value {
    return host::RecordBuilder()
        .field("tag", host::RecordTag::kTemplate)
        .field("title", a.at(0).get<std::string>())
        .field("tip", a.at(1).get<std::string>())
        .field("text", a.at(2).get<std::string>())
        .field("version", "模板")
        .str();
  });
  // A missing template file is not reported; the record then inserts nothing.
  const std::string text = host.readZipFile(kBasicTemplateFile).value_or("");
  host.registry().globalKeyWord().add(g.call("keyword", {"基础模板", "📑", text}).get<std::string>());
}

}  // namespace unitpack::package
