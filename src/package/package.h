// The configuration package: its modules, installed into a host by archive path.
//
// install() adds every module of the module table (modules.h) to the host;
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

// The key translation table as 翻译/key翻译 registers it, made from the node
// vocabularies that `vocabularyOf` finds by name (none: only the group's
// expression entries).
std::vector<host::KeyTranslationEntry> buildKeyTranslations(
    const std::function<const NodeVocabulary*(std::string_view)>& vocabularyOf);

// The value translation 翻译/value翻译/布尔值类型 registers: true and false
// as 真 and 假 under every key whose value completion is the boolean one.
host::ValueTranslationEntry buildBooleanValues();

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

// The run functions of the modules, which the module table (modules.cpp)
// pairs with their archive paths.
void runMain(host::Host& host);                                             // main, the entry module
void runNodeModule(host::Host& host, const NodeVocabulary& vocabulary);     // 节点/<node>/<node>
void runDetailsModule(host::Host& host, const NodeVocabulary& vocabulary);  // 节点/<node>/详情
void runLanguage(host::Host& host);                                         // 节点/语言
void runKeyTranslation(host::Host& host);                                   // 翻译/key翻译
void runBooleanValues(host::Host& host);                                    // 翻译/value翻译/布尔值类型
void runIf(host::Host& host);                                               // 全局/if
void runNot(host::Host& host);                                              // 全局/not
void runSelf(host::Host& host);                                             // 全局/self
void runTemplate(host::Host& host);                                         // 全局/模板
void runNodeList(host::Host& host);                                         // 全局/节点
void runShared(host::Host& host);                                           // 全局/shared
void runValueCompletions(host::Host& host);                                 // 全局/代码参数/参数
void runHighlight(host::Host& host);                                        // 其他/代码高亮
void runPackageNotice(host::Host& host);                                    // 对话框/公告
void runDiagnosis(host::Host& host);                                        // 其他/诊断 (run by diagnosis)
void runMovementTypes(host::Host& host);  // 全局/移动方式 (in the archive, never run)

}  // namespace unitpack::package
