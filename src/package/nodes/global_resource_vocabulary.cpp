// The global_resource vocabulary: its header patterns and key rows in details order.
//
// The keys it shares with local resources are completed once for both:
// displayNameShort here, displayName, hidden and displayRoundedDown in the
// resource block; priority keeps its own type hint beside the effect levels.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"global_resource_.*", "全局资源_.*"}};

constexpr KeyRow kRows[] = {
    {.key = "displayName",
     .title = "显示名称",
     .edit = "string",
     .value = Elsewhere(),
     .hint = "全局资源在界面中显示的名称。全局资源属于整个队伍，像资金一样显示在屏幕顶部，可在 price、"
             "addResources 和逻辑条件中按节名使用；常写在 all-units.template 里供所有单位共用。"
             "示例：displayName: 金矿"},
    {.key = "displayNameShort",
     .title = "显示短名称",
     .edit = "string",
     .value = TypeHint(),
     .hint = "资源的简称，用于行为按钮的悬浮说明等空间较小的地方，默认与 displayName 相同。示例：displayNameShort: 金"},
    {.key = "hidden",
     .title = "隐藏",
     .edit = "bool",
     .value = Elsewhere(),
     .hint = "为 true 时不向玩家显示这种资源，但价格和逻辑条件中照样可以使用，适合做内部计数或标记。"
             "示例：hidden: true"},
    {.key = "priority",
     .title = "优先级",
     .edit = "float",
     .value = TypeHint(),
     .hint = "多个单位文件（或多个模组）定义了同名的全局资源时，优先级最高的那一份的显示名称和颜色生效。"
             "示例：priority: 1"},
    {.key = "displayColor",
     .title = "显示颜色",
     .edit = "color",
     .value = TypeHint(),
     .hint = "资源名称和数量的显示颜色，十六进制写法，如 #FF7600，也可写八位带透明度的形式。示例：displayColor: #006B0A"},
    {.key = "displayRoundedDown",
     .title = "显示为整数",
     .edit = "bool",
     .value = Elsewhere(),
     .hint = "为 true 时显示数量不带小数（向下取整），只影响显示，不改变实际数值。1.14 版起可用。"},
    {.key = "displayWhenZero",
     .title = "为零时显示",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时数量为零也照常显示，默认 false（为零时不显示）。1.15 版起可用。"},
};

constexpr NodeVocabulary kVocabulary{"global_resource", kHeaders, kRows};

}  // namespace

const NodeVocabulary& globalResourceVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
