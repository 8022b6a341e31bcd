// The resource vocabulary: its header patterns and key rows in details order.
//
// Its block completes displayName, hidden and displayRoundedDown for global
// resources too; displayNameShort is completed by the global_resource block.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"resource_.*", "局部资源_.*"}};

constexpr KeyRow kRows[] = {
    {.key = "displayName",
     .title = "显示名称",
     .edit = "string",
     .value = TypeHint(),
     .hint = "局部资源的显示名称。局部资源属于单个单位，像弹药一样显示在单位信息中，"
             "可在 price、addResources 和逻辑条件中按节名使用。示例：displayName: 燃料"},
    {.key = "displayNameShort",
     .title = "显示短名称",
     .edit = "string",
     .value = Elsewhere(),
     .hint = "资源的简称，用于部分空间较小的文字界面，默认与 displayName 相同。示例：displayNameShort: 燃"},
    {.key = "hidden",
     .title = "隐藏",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时不向玩家显示这种资源，但价格和逻辑条件中照样可以使用，常用来记录单位的内部状态。"
             "示例：hidden: true"},
    {.key = "equivalentGlobalResourceForAI",
     .title = "作为AI的全局资源",
     .edit = "bool",
     .value = Bool(),
     .hint = "告诉电脑玩家这种局部资源相当于哪种全局资源，例如采集单位卸货后会变成资金，"
             "电脑据此判断采集和运输的价值。资料中此键的值是全局资源名称，如 credits，而不只是真假。"},
    {.key = "displayRoundedDown",
     .title = "显示为整数",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时显示数量不带小数（向下取整），只影响显示，不改变实际数值。1.14 版起可用。"},
};

constexpr NodeVocabulary kVocabulary{"resource", kHeaders, kRows};

}  // namespace

const NodeVocabulary& resourceVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
