// The ai vocabulary: its header patterns and key rows in details order.
//
// The [ai] section only steers the computer player; its type hints state the
// accepted value (a range, a unit name, a tag) rather than the edit type.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

// The English and the Chinese form of the section header, in that order. Neither holds a wildcard,
// as the section carries no name of its own, unlike the animation headers with their .* tail.
constexpr HeaderPattern kHeaders[] = {{"ai", "电脑"}};

// Row order matters: runBlock registers the value completions in this order, and the hint of
// whenUsingAsHarvester_includeOtherHarvesterCounts speaks of the two recommended counts above it,
// so those three rows must stay together. The rows use Bool() or Hint(). For a Hint() row runBlock
// passes the text on as written and does not read edit: buildPriority shows "值0.0-1.0", where
// TypeHint() would show "值类型：float". A changed range therefore has to be edited in both the value
// text and the long hint. Adjacent string pieces are joined with nothing between them, so any
// space or punctuation must stand inside the quotes.
constexpr KeyRow kRows[] = {
    {.key = "useAsBuilder",
     .title = "用作建造者",
     .edit = "bool",
     .value = Bool(),
     .hint = "电脑是否把该单位当作建造者，派它去建造和修理建筑。默认取 [core] 中 isBuilder 的值。"
             "本段的键只影响电脑玩家，不影响真人玩家。"},
    {.key = "useAsTransport",
     .title = "用作运输",
     .edit = "bool",
     .value = Bool(),
     .hint = "电脑是否把该单位当作运输工具。单位能运输（[core] 中 maxTransportingUnits 大于 0）时默认 true，否则默认 false。"},
    {.key = "useAsAttacker",
     .title = "用作攻击者",
     .edit = "bool",
     .value = Bool(),
     .hint = "电脑是否把该单位编入进攻部队，默认 true。建造者、运输、侦察等辅助单位可设为 false，免得被派去冲锋。"
             "此键只见于较旧的资料。"},
    {.key = "useAsHarvester",
     .title = "用作采集",
     .edit = "bool",
     .value = Bool(),
     .hint = "电脑是否把该单位当作采集者。单位能回收资源（[core] 中 canReclaimResources）时默认 true。"
             "采集者的数量由 whenUsingAsHarvester_ 开头的键控制。"},
    {.key = "disableUse",
     .title = "禁用",
     .edit = "bool",
     .value = Bool(),
     .hint = "true：电脑完全不建造、不使用该单位或建筑，适合只给玩家用的单位、剧情单位或测试单位。"},
    {.key = "ai_upgradePriority",
     .title = "AI升级优先级",
     .edit = "float",
     .value = Hint("默认值为：0.06，值：0.0-1.0"),
     .hint = "电脑优先升级该单位的可能性，取值 0 到 1，默认 0.06。数值越大，电脑越先把资源花在升级它上面。"
             "示例：ai_upgradePriority: 0.2"},
    {.key = "buildPriority",
     .title = "建造优先级",
     .edit = "float",
     .value = Hint("值0.0-1.0"),
     .hint = "电脑建造该单位的优先级，取值 0 到 1，主要用于建筑。原版可作参考：第一座陆军工厂 0.8，空军工厂 0.48，"
             "第一座炮塔 0.47。缺少时的加成见 noneInBaseExtraPriority 和 noneGlobalExtraPriority。示例：buildPriority: 0.3"},
    {.key = "noneInBaseExtraPriority",
     .title = "基地内没有时优先级",
     .edit = "float",
     .value = Hint("值：0.0-1.0"),
     .hint = "电脑的这个基地里还没有该建筑时，额外加到 buildPriority 上的优先级，取值 0 到 1，"
             "让每个基地尽快补上一座。示例：noneInBaseExtraPriority: 0.2"},
    {.key = "noneGlobalExtraPriority",
     .title = "全图没有时优先级",
     .edit = "float",
     .value = Hint("值：0.0-1.0"),
     .hint = "整张地图上电脑还一个都没有时，额外加到 buildPriority 上的优先级，取值 0 到 1，用来保证先造出第一个。"},
    {.key = "recommendedInEachBaseNum",
     .title = "推荐在每个基地的数量",
     .edit = "int",
     .value = Hint("值：int"),
     .hint = "电脑希望每个基地拥有该单位的数量，默认 0，即不作要求。未达到这个数量时，"
             "改用 recommendedInEachBasePriorityIfUnmet 的优先级。示例：recommendedInEachBaseNum: 2"},
    {.key = "recommendedInEachBasePriorityIfUnmet",
     .title = "推荐条件不满足时优先级",
     .edit = "float",
     .value = Hint("值：0.0-1.0"),
     .hint = "基地里的数量还没达到 recommendedInEachBaseNum 时，用来代替 buildPriority 的优先级，取值 0 到 1，默认 0.5。"},
    {.key = "upgradedFrom",
     .title = "升级自",
     .edit = "string",
     .value = Hint("值：单位名"),
     .hint = "填升级前单位的 name（[core] 中的单位名）。电脑会把升级前后的两种单位算作同一种，"
             "共用 maxEachBase 等数量上限。示例：upgradedFrom: turret_t1"},
    {.key = "maxGlobal",
     .title = "全图最大数量",
     .edit = "int",
     .value = Hint("值：int"),
     .hint = "电脑在整张地图上最多拥有该建筑的数量，主要用于建筑，与 maxEachBase 配合。示例：maxGlobal: 5"},
    {.key = "maxEachBase",
     .title = "每个基地最大数量",
     .edit = "int",
     .value = Hint("值：int"),
     .hint = "电脑在每个基地最多拥有该建筑的数量。基地指资源点或出生点周围的一片区域，开启调试模式后按 Shift+F3 "
             "可查看电脑的基地划分。升级链可用 upgradedFrom 共用上限。示例：maxEachBase: 3"},
    {.key = "notPassivelyTargetedByOtherUnits",
     .title = "不被动地被其他单位瞄准",
     .edit = "bool",
     .value = Bool(),
     .hint = "true：其他单位不会自动把它当作攻击目标，只有下令攻击时才打它。适合围墙等障碍物，"
             "免得部队停下来打墙。1.14 版本加入。"},
    {.key = "lowPriorityTargetForOtherUnits",
     .title = "低优先级目标",
     .edit = "bool",
     .value = Bool(),
     .hint = "true：其他单位把它排在攻击顺序的最后，附近没有别的目标时才打它。适合围墙这类不会还手的单位。"
             "1.14 版本加入。"},
    {.key = "whenUsingAsHarvester_recommendedInEachBase",
     .title = "每个基地此采集者数量",
     .edit = "int",
     .value = Hint("值：int"),
     .hint = "该单位作为采集者时，电脑希望每个基地拥有的数量，需要 useAsHarvester 为 true。1.13.3 版本加入。"},
    {.key = "whenUsingAsHarvester_recommendedGlobal",
     .title = "全地图推荐采集者数量",
     .edit = "int",
     .value = Hint("值：int"),
     .hint = "该单位作为采集者时，电脑希望在整张地图上拥有的数量。1.13.3 版本加入。"},
    {.key = "whenUsingAsHarvester_includeOtherHarvesterCounts",
     .title = "是否算在采集者计数中",
     .edit = "bool",
     .value = Bool(),
     .hint = "true：统计采集者数量时把其他种类的采集者一起算上；false：只计这一种。影响上面两个推荐数量的判断。"
             "1.13.3 版本加入。"},
    {.key = "onlyUseAsHarvester_ifBaseHasUnitTagged",
     .title = "有此标签才作为采集者",
     .edit = "string",
     .value = Hint("值：标签"),
     .hint = "只有基地里存在带这些标签的单位时，电脑才把它当作采集者。填 [core] 中 tags 定义的标签，多个用逗号分隔。"
             "1.13.3 版本加入。示例：onlyUseAsHarvester_ifBaseHasUnitTagged: extractor"},
};

// The name has to equal the "ai" row of kNodes in modules.cpp. The load list builds the path
// 节点/ai/ai from that row, while install registers the module under a path built from this name; if
// the two differed, the list would name a module that was not added. runBlock also copies the name
// into the node name that the nodek helper reads. Nothing is passed for alsoRead here.
constexpr NodeVocabulary kVocabulary{"ai", kHeaders, kRows};

}  // namespace

// The tables above have internal linkage, which lets each vocabulary file reuse the names
// kHeaders, kRows and kVocabulary; this function is the way to reach them from outside. It returns
// a reference to a constant with static lifetime, so callers may keep pointers to the vocabulary
// and its rows, as the module closures made by install and the result of languageVariantBases do.
const NodeVocabulary& aiVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
