// 全局/节点: the section headers a user can insert, as one global keyword set.
#include "package/package.h"

namespace unitpack::package {

namespace {

// One row of the table below. Title, tip and text must be set, since runNodeList passes them on
// unchecked; version alone may be nullptr. In text, ${1:NAME} is a snippet placeholder: the part
// in braces is what the user types over.
struct Header {
  const char *title, *tip, *text, *version;
};

// Display names, not the Chinese header patterns; the inserted text is the English header.
constexpr Header kHeaders[] = {
    {"core", "核心", "[core]", nullptr},
    {"decal_NAME", "贴花_名称", "[decal_${1:NAME}]", "节点"},
    {"canBuild_NAME", "建造_名称", "[canBuild_${1:NAME}]", "节点"},
    {"graphics", "图片", "[graphics]", "节点"},
    {"attack", "攻击", "[attack]", "节点"},
    {"turret_NAME", "炮塔_名称", "[turret_${1:Name}]", "节点"},
    {"projectile_NAME", "抛射体_名称", "[projectile_${1:NAME}]", "节点"},
    {"movement", "运动", "[movement]", "节点"},
    {"leg_NAME", "腿_名称", "[leg_${1:NAME}]", "节点"},
    {"ai", "AI", "[ai]", "节点"},
    {"arm_NAME", "胳膊_名称", "[arm_${1:NAME}]", "节点"},
    {"attachment_NAME", "附属_名称", "[attachment_${1:NAME}]", "节点"},
    {"effect_NAME", "效果_名称", "[effect_${1:NAME}]", "节点"},
    {"animation_NAME", "动画_名称", "[animation_${1:NAME}]", "节点"},
    {"action_NAME", "行为_名称", "[action_${1:NAME}]", "节点"},
    {"hiddenAction_NAME", "隐藏行为_名称", "[hiddenAction_${1:NAME}]", "节点"},
    {"placementRule_NAME", "放置规则_名称", "[placementRule_${1:NAME}]", "节点"},
    {"global_resource_NAME", "全局资源_名称", "[global_resource_${1:NAME}]", "节点"},
    {"resource_NAME", "局部资源_名称", "[resource_${1:NAME}]", "节点"},
    {"template_NAME", "模板_名称", "[template_${1:NAME}]", "节点"},
    {"comment_NAME", "注释_名称", "[comment_${1:NAME}]", "节点"},
};

}  // namespace

// Turns each row of kHeaders into one record, in table order, and hands the whole list to the
// registry in a single call.
void runNodeList(host::Host& host) {
  std::vector<host::Entry> nodeList;
  for (const auto& h : kHeaders) {
    host::RecordBuilder b;
    b.field("tag", host::RecordTag::kSectionHeader)
        .field("icon", "b")
        .field("title", h.title)
        .field("tip", h.tip)
        .field("text", h.text);
    // Only the core row has no version. Its record goes without the field, so a null pointer never
    // reaches the builder.
    if (h.version) b.field("version", h.version);
    nodeList.emplace_back(b.str());
  }
  // No prefix is passed here, unlike the sets for "self." or "SHARED:".
  host.registry().globalKeyWord().add(nodeList);
}

}  // namespace unitpack::package
