// The attack vocabulary: its header patterns and key rows in details order.
//
// [attack] holds the unit-wide attack settings; turret sections narrow or
// override many of them. The four canAttack…Units keys take their true/false
// completion from the turret block, which lists the same keys.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

// This section is spelled plainly as [attack], so the pattern has no wildcard, unlike the
// canBuild, decal and effect tables, whose section names go on after an underscore. The first
// string is the spelling used in a unit file and the second is its Chinese counterpart; both must
// describe the same section. The array takes its size from the initialiser, so another spelling
// pair needs no count changed.
constexpr HeaderPattern kHeaders[] = {{"attack", "攻击"}};

// Each entry pairs the literal that goes into the unit file with the Chinese label for it, so a
// label can be reworded freely but a literal must stay exactly as the game reads it. The
// attackMovement hint below repeats all four labels and literals in this same order. That text is
// not generated from the list, so adding or renaming a value means editing both places.
constexpr ListValue kAttackMovements[] = {
    {"normal", "普通"},
    {"bomber", "轰炸机"},
    {"moveaway", "后退"},
    {"strafing", "扫射"},
};

// The value field does not follow from edit: the four LogicBoolean rows here use Elsewhere(),
// while canBuild gives Bool() to its LogicBoolean key isLocked. Giving these four their own
// completion would duplicate what the turret block supplies. Hints are built from adjacent
// literals, which the compiler joins with nothing between them, so a piece that ends in an English
// word keeps its trailing space, as after limitingRange. The hints also depend on each other:
// shootDelay: 60 is one second at 60 frames per second, and shootDelayMultiplier: 0.8 turns it
// into 48 frames.
constexpr KeyRow kRows[] = {
    {.key = "maxAttackRange",
     .title = "攻击距离",
     .edit = "float",
     .value = TypeHint(),
     .hint = "单位的最大攻击距离，单位为像素（一格为 20 像素），会乘以 [core] 的 globalScale。单个炮塔可用 limitingRange "
             "缩短自己的射程。示例：maxAttackRange: 300"},
    {.key = "canAttack",
     .title = "可以攻击",
     .edit = "bool",
     .value = Bool(),
     .hint = "单位能否攻击，[attack] 段必须写这一项。设为 false 时单位完全不攻击，其他 canAttack 开头的键都不再起作用；设为 true "
             "时还要写明 canAttackFlyingUnits、canAttackLandUnits、canAttackUnderwaterUnits。"},
    {.key = "canAttackFlyingUnits",
     .title = "可攻击空中单位",
     .edit = "LogicBoolean",
     .value = Elsewhere(),
     .hint = "能否攻击空中单位（移动类型为 AIR 的单位）。canAttack 不是 false 时必须写。可写 true、false 或逻辑表达式；各炮塔可用同名键"
             "进一步收窄。"},
    {.key = "canAttackLandUnits",
     .title = "可攻击表面单位",
     .edit = "LogicBoolean",
     .value = Elsewhere(),
     .hint = "能否攻击地面和水面上的单位（LAND、WATER 等贴着表面的单位）。必须写。可写 true、false 或逻辑表达式；各炮塔可用同名键"
             "进一步收窄。"},
    {.key = "canAttackUnderwaterUnits",
     .title = "可攻击水下单位",
     .edit = "LogicBoolean",
     .value = Elsewhere(),
     .hint = "能否攻击水下单位（高度低于 0 的 WATER 单位，如潜艇）。必须写。可写 true、false 或逻辑表达式；各炮塔可用同名键进一步收窄。"},
    {.key = "canAttackNotTouchingWaterUnits",
     .title = "可以攻击非接触水单位",
     .edit = "LogicBoolean",
     .value = Elsewhere(),
     .hint = "能否攻击不接触水面的单位，默认 true。设为 false 时只攻击接触水的单位，适合只能在水中航行的鱼雷。各炮塔也可单独设置。"},
    {.key = "canOnlyAttackUnitsWithTags",
     .title = "只攻击带特定标签单位",
     .edit = "tags",
     .value = TypeHint(),
     .hint = "单位只攻击带有这些标签的目标，标签即目标 [core] 中 tags 所写，多个用逗号分隔。与 canOnlyAttackUnitsWithoutTags "
             "相对；各炮塔也有同名键。示例：canOnlyAttackUnitsWithTags: air"},
    {.key = "canOnlyAttackUnitsWithoutTags",
     .title = "不攻击带特定标签单位",
     .edit = "tags",
     .value = TypeHint(),
     .hint = "单位只攻击不带这些标签的目标，多个标签用逗号分隔。与 canOnlyAttackUnitsWithTags 相对；各炮塔也有同名键。示例："
             "canOnlyAttackUnitsWithoutTags: bio"},
    {.key = "setMainTurretAs",
     .title = "设置主炮塔",
     .edit = "turret ref",
     .value = TypeHint(),
     .hint = "指定哪个炮塔作为主炮塔，填写炮塔名称（不带 turret_ 前缀）。[graphics] 的 lock_leg_rotation_with_main_turret、"
             "lock_shadow_rotation_with_main_turret 等随主炮塔锁定旋转的键以它为准。只见于旧版资料。示例：setMainTurretAs: 1"},
    {.key = "turretMultiTargeting",
     .title = "每个炮塔向不同目标射击",
     .edit = "bool",
     .value = Bool(),
     .hint = "设为 true 时各炮塔可以同时攻击不同的目标，而不是都打单位的主目标。与炮塔的 limitingAngle 搭配效果好，例如战舰两侧的舷炮。"},
    {.key = "isMelee",
     .title = "近战",
     .edit = "bool",
     .value = Bool(),
     .hint = "标记为近战单位：攻击距离较短时，射程会把双方的半径算进去，电脑控制时的行为也会改变。近战单位的 meleeEngangementDistance "
             "默认为 250。"},
    {.key = "meleeEngangementDistance",
     .title = "近战索敌距离",
     .edit = "int",
     .value = TypeHint(),
     .hint = "在此距离内发现敌人时，单位会主动上前攻击。近战单位（isMelee）默认 250，其他单位默认 0。键名是游戏原有的拼写 "
             "Engangement。示例：meleeEngangementDistance: 35"},
    {.key = "turretRotateWithBody",
     .title = "炮塔随主体旋转",
     .edit = "bool",
     .value = Bool(),
     .hint = "单位主体转向时炮塔是否跟着一起转，默认 true。设为 false 时炮塔在主体转动时保持原来的朝向。"},
    {.key = "attackMovement",
     .title = "攻击移动类型",
     .edit = "string",
     .value = List(kAttackMovements),
     .hint = "攻击时的移动方式。可选：普通、轰炸机、后退、扫射（normal、bomber、moveaway、strafing）。资料中确认生效的是 normal 和 "
             "bomber：bomber 像轰炸机一样飞越目标投弹，能量耗尽时撤离；moveaway 与 strafing 的效果资料中没有说明。示例："
             "attackMovement: bomber"},
    {.key = "dieOnAttack",
     .title = "自杀攻击",
     .edit = "bool",
     .value = Bool(),
     .hint = "设为 true 时单位一发动攻击就死亡，用于自爆单位或一次性武器。与只移除单位的 removeOnAttack 不同。"},
    {.key = "removeOnAttack",
     .title = "移除攻击",
     .edit = "bool",
     .value = Bool(),
     .hint = "设为 true 时单位发动攻击后被直接移除，不像 dieOnAttack 那样经历死亡。只见于旧版资料。"},
    {.key = "isFixedFiring",
     .title = "固定射击",
     .edit = "bool",
     .value = Bool(),
     .hint = "主体必须正对目标才能开火，单位往往要停下转向瞄准，适合武器固定朝前的战机或无炮塔战车。"},
    {.key = "aimOffsetSpread",
     .title = "瞄准偏移",
     .edit = "bool",
     .value = Bool(),
     .hint = "每次射击的随机瞄准偏移，按目标半径的倍数计算，默认 0.6；0 表示总是瞄准目标中心。各炮塔可用同名键单独设置。虽然编辑类型标为 "
             "bool，实际填写的是数值。示例：aimOffsetSpread: 0.5"},
    {.key = "stopTargetingAfterFiring",
     .title = "自动停火",
     .edit = "bool",
     .value = Bool(),
     .hint = "设为 true 时单位每次开火后放下当前目标，需要重新索敌。很少需要。"},
    {.key = "disablePassiveTargeting",
     .title = "不能主动攻击",
     .edit = "bool",
     .value = Bool(),
     .hint = "设为 true 时单位只攻击玩家命令它攻击的目标，不会自动攻击进入射程的敌人。很少需要。"},
    {.key = "showRangeUIGuide",
     .title = "显示范围UI",
     .edit = "bool",
     .value = Bool(),
     .hint = "是否显示单位的攻击范围圈，对雷达等需要看清范围的单位很有用。各炮塔有同名键可单独设置。"},
    {.key = "shootDelayMultiplier",
     .title = "开火间隔乘数",
     .edit = "float",
     .value = TypeHint(),
     .hint = "所有开火间隔的乘数，默认 1，大于 1 射得更慢，小于 1 射得更快。可在运行中用行为的 setUnitStats 修改。1.15 版加入。示例："
             "shootDelayMultiplier: 0.8"},
    {.key = "shootDamageMultiplier",
     .title = "开火伤害乘数",
     .edit = "float",
     .value = TypeHint(),
     .hint = "单位造成伤害的乘数，默认 1。可在运行中用行为的 setUnitStats 修改，适合升级或增益效果。1.15 版加入。示例："
             "shootDamageMultiplier: 1.5"},
    {.key = "turretSize",
     .title = "炮塔大小",
     .edit = "float",
     .value = TypeHint(),
     .hint = "所有炮塔的默认大小，即炮塔中心到炮口的距离，单位为像素，会乘以 [core] 的 globalScale。1.13 起不推荐使用，请在各炮塔中用 "
             "size 设置。"},
    {.key = "turretTurnSpeed",
     .title = "炮塔转速",
     .edit = "float",
     .value = TypeHint(),
     .hint = "所有炮塔的默认转向速度，单位为度每帧（每秒 60 帧）。1.13 起不推荐使用，请在各炮塔中用 turnSpeed 设置。"},
    {.key = "shootDelay",
     .title = "攻击间隔",
     .edit = "float",
     .value = TypeHint(),
     .hint = "单位两次开火之间的间隔，数值按帧计（每秒 60 帧），也可加 s 写成秒。各炮塔可用 delay 单独设置，shootDelayMultiplier "
             "会再乘上去。示例：shootDelay: 60"},
};

// This ties the node name, the header patterns and the rows into one constant. It has to come
// after both arrays, and kRows in turn after kAttackMovements, because each initialiser names
// objects declared above it. No row count is written here, so adding a key to kRows is enough to
// include it.
constexpr NodeVocabulary kVocabulary{"attack", kHeaders, kRows};

}  // namespace

// Hands out a reference to the constant above and builds nothing per call. The object is
// initialised at compile time and has static storage, so the reference is valid even during
// start-up of other translation units and until the program ends. Callers do not own it and must
// not free it.
const NodeVocabulary& attackVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
