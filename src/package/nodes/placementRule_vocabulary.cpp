// The placementRule vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"placementRule_.*", "放置规则_.*"}};

// Team relations of a placement search; no notOwn here, unlike decals.
constexpr ListValue kSearchTeam[] = {
    {"own", "自身"}, {"neutral", "中立"}, {"allyNotOwn", "盟友非自身"},
    {"ally", "盟友"}, {"enemy", "敌人"},  {"any", "任何"},
};

constexpr KeyRow kRows[] = {
    {.key = "anyRuleInGroup",
     .title = "放置规则组",
     .edit = "string",
     .value = TypeHint(),
     .hint = "规则组名称。同一单位中写了相同组名的几条放置规则，只要其中一条通过即可放置，而不必全部通过；"
             "未分组的规则和其他组仍须各自通过。1.14 版起可用。示例：anyRuleInGroup: nearPower"},
    {.key = "searchTags",
     .title = "检索标签",
     .edit = "tag list",
     .value = TypeHint(),
     .hint = "检索附近带有这些标签中任意一个的单位，多个标签用逗号分隔，标签来自目标单位 [core] 的 tags。"
             "与 searchTeam、searchDistance 配合。示例：searchTags: extractor, powerPlant"},
    {.key = "searchTeam",
     .title = "检索队伍",
     .edit = "relation",
     .value = List(kSearchTeam),
     .hint = "只检索哪些队伍的单位。可选：自身 own、中立 neutral、盟友非自身 allyNotOwn、盟友 ally、"
             "敌人 enemy、任何 any。示例：searchTeam: own"},
    {.key = "searchOffsetX",
     .title = "检索偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "检索中心相对建筑中心的横向偏移，单位为像素（一格 20 像素），默认 0。与 searchOffsetY 配合。"
             "示例：searchOffsetX: 40"},
    {.key = "searchOffsetY",
     .title = "检索偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "检索中心相对建筑中心的纵向偏移，单位为像素，默认 0。与 searchOffsetX 配合。示例：searchOffsetY: -20"},
    {.key = "searchDistance",
     .title = "搜索距离",
     .edit = "float",
     .value = TypeHint(),
     .hint = "搜索距离"},
    {.key = "excludeIncompleteBuildings",
     .title = "排除不完整建筑",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时检索不计入尚未建成的建筑，默认 false。"},
    {.key = "excludeNonBuildings",
     .title = "排除非建筑",
     .edit = "bool",
     .value = Bool(),
     .hint = "排除非建筑"},
    {.key = "minCount",
     .title = "最小数量",
     .edit = "int",
     .value = TypeHint(),
     .hint = "检索范围内至少要找到这么多个符合条件的单位，规则才通过，默认 0。用于必须靠近某种建筑才能放置，"
             "例如 minCount: 1 表示附近至少要有一个。与 maxCount 配合。"},
    {.key = "maxCount",
     .title = "最大数量",
     .edit = "int",
     .value = TypeHint(),
     .hint = "找到的符合条件的单位超过这个数量时规则不通过，默认不限。用于不得靠近某物或限制建造数量，"
             "例如 maxCount: 0 表示范围内不能有任何一个；配合极大的 searchDistance 可限制全图数量。"},
    {.key = "blocksPlacement",
     .title = "禁止放置",
     .edit = "bool",
     .value = Bool(),
     .hint = "规则不通过时是否阻止放置，默认 true；设为 false 时规则失败也不阻止放置。"},
    {.key = "cannotPlaceMessage",
     .title = "失败信息",
     .edit = "LocaleString",
     .value = TypeHint(),
     .hint = "规则不通过时显示给玩家的提示，强烈建议填写，否则玩家不知道为何不能放置；"
             "可用 cannotPlaceMessage_zh 等按语言另写。示例：cannotPlaceMessage: 必须建在发电厂附近"},
    {.key = "checkEachTile",
     .title = "检查每个地块",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时对建筑覆盖的每个地块分别检查规则（放置时网格上可见），为 false 时只检查建筑中心，默认 true。"},
};

constexpr NodeVocabulary kVocabulary{"placementRule", kHeaders, kRows};

}  // namespace

const NodeVocabulary& placementRuleVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
