// The configuration package: its modules, installed into a host by archive path.
//
// install() adds every module of the package to the host's module table;
// load() runs the entry module `main`, which stamps the preferences, runs the
// load list and defines `tips`, `reset` and `diagnosis`.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "package/vocabulary.h"

namespace unitpack::package {

void install(host::Host& host);
void load(host::Host& host);

// The modules the entry module runs, in order.
const std::vector<std::string>& loadList();

// The key translation table as 翻译/key翻译 registers it, made from the node
// vocabularies that `vocabularyOf` finds by name (none: only the group's
// expression entries).
std::vector<host::KeyTranslationEntry> buildKeyTranslations(
    const std::function<const NodeVocabulary*(std::string_view)>& vocabularyOf);

// The rule table of 其他/诊断: each indispensable section (with its brackets)
// and its required keys, in the order the diagnosis tests them.
struct DiagnosisRule {
  std::string section;
  std::vector<std::string> keys;
};
const std::vector<DiagnosisRule>& diagnosisRules();

// The package version stamp: key and value.
inline constexpr const char* kStampKey = "1配置包版本";
inline constexpr int kStampValue = 20;

// Module installers, one per archive path or family of paths.
void installNodeModules(host::Host& host);    // 节点/<node>/<node> and 节点/<node>/详情
void installLanguage(host::Host& host);       // 节点/语言
void installNodeList(host::Host& host);       // 全局/节点
void installValueCompletions(host::Host& host);  // 全局/代码参数/参数
void installValueTranslation(host::Host& host);  // 翻译/value翻译/布尔值类型
void installDiagnosis(host::Host& host);      // 其他/诊断
void installHighlight(host::Host& host);      // 其他/代码高亮
void installKeyTranslation(host::Host& host);    // 翻译/key翻译
void installLogic(host::Host& host);          // 全局/if, 全局/not, 全局/self
void installTemplate(host::Host& host);       // 全局/模板
void installShared(host::Host& host);         // 全局/shared
void installMovementTypes(host::Host& host);  // 全局/移动方式 (in the archive, never run)
void installNotice(host::Host& host);         // 对话框/公告

}  // namespace unitpack::package
