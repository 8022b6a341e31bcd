// The game's logic functions and their arguments, one row a function, for
// signature help inside logic expressions (canShoot: if self.hp(lessThan=50)).
// Unit functions are called on a unit (self., parent., attacking. …) with
// named arguments; the others take their arguments in order.
#include "lsp/features/logic_functions.h"

#include <algorithm>

namespace unitpack::lsp::features {

namespace {

// The arguments that many functions share, in one place.
constexpr LogicArgument kGreater{"greaterThan", "大于此值时为真"};
// These constants hold only views of string literals, which live as long as the program, so
// copying them into many rows is cheap and cannot dangle. Changing a text here changes it in every
// row that uses the constant.
constexpr LogicArgument kLess{"lessThan", "小于此值时为真"};
// Unlike the two thresholds, this and kFull are switches that take true rather than a number to
// compare with.
constexpr LogicArgument kEmpty{"empty", "为 true 时判断是否为空"};
constexpr LogicArgument kFull{"full", "为 true 时判断是否已满"};
// This and kWithinRange narrow which units are considered, whereas kGreater and kLess test the
// resulting number. With withTag and greaterThan=2 together, only units with the tag count towards
// the 2.
constexpr LogicArgument kWithTag{"withTag", "只算带这些标签的单位"};
constexpr LogicArgument kWithinRange{"withinRange", "只算这个距离以内的单位"};
// This and kQueue work the other way from the filters above: set to true, they let in units that
// are otherwise left out of the count.
constexpr LogicArgument kIncomplete{"incompleteBuildings", "为 true 时也算未建成的建筑"};
constexpr LogicArgument kQueue{"factoryQueue", "为 true 时也算工厂队列中的单位"};
// A limit in seconds, not to be confused with kWithinRange, which is a distance. It and kLater are
// opposite bounds on elapsed time: 3 seconds after the event, withinSeconds=5 holds and
// laterThanSeconds=5 does not.
constexpr LogicArgument kWithin{"withinSeconds", "在这么多秒以内时为真"};
constexpr LogicArgument kLater{"laterThanSeconds", "超过这么多秒时为真"};
// Tests the tags that the function itself is about, while kWithTag picks which units a function
// looks at. The rows keep the two apart, so choose by that difference when adding one.
constexpr LogicArgument kIncludes{"includes", "含有这些标签时为真"};
constexpr LogicArgument kRelation{"relation", "与本单位的关系，如 enemy、ally、own"};

// A macro because a bare braced list has no type of its own: expanded inside a row, it directly
// initialises that row's argument vector. Functions that lack some of these, such as kills without
// empty and full, spell out their own list instead.
#define AMOUNT_ARGS \
  { kGreater, kLess, kEmpty, kFull }
// For functions that yield a number of units. hasUnitInTeam and noUnitInTeam answer yes or no, so
// they list the same filters without the two comparisons.
#define COUNT_ARGS \
  { kWithTag, kGreater, kLess, kWithinRange, kIncomplete, kQueue }
// For functions that yield elapsed seconds. The three macros are undefined again after the table,
// so they cannot leak into the code below it.
#define TIME_ARGS \
  { kWithin, kLater }

// Each row fills LogicFunction by position (name, onUnit, arguments, meaning), so reordering the
// struct's fields means reordering every row. The table is const rather than constexpr because the
// vectors allocate; it is built during static initialisation, so static initialisers in other
// source files must not count on it being ready. For rows with onUnit false, the argument order is
// the calling order. Nothing in LogicArgument marks an argument as optional, only the wording of
// its meaning does. The size is deduced, so a new row needs no other change.
const LogicFunction kFunctions[] = {
    // On a unit, named arguments.
    {"hp", true, AMOUNT_ARGS, "生命值；不带参数得到数值，带参数时是判断"},
    {"maxHp", true, AMOUNT_ARGS, "最大生命值；不带参数得到数值"},
    {"shield", true, AMOUNT_ARGS, "护盾值；不带参数得到数值"},
    {"maxShield", true, AMOUNT_ARGS, "最大护盾值，含 setUnitStats 的改动"},
    {"energy", true, AMOUNT_ARGS, "能量值；不带参数得到数值"},
    {"maxEnergy", true, AMOUNT_ARGS, "最大能量值，含 setUnitStats 的改动"},
    {"energyIncludingQueued", true, AMOUNT_ARGS, "能量值，算上队列中行为的消耗"},
    {"ammo", true, AMOUNT_ARGS, "弹药数；不带参数得到数值"},
    {"ammoIncludingQueued", true, AMOUNT_ARGS, "弹药数，算上队列中的行为"},
    {"height", true, AMOUNT_ARGS, "离地高度；不带参数得到数值"},
    {"kills", true, {kGreater, kLess}, "杀敌数；不带参数得到数值"},
    {"queueSize",
     true,
     {kGreater, kLess, kFull, kEmpty, {"equalTo", "等于此值时为真"}, {"withActionTag", "只算带此标签的行为"}},
     "队列中的数量"},
    {"resource", true, {{"type", "资源名"}, kGreater, kLess}, "某种资源的数量；不带比较时得到数值"},
    {"hasResources", true, {{"资源=数量", "按价格的写法列出资源，如 credits=100, gold=5"}}, "拥有列出的全部资源时为真"},
    {"isResourceLargerThan",
     true,
     {{"source", "拿来比较的资源"},
      {"compareTarget", "被比较的资源"},
      {"byMoreThan", "至少要多出的量"},
      {"multiplyTargetBy", "比较前把被比较的资源乘以这个倍数"}},
     "一种资源比另一种多时为真"},
    {"isOverPassableTile", true, {{"type", "移动方式，如 LAND、WATER、HOVER"}}, "所在地块对该移动方式可通行时为真"},
    {"hasFlag", true, {{"id", "标志编号，0 到 31"}}, "单位上这个标志为真时为真"},
    {"tags", true, {kIncludes}, "单位的标签"},
    {"globalTeamTags", true, {kIncludes}, "整个队伍的标签"},
    {"transportingUnitWithTags", true, {kIncludes}, "运载着带这些标签的单位时为真"},
    {"transportingCount", true, {kGreater, kLess, kEmpty}, "运载的单位数"},
    {"numberOfAttachedUnits", true, {kWithTag, kGreater, kLess}, "附属单位数"},
    {"hasActiveWaypoint",
     true,
     {{"type", "路径点类型，如 move、attack、build"}},
     "有正在执行的路径点（某种类型）时为真"},
    {"numberOfQueuedWaypoints", true, {{"type", "路径点类型"}, {"amount", "数量"}}, "排队中的路径点数"},
    {"hasParent", true, {kWithTag}, "附在或被运载于另一单位上时为真"},
    {"hasTakenDamage", true, TIME_ARGS, "距上次受伤的秒数；带参数时是判断"},
    {"timeAlive", true, TIME_ARGS, "存活的秒数；带参数时是判断"},
    {"lastConverted", true, TIME_ARGS, "距上次转换的秒数"},
    {"customTimer", true, TIME_ARGS, "自定义计时器的秒数"},
    {"numberOfUnitsInTeam", true, COUNT_ARGS, "本队符合条件的单位数"},
    {"numberOfUnitsInAllyTeam", true, COUNT_ARGS, "本队和盟友符合条件的单位数"},
    {"numberOfUnitsInAllyNotOwnTeam", true, COUNT_ARGS, "盟友（不含本队）符合条件的单位数"},
    {"numberOfUnitsInEnemyTeam", true, COUNT_ARGS, "敌方符合条件的单位数"},
    {"numberOfUnitsInNeutralTeam", true, COUNT_ARGS, "中立方符合条件的单位数"},
    {"numberOfUnitsInAggressiveTeam", true, COUNT_ARGS, "攻击性队伍中符合条件的单位数"},
    {"numberOfUnitsInAllTeams", true, COUNT_ARGS, "所有队伍中符合条件的单位数"},
    {"hasUnitInTeam", true, {kWithTag, kWithinRange, kIncomplete, kQueue}, "本队有符合条件的单位时为真"},
    {"noUnitInTeam", true, {kWithTag, kWithinRange, kIncomplete, kQueue}, "本队没有符合条件的单位时为真"},
    {"readUnitMemory",
     true,
     {{"name", "内存名"},
      {"type", "类型：boolean、unit、float 或 string"},
      {"index", "数组内存的下标"},
      {"default", "读不到时的值"}},
     "读取单位内存"},
    {"nearestUnit", true, {kWithinRange, kWithTag, kRelation}, "最近的符合条件的单位；自动触发里慎用"},
    {"globalSearchForFirstUnit", true, {kWithTag, kRelation}, "地图上最早的符合条件的单位；很慢"},
    {"attachment", true, {{"slot", "附属槽位"}, kWithTag}, "某个附属单位"},
    {"transporting", true, {{"slot", "运载槽位"}}, "某个被运载的单位"},
    {"getOffsetAbsolute",
     true,
     {{"x", "向东的偏移"}, {"y", "向南的偏移"}, {"height", "高度"}},
     "按绝对方向偏移后的标记点"},
    {"getOffsetRelative",
     true,
     {{"x", "向右的偏移"}, {"y", "向前的偏移"}, {"height", "高度"}, {"dirOffset", "方向偏移（度）"}},
     "按单位朝向偏移后的标记点"},
    // Free functions, arguments in order.
    {"distance",
     false,
     {{"x1", "第一点 x"}, {"y1", "第一点 y"}, {"x2", "第二点 x"}, {"y2", "第二点 y"}},
     "两点间的距离"},
    {"distanceSquared",
     false,
     {{"x1", "第一点 x"}, {"y1", "第一点 y"}, {"x2", "第二点 x"}, {"y2", "第二点 y"}},
     "两点间距离的平方，稍快"},
    {"distanceBetween", false, {{"unit1", "单位或标记点"}, {"unit2", "单位或标记点"}}, "两个单位间的距离"},
    {"distanceBetweenSquared", false, {{"unit1", "单位或标记点"}, {"unit2", "单位或标记点"}}, "两个单位间距离的平方"},
    {"direction",
     false,
     {{"x1", "第一点 x"}, {"y1", "第一点 y"}, {"x2", "第二点 x"}, {"y2", "第二点 y"}},
     "从第一点到第二点的方向（度）"},
    {"directionBetween", false, {{"unit1", "单位或标记点"}, {"unit2", "单位或标记点"}}, "两个单位之间的方向（度）"},
    {"createMarker",
     false,
     {{"x", "x 坐标"}, {"y", "y 坐标"}, {"height", "高度，可省"}, {"teamId", "队伍编号，可省"}, {"dir", "朝向，可省"}},
     "在坐标处建一个标记点，作为行为的目标"},
    {"eventData",
     false,
     {{"name", "字段名"}, {"type", "类型"}, {"default", "读不到时的值，可省"}},
     "读取收到的消息中的字段"},
    {"select",
     false,
     {{"bool", "条件"}, {"textA", "条件为真时的值"}, {"textB", "条件为假时的值"}},
     "按条件在两个值中选一个"},
    {"debug", false, {{"logicBoolean", "要解释的表达式"}}, "说明表达式各部分如何求值的文字"},
    {"int", false, {{"x", "数值"}}, "去掉小数部分"},
    {"str", false, {{"x", "数值、单位或布尔值"}}, "转成文字"},
    {"substring", false, {{"text", "文字"}, {"start", "起始下标"}, {"end", "结束下标"}}, "文字的一段"},
    {"length", false, {{"string", "文字"}}, "文字的长度"},
    {"lowercase", false, {{"string", "文字"}}, "转成小写"},
    {"uppercase", false, {{"string", "文字"}}, "转成大写"},
    {"squareRoot", false, {{"num", "数值"}}, "平方根"},
    {"abs", false, {{"number", "数值"}}, "绝对值"},
    {"min", false, {{"num1", "数值"}, {"num2", "数值"}}, "较小的一个"},
    {"max", false, {{"num1", "数值"}, {"num2", "数值"}}, "较大的一个"},
    {"sin", false, {{"angle", "角度（度）"}}, "正弦"},
    {"cos", false, {{"angle", "角度（度）"}}, "余弦"},
    {"rnd", false, {{"min", "下限"}, {"max", "上限"}}, "范围内的随机数"},
    {"coalesce", false, {{"A", "值"}, {"B", "值"}, {"C", "值，可省"}}, "第一个不为空的值"},
    {"vec2", false, {{"x", "x"}, {"y", "y"}}, "二维坐标"},
    {"vec3", false, {{"x", "x"}, {"y", "y"}, {"z", "z"}}, "三维坐标"},
};

#undef AMOUNT_ARGS
#undef COUNT_ARGS
#undef TIME_ARGS

}  // namespace

// Matches the whole name with exact case: "hp" finds its row, while "self.hp", "HP" and an empty
// name give nullptr. Callers therefore have to cut off the unit and its dot first. The scan stops
// at the first hit, so a second row with the same name would be unreachable from here.
const LogicFunction* findLogicFunction(std::string_view name) {
  auto it = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                         [&](const LogicFunction& f) { return f.name == name; });
  // The result points into the static table: callers neither own nor free it, and it stays valid
  // while the program runs. The end check must come first, since the end position has no row to
  // dereference.
  return it == std::end(kFunctions) ? nullptr : &*it;
}

// The array converts to a span that carries its length, so no row is copied and the view follows
// the table as it grows. Rows come in table order, those called on a unit first and the free
// functions after them.
std::span<const LogicFunction> logicFunctions() { return kFunctions; }

}  // namespace unitpack::lsp::features
