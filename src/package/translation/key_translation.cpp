// 翻译/key翻译: the key translation table, with which the host turns the keys
// and section headers of a unit file into Chinese and back.
//
// The table is global: every key has one Chinese text in every section. It
// opens with the section headers, then one group of key entries per node in
// the order below, then the keys that no node lists. A node's group follows its
// keyword list and uses each key's Chinese title, with these exceptions kept
// here as data:
//   - a key listed by several nodes has its entry in one group only;
//   - spawnUnits and Image get no entry;
//   - placeholder keys (builtFrom_#_name, arm_{time}) are replaced by a
//     regular-expression entry, and keys with language variants are followed
//     by one (text_.* after textPostFix, displayText_.* after displayText);
//   - some keys get a text of their own, so that no Chinese text occurs twice
//     and a translated file turns back into the same English.
// Nothing here is computed at the host: the module makes one KeyTranslation
// call per entry, in table order.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "package/package.h"
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

struct Translation {
  std::string_view english, chinese;
  bool regex = false;
};

// Section headers. Named sections are matched by expression, the brackets
// escaped; decal has no underscore on its English side, leg and arm use other
// words than their node's header patterns, and [ai] stays in English.
constexpr Translation kHeaders[] = {
    {"[core]", "[核心]"},
    {"\\[decal.*\\]", "\\[贴花_.*\\]", true},
    {"[graphics]", "[图像]"},
    {"[attack]", "[攻击]"},
    {"[movement]", "[运动]"},
    {"\\[canBuild_.*\\]", "\\[创建_.*\\]", true},
    {"\\[turret_.*\\]", "\\[炮塔_.*\\]", true},
    {"\\[projectile_.*\\]", "\\[抛射体_.*\\]", true},
    {"\\[leg_.*\\]", "\\[腿_.*\\]", true},
    {"\\[arm_.*\\]", "\\[手臂_.*\\]", true},
    {"\\[attachment_.*\\]", "\\[附属_.*\\]", true},
    {"\\[effect_.*\\]", "\\[效果_.*\\]", true},
    {"\\[animation_.*\\]", "\\[动画_.*\\]", true},
    {"\\[action_.*\\]", "\\[行为_.*\\]", true},
    {"\\[hiddenAction_.*\\]", "\\[隐藏行为_.*\\]", true},
    {"\\[placementRule_.*\\]", "\\[放置规则_.*\\]", true},
    {"\\[global_resource_.*\\]", "\\[全局资源_.*\\]", true},
    {"\\[resource_.*\\]", "\\[局部资源_.*\\]", true},
    {"\\[template_.*\\]", "\\[模板_.*\\]", true},
    {"\\[comment_.*\\]", "\\[注释_.*\\]", true},
};

// The node groups, in table order (decal first, the others by name).
constexpr std::string_view kGroups[] = {
    "decal",  "action",          "ai",       "animation", "attachment",    "attack",     "canBuild",
    "core",   "effect",          "global_resource", "graphics", "legorarm", "movement", "placementRule",
    "projectile", "resource",    "turret",
};

// Keys that several nodes list, and the one group that translates each.
struct HeldKey {
  std::string_view key, group;
};
constexpr HeldKey kHeldBy[] = {
    {"isVisible", "decal"},
    {"image", "decal"},
    {"frame", "decal"},
    {"xOffsetRelative", "decal"},
    {"yOffsetRelative", "decal"},
    {"xOffsetAbsolute", "decal"},
    {"yOffsetAbsolute", "decal"},
    {"image_shadow", "decal"},
    {"shadowOffsetX", "decal"},
    {"shadowOffsetY", "decal"},
    {"pos", "action"},
    {"addResources", "action"},
    {"isLocked", "action"},
    {"speed", "animation"},
    {"x", "attachment"},
    {"y", "attachment"},
    {"idleDir", "attachment"},
    {"idleDirReversing", "attachment"},
    {"canAttack", "attachment"},
    {"canAttackFlyingUnits", "attack"},
    {"canAttackUnderwaterUnits", "attack"},
    {"canOnlyAttackUnitsWithTags", "attack"},
    {"canOnlyAttackUnitsWithoutTags", "attack"},
    {"showRangeUIGuide", "attack"},
    {"isLockedMessage", "canBuild"},
    {"isLockedAlt", "canBuild"},
    {"isLockedAltMessage", "canBuild"},
    {"isLockedAlt2", "canBuild"},
    {"isLockedAlt2Message", "canBuild"},
    {"isGuiBlinking", "canBuild"},
    {"price", "core"},
    {"buildSpeed", "core"},
    {"isUnselectable", "core"},
    {"name", "core"},
    {"tags", "core"},
    {"total_frames", "effect"},
    {"hOffset", "effect"},
    {"dirOffset", "effect"},
    {"pivotOffset", "effect"},
    {"alpha", "effect"},
    {"color", "effect"},
    {"life", "effect"},
    {"teamColorRatio", "effect"},
    {"drawUnderUnits", "effect"},
    {"priority", "effect"},
    {"hidden", "global_resource"},
    {"imageScale", "graphics"},
    {"frame_width", "graphics"},
    {"frame_height", "graphics"},
    {"moveSpeed", "legorarm"},
    {"delayedStartTimer", "projectile"},
    {"turnSpeed", "projectile"},
    {"invisible", "projectile"},
    {"displayName", "resource"},
    {"displayNameShort", "resource"},
    {"displayRoundedDown", "resource"},
    {"canAttackLandUnits", "turret"},
    {"canAttackNotTouchingWaterUnits", "turret"},
    {"aimOffsetSpread", "turret"},
    {"copyFrom", "turret"},
};

// Keys left in English: the action key spawnUnits, and the effect key Image
// with its capital I (the decal group's image does not cover it).
constexpr std::string_view kWithoutEntry[] = {"spawnUnits", "Image"};

// Expression entries inside the node groups: each replaces a placeholder key
// of the keyword list, or follows a key whose variants it covers.
enum class Place { InPlaceOf, After };
struct GroupExpression {
  std::string_view group;
  Place place;
  std::string_view keyword;
  Translation entry;
};
constexpr GroupExpression kExpressions[] = {
    {"action", Place::After, "textPostFix", {"text_.*", "文字语言_.*", true}},
    {"action", Place::After, "description", {"description_.*", "描述语言_.*", true}},
    {"action", Place::After, "showMessageToPlayer", {"showMessageToPlayer_.*", "发送消息至玩家_.*", true}},
    {"animation", Place::InPlaceOf, "arm_{time}", {"arm.*_.*", "胳膊.*_.*", true}},
    {"animation", Place::InPlaceOf, "leg_{time}", {"leg.*_.*", "腿.*_.*", true}},
    {"animation", Place::InPlaceOf, "body_{time}", {"body_.*", "主体_.*", true}},
    {"animation", Place::InPlaceOf, "effect_{time}", {"effect_.*", "效果_.*", true}},
    {"canBuild", Place::After, "isLockedMessage", {"isLockedMessage_.*", "锁定文本语言_.*", true}},
    {"core", Place::After, "displayText", {"displayText_.*", "界面显示文本语言_.*", true}},
    {"core", Place::After, "displayDescription", {"displayDescription_.*", "界面显示描述语言_.*", true}},
    {"core", Place::InPlaceOf, "builtFrom_#_name", {"builtFrom_.*_name", "从_.*_单位建造", true}},
    {"core", Place::InPlaceOf, "builtFrom_#_pos", {"builtFrom_.*_pos", "从_.*_单位建造排序", true}},
    {"core", Place::InPlaceOf, "builtFrom_#_forceNano", {"builtFrom_.*_forceNano", "从_.*_单位像建筑一样建造", true}},
    {"core", Place::InPlaceOf, "builtFrom_#_isLocked", {"builtFrom_.*_isLocked", "从_.*_单位建造条件", true}},
    {"core", Place::InPlaceOf, "builtFrom_#_isLockedMessage",
     {"builtFrom_.*_isLockedMessage", "从_.*_单位建造锁定信息", true}},
};

// Keys whose translation is not their Chinese title in the translating group,
// mostly because another key has the same title.
struct OwnText {
  std::string_view group, key, chinese;
};
constexpr OwnText kOwnTexts[] = {
    {"decal", "layer", "图层"},
    {"decal", "order", "顺序"},
    {"decal", "image_shadow", "阴影_图像"},
    {"action", "whenBuilding_temporarilyConvertTo_keepFields", "建造时临时转换为保留字段"},
    {"action", "produceUnits", "生成单位"},
    {"animation", "direction_units", "多向度数"},
    {"animation", "direction_strideX", "多向x向"},
    {"animation", "direction_strideY", "多向y向"},
    {"animation", "direction_starting", "多向朝向"},
    {"attachment", "x", "X"},
    {"attachment", "y", "Y"},
    {"attack", "turretTurnSpeed", "炮塔转动速度"},
    {"canBuild", "isLockedAltMessage", "锁定文本描述"},
    {"canBuild", "isLockedAlt2", "更多锁定2"},
    {"core", "nanoBuildSpeed", "纳米建造速度"},
    {"effect", "life", "(效果)存在时间"},
    {"effect", "hSpeed", "高度_速度"},
    {"effect", "imageShadow", "图像阴影"},
    {"graphics", "teamColorsUseHue", "阵营色色调"},
    {"graphics", "turretImageScale", "炮塔图像比例"},
    {"graphics", "scaleTurretImagesTo", "调整炮塔图像比例至"},
    {"legorarm", "dust_effect", "灰尘_效果"},
    {"legorarm", "spinRate", "旋转速率"},
    {"movement", "moveAccelerationSpeed", "移动加速度"},
    {"movement", "moveDecelerationSpeed", "移动减速度"},
    {"movement", "maxTurnSpeed", "最大转弯速度"},
    {"placementRule", "searchOffsetX", "检索X偏移"},
    {"placementRule", "searchOffsetY", "检索Y偏移"},
    {"projectile", "targetSpeedAcceleration", "目标加速度"},
    {"projectile", "teamColorRatio_sourceRatio", "阵营色色相比例_源比例"},
    {"projectile", "invisible", "不显示"},
    {"turret", "size", "炮塔_大小"},
    {"turret", "recoilOutTime", "后坐力速度时间"},
    {"turret", "recoilReturnTime", "后坐力恢复时间"},
};

// Keys of the game that no node lists: numbered mutators, canBuild_#_ lines,
// the older animation keys of [graphics], and the @ directives.
constexpr Translation kFurther[] = {
    {"mutator.*_ifUnitWithTags", "突变.*_如果单位标签有", true},
    {"mutator.*_addResourcesDirectHit", "突变.*_直接命中添加资源", true},
    {"mutator.*_ifUnitWithoutTags", "突变.*_如果单位标签没有", true},
    {"mutator.*_directDamageMultiplier", "突变.*_直接伤害乘", true},
    {"mutator.*_areaDamageMultiplier", "突变.*_区域伤害乘", true},
    {"canBuild_.*_name", "可创建_.*_名称", true},
    {"canBuild_.*_pos", "可创建_.*_位置", true},
    {"@copyFromSection", "@复制数据自"},
    {"animateFrameStartRandomAdd", "动画帧开始时随机添加"},
    {"animation_moving_start", "动画_移动_开始"},
    {"animation_moving_end", "动画_移动_结束"},
    {"animation_moving_speed", "动画_移动_速度"},
    {"animation_attack_start", "动画_攻击_开始"},
    {"animation_attack_end", "动画_攻击_结束"},
    {"animation_attack_speed", "动画_攻击_速度"},
    {"animation_idle_start", "动画_闲置_开始"},
    {"animation_idle_end", "动画_闲置_结束"},
    {"animation_idle_speed", "动画_闲置_速度"},
    {"availableInDemo", "演示版中可用"},
    {"@global.*", "@全局变量_.*", true},
    {"@memory.*", "@储存_.*", true},
    {"@define.*", "@私有变量_.*", true},
};

bool withoutEntry(std::string_view key) {
  for (auto k : kWithoutEntry) {
    if (k == key) return true;
  }
  return false;
}

// True when a group other than `group` translates the key.
bool heldElsewhere(std::string_view key, std::string_view group) {
  for (const auto& h : kHeldBy) {
    if (h.key == key) return h.group != group;
  }
  return false;
}

std::string_view chineseFor(std::string_view group, const KeyRow& row) {
  for (const auto& o : kOwnTexts) {
    if (o.group == group && o.key == row.key) return o.chinese;
  }
  return row.title;
}

void push(std::vector<host::KeyTranslationEntry>& out, const Translation& t) {
  out.push_back({std::string(t.english), std::string(t.chinese), t.regex});
}

void appendGroup(std::vector<host::KeyTranslationEntry>& out, std::string_view group,
                 const NodeVocabulary* vocabulary) {
  std::vector<const GroupExpression*> pending;
  for (const auto& e : kExpressions) {
    if (e.group == group) pending.push_back(&e);
  }
  auto take = [&](Place place, std::string_view key) {
    bool found = false;
    for (auto it = pending.begin(); it != pending.end();) {
      if ((*it)->place == place && (*it)->keyword == key) {
        push(out, (*it)->entry);
        it = pending.erase(it);
        found = true;
      } else {
        ++it;
      }
    }
    return found;
  };
  if (vocabulary) {
    for (const auto& row : vocabulary->rows) {
      if (!row.offered) continue;
      if (take(Place::InPlaceOf, row.key)) continue;
      if (withoutEntry(row.key) || heldElsewhere(row.key, group)) continue;
      push(out, {row.key, chineseFor(group, row)});
      take(Place::After, row.key);
    }
  }
  // A keyword list that lacks the key an expression belongs to still gets
  // the expression, at the end of its group.
  for (const auto* e : pending) push(out, e->entry);
}

}  // namespace

std::vector<host::KeyTranslationEntry> buildKeyTranslations(
    const std::function<const NodeVocabulary*(std::string_view)>& vocabularyOf) {
  std::vector<host::KeyTranslationEntry> out;
  for (const auto& h : kHeaders) push(out, h);
  for (auto group : kGroups) appendGroup(out, group, vocabularyOf(group));
  for (const auto& f : kFurther) push(out, f);
  return out;
}

namespace {

void runKeyTranslation(host::Host& host) {
  for (auto& e : buildKeyTranslations(findVocabulary)) {
    if (e.regex) {
      host.registry().keyTranslation(std::move(e.english), std::move(e.chinese), true);
    } else {
      host.registry().keyTranslation(std::move(e.english), std::move(e.chinese));
    }
  }
}

}  // namespace

void installKeyTranslation(host::Host& host) { host.addModule("翻译/key翻译", runKeyTranslation); }

}  // namespace unitpack::package
