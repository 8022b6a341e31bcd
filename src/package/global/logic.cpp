// 全局/if, 全局/not and 全局/self: the completions inside the game's logic
// expressions (if self.hp < 100, if not self.isMoving ...), popping up behind
// "if ", "not " and "self." in any section.
#include "package/package.h"

namespace unitpack::package {

namespace {

using host::Args;
using host::Host;
using host::Value;

}  // namespace

// What may follow "if ": a negation, the unit itself, or a count of enemies.
void runIf(Host& host) {
  auto set = host.registry().globalKeyWord("if ", true);
  set.add("not", "不是", "not");
  set.add("self", "自身", "self");
  set.add("numberOfUnitsInEnemyTeam");
}

// What may follow "not ": the same, without a second negation.
void runNot(Host& host) {
  auto set = host.registry().globalKeyWord("not ", true);
  set.add("self", "自身", "self");
  set.add("numberOfUnitsInEnemyTeam");
}

namespace {

struct SelfName {
  const char* text;   // inserted after "self."
  const char* title;  // shown as the entry's title
};

// The names the game reads after "self.", exactly as the game (and modders)
// write them: the misspelt gound beside ground, isOverClift, lower-case
// maxspeed, and isAtTopSpeed under two titles. Only the coordinates carry
// their call parentheses.
constexpr SelfName kSelfNames[] = {
    // where the unit is and how it moves
    {"isUnderwater", "自身在水下"},
    {"underwater", "自身在水下"},
    {"gound", "自身在地上"},
    {"ground", "自身在地上"},
    {"isAtGroundHeight", "自身在地面高度"},
    {"flying", "自身在天上飞行"},
    {"isFlying", "自身在天上飞行"},
    {"isMoving", "自身在移动"},
    {"isAtTopSpeed", "自身到达最高速度"},
    {"isInWater", "自身在水中"},
    {"isOverwater", "自身投影在水面"},
    {"isOverLiquid", "自身在液体"},
    {"isOverClift", "自身在悬崖上"},
    {"isOverPassableTile", "自身在地块类型上"},
    {"isOverOpenLand", "自身在开阔地带"},
    {"height", "自身在特定高度"},
    // its statistics
    {"hasResources", "自身有资源"},
    {"resource", "自身资源"},
    {"resource.RESOURCE_TYPE", "自身资源类型"},
    {"isResourceLargerThan", "自身资源大于目标"},
    {"maxHp", "自身最大血量"},
    {"hp", "自身血量"},
    {"ammo", "自身弹药"},
    {"maxShield", "自身最大护盾"},
    {"maxEnergy", "自身最大能量"},
    {"isAmmoEmpty", "自身弹药空"},
    {"ammoIncludingQueued", "自身弹药数量（包括队列中）"},
    {"energy", "自身能量值"},
    {"energyIncludingQueued", "自身能量值（包括队列中）"},
    {"isEnergyFull", "自身能量值为满"},
    {"isEnergyEmpty", "自身能量值为空"},
    {"shield", "自身护盾值"},
    {"kills", "自身杀敌数量"},
    {"queueSize", "自身队列数量"},
    {"id", "自身id"},
    {"teamId", "自身队伍id"},
    {"playerName", "玩家的名称"},
    {"teamName", "队伍的名称"},
    {"x()", "自身坐标x"},
    {"y()", "自身坐标y"},
    {"z()", "自身坐标z"},
    {"priceCredits", "自身资源价格"},
    // other states of the unit, its team and the game
    {"hasFlag", "自身有标志"},
    {"tags", "自身有标签"},
    {"hasTags", "自身拥有标签"},
    {"isAttacking", "自身正在攻击"},
    {"hasActiveWaypoint", "自身有活动的路径点"},
    {"transportingUnitWithTags", "自身运输单位有标签"},
    {"isTransportUnloading", "自身在卸载单位"},
    {"hasParent", "自身有父单位"},
    {"hasTakenDamage", "自身受到伤害"},
    {"timeAlive", "自身存活时间"},
    {"lastConverted", "自身最后转换时间"},
    {"customTimer", "自身自定义计时器"},
    {"isOnNeutralTeam", "自身在中立队伍"},
    {"numberOfUnitsInAllyNotOwnTeam", "盟友拥有此单位的数量"},
    {"hasUnitInTeam", "自身队伍拥有单位数量"},
    {"noUnitInTeam", "自身队伍单位数量不满足"},
    {"isInMap", "自身在地图内"},
    {"isReversing", "自身正在反转"},
    {"isControlledByAI", "自身属于AI控制"},
    {"readUnitMemory", "读取单位内存"},
    {"eventData", "事件数据"},
    {"numberOfQueuedWaypoints", "自身某种路径点的队列数量"},
    {"speed", "自身当前速度"},
    {"maxspeed", "自身最大速度"},
    {"isAtTopSpeed", "自身已到达最大速度"},
    {"builtAmount", "自身建造数量"},
    {"completed", "自身建造完成"},
    {"maxMoveSpeed", "自身最大移动速度"},
    {"teamDefeatedTech", "队伍失败"},
    {"teamWipedOut", "队伍无单位"},
    {"numberOfConnections", "自身连接数"},
};

}  // namespace

// The names behind "self.". keyword(text, tip) replaces the node modules'
// definition and serves this module alone; 全局/模板 redefines it next.
void runSelf(Host& host) {
  auto& g = host.globals();
  g.define("keyword", 2, [](const Args& a) -> Value {
    const std::string text = a.at(0).get<std::string>(), tip = a.at(1).get<std::string>();
    return host::RecordBuilder()
        .field("icon", host::kSelfIcon)
        .field("title", tip)
        .field("tip", "self." + text)
        .field("text", text)
        .field("version", "self")
        .str();
  });
  auto set = host.registry().globalKeyWord("self.", true);
  for (const auto& n : kSelfNames) set.add(g.call("keyword", {n.text, n.title}).get<std::string>());
}

}  // namespace unitpack::package
