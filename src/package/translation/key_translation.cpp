// 翻译/key翻译: the key translation table, with which the host turns the keys
// and section headers of a unit file into Chinese and back.
//
// The table is global: every key has one Chinese text in every section. It
// opens with the section headers, then one group of key entries per node in
// the translation order of the node table (modules.cpp: decal first, the
// others by name), then the keys that no node lists. A node's group follows its
// keyword list and uses each key's Chinese title, with these exceptions:
//   - a key listed by several nodes has its entry in one group only, and
//     spawnUnits and Image get none (rows with `translated = false`);
//   - some keys get a text of their own, so that no Chinese text occurs twice
//     and a translated file turns back into the same English (the row's
//     `translation`);
//   - placeholder keys (builtFrom_#_name, arm_{time}) are replaced by a
//     regular-expression entry, and keys with language variants are followed
//     by one (text_.* after textPostFix, displayText_.* after displayText):
//     the expressions below.
// Nothing here is computed at the host: the module makes one KeyTranslation
// call per entry, in table order.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "package/modules.h"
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
    {"core",
     Place::InPlaceOf,
     "builtFrom_#_isLockedMessage",
     {"builtFrom_.*_isLockedMessage", "从_.*_单位建造锁定信息", true}},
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

std::string_view chineseFor(const KeyRow& row) { return row.translation.empty() ? row.title : row.translation; }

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
      if (!row.translated) continue;
      push(out, {row.key, chineseFor(row)});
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
  for (auto group : nodeNames(NodeOrder::Translation)) appendGroup(out, group, vocabularyOf(group));
  for (const auto& f : kFurther) push(out, f);
  return out;
}

void runKeyTranslation(host::Host& host) {
  for (auto& e : buildKeyTranslations(findVocabulary)) {
    if (e.regex) {
      host.registry().keyTranslation(std::move(e.english), std::move(e.chinese), true);
    } else {
      host.registry().keyTranslation(std::move(e.english), std::move(e.chinese));
    }
  }
}

}  // namespace unitpack::package
