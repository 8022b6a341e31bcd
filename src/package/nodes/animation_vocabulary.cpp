// The animation vocabulary: its header patterns and key rows in details order.
//
// The four keyframe keys are offered with a {time} placeholder for the user to
// overwrite, while their details records and value completions stand under the
// bracket forms arm#_[time], leg#_[time], body_[time] and effect_[time].
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

// The .* stands for the name the user gives the section, as in animation_walk, so one pair covers
// any number of animation sections. The English and the Chinese form carry the same tail; keep
// them alike when changing either, so that both spellings go on covering the same sections.
constexpr HeaderPattern kHeaders[] = {{"animation_.*", "动画_.*"}};

// The unit states that start an animation by themselves.
constexpr ListValue kOnActions[] = {
    {"move", "移动"},
    {"attack", "攻击"},
    {"idle", "闲置"},
    {"underConstruction", "在建造中"},
    {"underConstructionWithLinkedBuiltTime", "建造中并将动画拉伸至建造时长"},
    {"queuedUnits", "生产中"},
    {"Unknown", "未知"},
};

// The way a row's value is given decides what its completion shows. TypeHint() builds the text
// from edit, so blendIn shows "值类型：time" and a change of edit reaches the user. Hint() is passed
// on as written, so the old keys from start to speed spell out their type by hand, and it must be
// changed there as well as in edit. List(kOnActions) gives one record for each of the seven
// states. A row with .record is registered under that form: arm_{time} is what gets inserted, but
// its value completion stands under arm#_[time]. Designated initializers must follow the order in
// which KeyRow declares its fields, so .record comes after .hint.
constexpr KeyRow kRows[] = {
    {.key = "onActions",
     .title = "动画条件",
     .edit = "string",
     .value = List(kOnActions),
     .hint = "单位处于哪些状态时自动播放本动画，可用逗号写多个。可选：移动 move、攻击 attack、闲置 idle、"
             "在建造中 underConstruction、建造中并将动画拉伸至建造时长 underConstructionWithLinkedBuiltTime、"
             "生产中 queuedUnits；补全中的 Unknown（未知）用途不明，资料中另列有 repair（修理）。"
             "不写时动画不会自动播放，只能由行为的 playAnimation 或炮塔的 onShoot_playAnimation 等键触发。"
             "示例：onActions: idle, move"},
    {.key = "onActionsQueuedUnitPlayAt",
     .title = "在队列中有单位播放",
     .edit = " float",
     .value = Hint("值：0-1"),
     .hint = "只对 onActions 含 queuedUnits（生产中）的动画有效：生产队列中当前单位的进度达到这个比例后才开始播放，"
             "取值 0 到 1，0 为一开始生产就播放，1 为生产完成时才播放。示例：onActionsQueuedUnitPlayAt: 0.8"},
    {.key = "blendIn",
     .title = "融入时间",
     .edit = "time",
     .value = TypeHint(),
     .hint = "从上一个动画过渡到本动画所用的时间，单位为秒，写法如 0.5s；期间胳膊、腿和主体从原来的姿态"
             "平滑移动到本动画的第一帧。写 0 则立即切换。与 blendOut 配合。示例：blendIn: 0.5s"},
    {.key = "blendOut",
     .title = "切换融合",
     .edit = "time",
     .value = TypeHint(),
     .hint = "本动画结束或被打断后，过渡回下一个动画（或默认姿态）所用的时间，单位为秒，写法如 1s。"
             "与 blendIn 配合；数值很大时部件会长时间停留在本动画的姿态。示例：blendOut: 2s"},
    {.key = "pingPong",
     .title = "缩放效果",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时动画播放到最后一个关键帧后倒着播放回起点，再重复，形成来回往复的效果，"
             "适合呼吸灯、摆动等循环动作；为 false 时每次从头播放。示例：pingPong: true"},
    {.key = "KeyframeTimeScale",
     .title = "帧时长缩放",
     .edit = "float",
     .value = TypeHint(),
     .hint = "所有关键帧的时间都乘以这个倍数，用来整体加快或放慢动画而不必逐个修改时间："
             "小于 1 更快，大于 1 更慢，1 为原速。注意键名首字母为大写 K。示例：KeyframeTimeScale: 0.5"},
    {.key = "arm_{time}",
     .title = "胳膊关键帧",
     .edit = "list",
     .value = TypeHint(),
     .hint = "胳膊关键帧：在给定时间让第 # 条胳膊（对应 [arm_#]）到达花括号内的状态，两帧之间平滑过渡。"
             "键写成 arm 加编号、下划线和时间（秒，带 s），补全插入的 arm_{time} 需改成这种形式。"
             "常用字段有 x、y、dir（角度）、alpha（透明度）。示例：arm1_0.5s: {x: 5, y: -3, dir: 90}",
     .record = "arm#_[time]"},
    {.key = "leg_{time}",
     .title = "腿关键帧",
     .edit = "list",
     .value = TypeHint(),
     .hint = "腿关键帧：在给定时间让第 # 条腿（对应 [leg_#]）到达花括号内的状态，用法与胳膊关键帧相同，"
             "字段如 x、y、dir。键写成 leg 加编号、下划线和时间，补全插入的 leg_{time} 需改成这种形式。"
             "示例：leg2_1s: {x: -8, y: 4}",
     .record = "leg#_[time]"},
    {.key = "body_{time}",
     .title = "主体关键帧",
     .edit = "list",
     .value = TypeHint(),
     .hint = "主体关键帧：在给定时间设置单位主体图像的状态，只允许 frame（帧号，从 0 开始，需配合 [graphics] 的 "
             "total_frames）和 scale（缩放）两个字段。可代替旧的 start、end、scale_start、scale_end。"
             "示例：body_0.3s: {frame: 3, scale: 1}",
     .record = "body_[time]"},
    {.key = "effect_{time}",
     .title = "效果关键帧",
     .edit = "list",
     .value = TypeHint(),
     .hint = "效果关键帧：动画播放到给定时间时生成效果，字段为 name（效果名；引用本单位的 [effect_名称] 时写 "
             "CUSTOM|名称，花括号内以竖线代替冒号，后加 *数量 可一次生成多个）和 x、y（位置）。1.14 版起可用。"
             "示例：effect_1s: {x: 0, y: 0, name: CUSTOM|spark*3}",
     .record = "effect_[time]"},
    {.key = "direction_units",
     .title = "多向动画度数",
     .edit = "float",
     .value = TypeHint(),
     .hint = "本动画播放期间代替 [graphics] 的 animation_direction_units：每组方向帧所覆盖的角度，单位为度。"
             "用于 rotate_with_direction: false 的多方向精灵图。示例：direction_units: 45"},
    {.key = "direction_strideX",
     .title = "多向动画x向",
     .edit = "int",
     .value = TypeHint(),
     .hint = "本动画播放期间代替 [graphics] 的 animation_direction_strideX：朝向每转过一组角度，帧号在横向上偏移的帧数。"
             "示例：direction_strideX: 1"},
    {.key = "direction_strideY",
     .title = "多向动画y向",
     .edit = "int",
     .value = TypeHint(),
     .hint = "本动画播放期间代替 [graphics] 的 animation_direction_strideY：朝向每转过一组角度，在纵向上偏移的行数，"
             "需配合 frame_height 把图像分成多行。示例：direction_strideY: 1"},
    {.key = "direction_starting",
     .title = "多向动画朝向",
     .edit = "float",
     .value = TypeHint(),
     .hint = "本动画播放期间代替 [graphics] 的 animation_direction_starting：第一组帧所代表的朝向，单位为度。"
             "示例：direction_starting: 90"},
    {.key = "start",
     .title = "开始",
     .edit = "int",
     .value = Hint("值类型：int，不推荐使用，用于类似animation_TYPE_pingPong形式的动画"),
     .hint = "旧写法：动画的起始帧号，与 end、speed 一起使用，相当于 [graphics] 中 animation_TYPE_start 一类的旧动画键。"
             "已不推荐使用，建议改用主体关键帧 body_[time]。示例：start: 0"},
    {.key = "end",
     .title = "结束",
     .edit = "int",
     .value = Hint("值类型：int，不推荐使用"),
     .hint = "旧写法：动画的结束帧号，应大于 start，与 start、speed 一起使用。已不推荐使用，"
             "建议改用主体关键帧 body_[time]。示例：end: 3"},
    {.key = "scale_start",
     .title = "缩放开始",
     .edit = "float",
     .value = Hint("值类型：float，不推荐使用，建议使用主体关键帧"),
     .hint = "旧写法：动画开始时主体图像的缩放比例，与 scale_end 配合做出呼吸般的放大缩小。已不推荐使用，"
             "建议改用主体关键帧的 scale 字段，如 body_0s: {scale: 1}。示例：scale_start: 1"},
    {.key = "scale_end",
     .title = "缩放结束",
     .edit = "float",
     .value = Hint("值类型：float，不推荐使用，建议使用主体关键帧"),
     .hint = "旧写法：动画结束时主体图像的缩放比例，与 scale_start 配合。已不推荐使用，"
             "建议改用主体关键帧的 scale 字段。示例：scale_end: 1.2"},
    {.key = "speed",
     .title = "速度",
     .edit = "float",
     .value = Hint("值类型：float，速度越小越快，仅用于效果开始、结束、scale_start、scale_end"),
     .hint = "旧写法的播放速度，实为每帧的间隔：数值越小播放越快。只作用于 start、end、scale_start、scale_end "
             "这些旧键，对关键帧无效；关键帧动画请用 KeyframeTimeScale 调整快慢。已不推荐使用。示例：speed: 0.3"},
};

// The name is the plain node name without the header's wildcard, because it serves as an
// identifier: install builds the paths 节点/animation/animation and 节点/animation/详情 from it, and the
// load list builds the first of these from the "animation" row of kNodes, so both spellings must
// agree. That row, not this file, sets the node's place: third in the load order and among the
// completion blocks, fourth in the translation table, where decal goes first. The braces are
// positional, so headers must stay ahead of rows.
constexpr NodeVocabulary kVocabulary{"animation", kHeaders, kRows};

}  // namespace

// Hands out the one shared instance, not a copy. Code elsewhere compares and stores addresses of
// its rows: languageVariantBases drops duplicates by comparing row pointers, and
// runValueCompletions walks a stored list of vocabulary pointers. Returning by value, or building
// the vocabulary afresh on each call, would leave such pointers dangling or make equal rows look
// different.
const NodeVocabulary& animationVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
