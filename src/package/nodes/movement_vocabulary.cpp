// The movement vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"movement", "运动"}};

// The game's movement types; the Chinese names are the words the highlighter
// colours as well.
constexpr ListValue kMovementTypes[] = {
    {"NONE", "无"},        {"LAND", "陆地"},       {"BUILDING", "建筑"},   {"AIR", "空中"},
    {"WATER", "水面"},     {"HOVER", "两栖"},      {"OVER_CLIFF", "跨悬崖"}, {"OVER_CLIFF_WATER", "跨水和悬崖"},
};

constexpr KeyRow kRows[] = {
    {.key = "movementType",
     .title = "运动类型",
     .edit = "string",
     .value = List(kMovementTypes),
     .hint = "单位的移动方式，决定它能通过哪些地形以及与之相关的行为，必填，只能写一个值。可选：无 NONE、陆地 LAND、"
             "建筑 BUILDING、空中 AIR、水面 WATER、两栖 HOVER、跨悬崖 OVER_CLIFF、跨水和悬崖 OVER_CLIFF_WATER。"
             "不会移动的建筑一般写 NONE，并在 [core] 中设 isBuilding: true；空中单位常配合 targetHeight 使用。"
             "示例：movementType: LAND"},
    // The legorarm block's type hint serves this key: it registers the same prefix.
    {.key = "moveSpeed",
     .title = "移动速度",
     .edit = "float",
     .value = Elsewhere(),
     .hint = "单位的最大移动速度，按每帧移动的像素计：1 约等于每秒 60 像素（约 3 格）。建筑和不移动的单位写 0。"
             "起步和停下的快慢由 moveAccelerationSpeed 与 moveDecelerationSpeed 决定。示例：moveSpeed: 0.8"},
    {.key = "moveAccelerationSpeed",
     .title = "加速度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "从静止加速到 moveSpeed 的加速度，即每帧增加的速度。数值越大起步越快，写得很大时几乎立刻达到最大速度；"
             "常见取值 0.01 到 0.1。示例：moveAccelerationSpeed: 0.03"},
    {.key = "moveDecelerationSpeed",
     .title = "减速度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "减速和停下时的减速度，即每帧减少的速度。不要设得太小，否则单位刹不住，会冲过路径点再折返；"
             "配合 moveSlidingMode 可做出滑行的手感。示例：moveDecelerationSpeed: 0.1"},
    {.key = "reverseSpeedPercentage",
     .title = "倒车速度比率",
     .edit = "float",
     .value = TypeHint(),
     .hint = "倒车速度占 moveSpeed 的比例，默认 0.6。大于 0.4 时，单位短距离移动会直接倒车而不掉头；"
             "1 表示倒车与前进一样快，不大于 0.4 时一般掉头前进。示例：reverseSpeedPercentage: 0.75"},
    {.key = "landOnGround",
     .title = "降落到地面",
     .edit = "bool",
     .value = Bool(),
     .hint = "飞行单位空闲时是否降落到地面。true：没有命令时落地停放；false：一直停在空中。"
             "用于直升机等 movementType: AIR 的单位，与 targetHeight 配合。"},
    {.key = "targetHeight",
     .title = "到达高度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "单位正常移动和停留时保持的高度，单位为像素。默认 0，空中单位（movementType: AIR）默认 35。"
             "高度的变化快慢由 heightChangeRate 决定，上下浮动由 targetHeightDrift 决定。示例：targetHeight: 20"},
    {.key = "targetHeightDrift",
     .title = "高度浮动",
     .edit = "float",
     .value = TypeHint(),
     .hint = "在 targetHeight 附近平滑地上下浮动的幅度，让悬停的单位显得有起伏。默认 0，空中单位默认 1.5；"
             "写 0 则高度保持不变。示例：targetHeightDrift: 1.2"},
    {.key = "startingHeightOffset",
     .title = "创建时高度偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "单位刚被创建时所在高度的偏移，默认 0，之后逐渐回到 targetHeight。"
             "写很大的值可做出从天而降的空投效果，下落快慢见 fallingAcceleration。示例：startingHeightOffset: 300"},
    {.key = "maxTurnSpeed",
     .title = "转弯速度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "单位车身的最大转向速度，按每帧转过的角度计，数值越大转得越快。建筑和不转向的单位写 0。"
             "达到这个速度的快慢由 turnAcceleration 决定。示例：maxTurnSpeed: 3"},
    {.key = "turnAcceleration",
     .title = "转弯加速度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "转向时加速到 maxTurnSpeed 的快慢，数值越大转向越灵敏，过小会让单位转弯迟钝。示例：turnAcceleration: 0.1"},
    {.key = "moveSlidingMode",
     .title = "移动后滑动",
     .edit = "bool",
     .value = Bool(),
     .hint = "是否以滑行方式移动。true：单位带着惯性漂移，停下或转向时会继续滑动一段，像气垫船一样，"
             "常配合较小的 moveDecelerationSpeed 和 moveSlidingDir 使用；false：普通移动。"},
    {.key = "moveIgnoringBody",
     .title = "移动忽略转向",
     .edit = "bool",
     .value = Bool(),
     .hint = "移动前是否不必先把车身转向前进方向。true：单位直接朝目标移动，车身朝向另行调整，常用于船只和飞机；"
             "false：先转到前进方向再开动。"},
    {.key = "moveSlidingDir",
     .title = "移动滑动角度",
     .edit = "int",
     .value = TypeHint(),
     .hint = "滑行移动时使用的方向角，单位为度，配合 moveSlidingMode: true 使用。示例：moveSlidingDir: 45"},
    {.key = "joinsGroupFormations",
     .title = "加入队形",
     .edit = "bool",
     .value = Bool(),
     .hint = "多个单位一起移动时是否加入编队，默认 true。false：单位不理会周围单位的间距，直接前往自己的路径点。"
             "一般不建议修改。"},
    {.key = "ignoreMoveOrders",
     .title = "忽略移动指令",
     .edit = "bool",
     .value = Bool(),
     .hint = "是否忽略移动指令。true：单位不接受移动类路径点，已有的也会被移除；建筑总是如此，无须再写。"},
    {.key = "moveYAxisScaling",
     .title = "Y轴速度比例",
     .edit = "",
     .value = Hint("值类型：暂未明确"),
     .hint = "游戏的公开资料没有说明此键，取值类型也未确定。从名称看，它缩放单位沿 Y 轴（屏幕纵向）移动的速度；"
             "确切效果未经证实，使用前请在游戏中测试。"},
    {.key = "slowDeathFall",
     .title = "死亡缓慢降落",
     .edit = "bool",
     .value = Bool(),
     .hint = "被摧毁时是否缓慢坠落。true：大型飞行单位死后保持原来的速度慢慢下坠，而不是立刻消失；"
             "下坠时显示残骸图像，因此要在 [graphics] 中设置 image_wreak。坠落快慢见 fallingAccelerationDead。"},
    {.key = "heightChangeRate",
     .title = "高度改变速率",
     .edit = "float",
     .value = TypeHint(),
     .hint = "单位改变高度的速度，例如在地面与空中形态之间转换，或在 targetHeight 附近浮动时。数值越大升降越快。"
             "1.14 版本加入。"},
    {.key = "fallingAcceleration",
     .title = "降落加速度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "单位从高处下落时的加速度，例如按 startingHeightOffset 从空中落下，或失去飞行高度时。"
             "被摧毁后的下落见 fallingAccelerationDead。1.14 版本加入。"},
    {.key = "fallingAccelerationDead",
     .title = "坠毁加速度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "单位被摧毁后下坠的加速度，与 slowDeathFall、fallingAcceleration 一起决定残骸落地的快慢。1.14 版本加入。"},
};

constexpr NodeVocabulary kVocabulary{"movement", kHeaders, kRows};

}  // namespace

const NodeVocabulary& movementVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
