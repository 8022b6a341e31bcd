// The effect vocabulary: its header patterns and key rows in details order.
//
// Some keys of [effect_NAME] are written by the game exactly as they stand
// here: `Image` with a capital I and `alwayStartDirAtZero` without the s.
// color, teamColorRatio and drawUnderUnits get no completion in this block:
// the decal block serves color, the projectile block the other two. The
// effect block in turn serves total_frames, hOffset, dirOffset and the
// relative offsets for the decal node.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

// The name behind the underscore matters beyond the header, because effects refer to one another
// by it: CUSTOM:smoke in alsoEmitEffects, alsoEmitEffectsOnDeath or ifSpawnFailsEmitEffects means
// the section [effect_smoke]. The reference leaves out the effect_ prefix, so the prefix in this
// pattern and the wording of those hints belong together. Both spellings keep the wildcard, since
// a unit file may define many effects and they all share the rows below.
constexpr HeaderPattern kHeaders[] = {{"effect_.*", "效果_.*"}};

// The values run from the first to be dropped to the last. When too many effects are on screen,
// those with a lower priority give way first, so a new level has to be inserted at its rank. There
// is no middle level between low and high: the hint names high as the default, which leaves two
// steps below it for decoration and two above it for effects that matter to play. The priority
// hint writes out all five labels and literals by hand in this order and must be kept in step with
// the array.
constexpr ListValue kPriority[] = {
    {"verylow", "很低"}, {"low", "低"}, {"high", "高"}, {"veryhigh", "很高"}, {"critical", "至关重要"},
};

// Keys ending in Random widen their base key to both sides: life: 40 with lifeRandom: 10 lasts 30
// to 50 frames. Frame indexes start at 0, so total_frames: 14 allows animateFrameEnd up to 13; at
// animateFrameSpeed: 0.5 those 14 frames take about 28 game frames, after which the effect is
// removed unless animateFrameLooping is true, even if life is longer. Image and stripIndex exclude
// each other. The shadow key is imageShadow here but image_shadow in decal; they are different
// keys, so do not unify the spelling. For alpha, values above 1 have a use: with fadeOut they
// delay the fade.
constexpr KeyRow kRows[] = {
    // Lifetime and what the effect sets off.
    {.key = "life",
     .title = "效果存在时间",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果从出现到被移除所经过的时间，按游戏帧计（60 帧约为 1 秒），默认 200。配合 fadeOut 可在这段时间内逐渐淡出，"
             "配合 lifeRandom 可让每个效果的寿命略有不同。屏幕上效果很多时，寿命越短越省性能。示例：life: 60"},
    {.key = "lifeRandom",
     .title = "随机存在时间偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "在 life 的基础上随机增减的时间，按游戏帧计，使同一种效果的寿命各不相同。示例：life: 40 配合 lifeRandom: 10，"
             "寿命在 30 到 50 帧之间。"},
    {.key = "alsoEmitEffectsOnDeath",
     .title = "消失时发射效果",
     .edit = "effect ref",
     .value = TypeHint(),
     .hint = "本效果的 life 走完、被移除时再生成的效果，写法与 alsoEmitEffects 相同：CUSTOM:名称 引用本文件的 "
             "[effect_名称] 段，多个用逗号分隔。适合做烟雾散去后的余烬、爆炸结束后的碎屑。示例：alsoEmitEffectsOnDeath: "
             "CUSTOM:ember"},
    {.key = "alsoEmitEffects",
     .title = "同时发射效果",
     .edit = "effect ref",
     .value = TypeHint(),
     .hint = "本效果生成的同时一并生成的其他效果。CUSTOM:名称 引用 [effect_名称] 段，多个用逗号分隔，名称后加 *数量 "
             "可一次生成多个；NONE 表示不生成。注意：通过 alsoEmitEffects 生成的效果不会再发射它们自己的 alsoEmitEffects，"
             "嵌套一层即止。示例：alsoEmitEffects: CUSTOM:spark*3, CUSTOM:smoke"},
    {.key = "ifSpawnFailsEmitEffects",
     .title = "生成失败时发射效果",
     .edit = "effect ref",
     .value = TypeHint(),
     .hint = "本效果因 spawnChance 的几率判定未通过而没有生成时，改为生成这里列出的效果，写法同 alsoEmitEffects。"
             "可用来在几种效果之间随机挑选其一。示例：spawnChance: 0.5 配合 ifSpawnFailsEmitEffects: CUSTOM:flareB"},
    {.key = "alsoPlaySound",
     .title = "同时播放声音",
     .edit = "sound ref",
     .value = TypeHint(),
     .hint = "效果生成时播放的声音。可填游戏内置声音名，或模组中的 .ogg、.wav 文件；在后面加 :音量 调整音量，1 为原音量。"
             "示例：alsoPlaySound: missile_hit:0.6"},

    // Where and whether the effect is created.
    {.key = "createWhenOffscreen",
     .title = "屏幕外也创建",
     .edit = "bool",
     .value = Bool(),
     .hint = "来源位于屏幕之外时是否仍创建本效果。默认 false（不创建）。只有屏幕外也必须看到结果的长寿命效果才需要开启。"
             "可选值：是 true、否 false。"},
    {.key = "createWhenZoomedOut",
     .title = "缩小视野时创建",
     .edit = "bool",
     .value = Bool(),
     .hint = "镜头缩得很远时是否仍创建本效果。默认 true。细小的火花、烟尘设为 false 可明显节省性能。可选值：是 true、否 false。"},
    {.key = "createWhenOverLiquid",
     .title = "在水面上创建",
     .edit = "bool",
     .value = Bool(),
     .hint = "来源在水等液体上方时是否创建本效果。默认 true。与 createWhenOverLand 搭配，可为水面和陆地分别准备"
             "水花、尘土两种效果。可选值：是 true、否 false。"},
    {.key = "createWhenOverLand",
     .title = "在陆地上创建",
     .edit = "bool",
     .value = Bool(),
     .hint = "来源在陆地上方时是否创建本效果。默认 true。水花类效果常设为 false，只在 createWhenOverLiquid 为 true 时出现。"
             "可选值：是 true、否 false。"},
    {.key = "spawnChance",
     .title = "效果生成几率",
     .edit = "float",
     .value = TypeHint(),
     .hint = "每次发射时本效果实际生成的几率，0 到 1，默认 1（必定生成）。未生成时可由 ifSpawnFailsEmitEffects 生成替代效果。"
             "示例：spawnChance: 0.3"},
    {.key = "showInFog",
     .title = "在战争迷雾中显示",
     .edit = "boolean",
     .value = Bool(),
     .hint = "本效果是否在战争迷雾中也能被看到。默认 false，即迷雾里的效果对看不到该区域的玩家隐藏。可选值：是 true、否 false。"},
    {.key = "delayedStartTimer",
     .title = "延迟开始时间",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果生成后先隐藏并暂停这么久才开始显示和运动，按游戏帧计（60 帧约为 1 秒）。常用来让多段效果依次出现。"
             "示例：delayedStartTimer: 20"},
    {.key = "delayedStartTimerRandom",
     .title = "随机延迟时间偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "在 delayedStartTimer 的基础上随机增减的帧数，让同时发射的一批效果错开出现。示例：delayedStartTimerRandom: 15"},
    {.key = "liveAfterAttachedDies",
     .title = "附着对象死亡后存活",
     .edit = "bool",
     .value = Bool(),
     .hint = "与 attachedToUnit 一起使用：附着的单位或抛射体消失后，效果是否继续存在直到自己的 life 结束。"
             "附着时默认 false，即随附着对象一同消失。可选值：是 true、否 false。"},
    {.key = "priority",
     .title = "优先级",
     .edit = "string",
     .value = List(kPriority),
     .hint = "屏幕上效果过多时，按优先级决定保留哪些效果，低优先级的先被舍弃。默认 high。可选值：很低 verylow、低 low、"
             "高 high、很高 veryhigh、至关重要 critical。装饰性的烟尘可设 verylow，关系玩法判断的提示效果设 critical。"},

    // Attachment, direction and physics.
    {.key = "attachedToUnit",
     .title = "附着于来源单位",
     .edit = "bool",
     .value = Bool(),
     .hint = "效果是否跟随生成它的单位或抛射体一起移动，常用于推进器尾焰、炮口火光。来源消失时效果默认随之消失，"
             "见 liveAfterAttachedDies。可选值：是 true、否 false。"},
    {.key = "alwayStartDirAtZero",
     .title = "初始角度总是为零",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时忽略来源的朝向，效果的方向总从 0 度开始，不继承来源的朝向。键名就是 alwayStartDirAtZero"
             "（always 少一个 s），必须照此拼写。可选值：是 true、否 false。"},
    {.key = "atmospheric",
     .title = "空气效果",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时效果受空气阻力影响，速度逐渐减慢，并带有轻微的风吹飘动，适合烟雾、尘埃。可选值：是 true、否 false。"},
    {.key = "physics",
     .title = "启用物理",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时效果受重力下落，落地后会弹跳，适合弹壳、碎片。需要一定高度才看得出效果，可配合 hOffset、hSpeed；"
             "下落快慢由 physicsGravity 调整。可选值：是 true、否 false。"},
    {.key = "physicsGravity",
     .title = "物理重力",
     .edit = "float",
     .value = TypeHint(),
     .hint = "physics 为 true 时作用于效果高度的重力加速度，默认 1。数值越大下落越快，负值会让效果向上飘。示例：physicsGravity: 0.5"},

    // Start offsets.
    {.key = "xOffsetRelative",
     .title = "相对X偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果起点相对来源的横向偏移，单位为像素（一格 20 像素），随来源的朝向旋转：正值偏向来源右侧，负值偏向左侧。"
             "不随朝向旋转的偏移见 xOffsetAbsolute。示例：xOffsetRelative: 6"},
    {.key = "yOffsetRelative",
     .title = "相对Y偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果起点相对来源的前后偏移，单位为像素，随来源的朝向旋转：正值向来源前方，负值向后方，例如把尾焰放到单位尾部。"
             "示例：yOffsetRelative: -20"},
    {.key = "xOffsetRelativeRandom",
     .title = "随机相对X偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "在 xOffsetRelative 上随机增减的像素数，使效果在来源左右一定范围内散开。示例：xOffsetRelativeRandom: 10"},
    {.key = "yOffsetRelativeRandom",
     .title = "随机相对Y偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "在 yOffsetRelative 上随机增减的像素数，使效果在来源前后一定范围内散开。示例：yOffsetRelativeRandom: 10"},
    {.key = "xOffsetAbsolute",
     .title = "绝对X偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果起点在地图横向上的偏移，单位为像素，不随来源的朝向旋转。随来源转动的偏移见 xOffsetRelative。"
             "示例：xOffsetAbsolute: 5"},
    {.key = "yOffsetAbsolute",
     .title = "绝对Y偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果起点在地图纵向上的偏移，单位为像素，不随来源的朝向旋转。它是地面上的位置偏移，与表示离地高度的 hOffset 不同。"
             "示例：yOffsetAbsolute: -10"},
    {.key = "xOffsetAbsoluteRandom",
     .title = "随机绝对X偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "在 xOffsetAbsolute 上随机增减的像素数，效果在来源周围沿地图横向散开。示例：xOffsetAbsoluteRandom: 10"},
    {.key = "yOffsetAbsoluteRandom",
     .title = "随机绝对Y偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "在 yOffsetAbsolute 上随机增减的像素数，效果在来源周围沿地图纵向散开。示例：yOffsetAbsoluteRandom: 10"},

    // Drift speeds.
    {.key = "xSpeedRelative",
     .title = "相对X速度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果相对来源朝向的横向漂移速度，单位为像素每帧：负值向来源左侧，正值向右侧。示例：xSpeedRelative: 0.25"},
    {.key = "ySpeedRelative",
     .title = "相对Y速度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果相对来源朝向的前后漂移速度，单位为像素每帧：正值向前，负值向后。推进器尾焰常用负值，让火焰向后喷出。"
             "示例：ySpeedRelative: -0.8"},
    {.key = "xSpeedRelativeRandom",
     .title = "随机相对X速度偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "在 xSpeedRelative 上随机增减的速度，单位为像素每帧，让一批效果向左右散开。示例：xSpeedRelativeRandom: 0.5"},
    {.key = "ySpeedRelativeRandom",
     .title = "随机相对Y速度偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "在 ySpeedRelative 上随机增减的速度，单位为像素每帧，让一批效果前后速度各不相同。示例：ySpeedRelativeRandom: 0.5"},
    {.key = "xSpeedAbsolute",
     .title = "绝对X速度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果沿地图横向的漂移速度，单位为像素每帧，不随来源朝向改变，例如建筑冒出的烟被风吹向一侧。"
             "示例：xSpeedAbsolute: 0.1"},
    {.key = "ySpeedAbsolute",
     .title = "绝对Y速度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果沿地图纵向的漂移速度，单位为像素每帧，不随来源朝向改变。示例：ySpeedAbsolute: -0.1"},
    {.key = "xSpeedAbsoluteRandom",
     .title = "随机绝对X速度偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "在 xSpeedAbsolute 上随机增减的速度，单位为像素每帧，常用来让烟尘向四周缓慢扩散。示例：xSpeedAbsoluteRandom: 0.2"},
    {.key = "ySpeedAbsoluteRandom",
     .title = "随机绝对Y速度偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "在 ySpeedAbsolute 上随机增减的速度，单位为像素每帧，常与 xSpeedAbsoluteRandom 取相同值让效果均匀散开。"
             "示例：ySpeedAbsoluteRandom: 0.2"},

    // Height and direction.
    {.key = "hOffset",
     .title = "高度偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果起始时离地的高度偏移。它改变的是高度，与在地面上平移的 yOffsetAbsolute 不同；启用 physics 时需要有高度，"
             "效果才会下落弹跳。示例：hOffset: 2"},
    {.key = "hOffsetRandom",
     .title = "随机高度偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "在 hOffset 上随机增减的高度，让效果的起始高度各不相同。示例：hOffsetRandom: 1"},
    {.key = "hSpeed",
     .title = "高度速度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果高度每帧的变化量：正值向上升起，负值下降，例如上升的烟柱。启用 physics 时上升速度会受 physicsGravity 影响逐渐减慢。"
             "示例：hSpeed: 0.4"},
    {.key = "hSpeedRandom",
     .title = "随机高度速度偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "在 hSpeed 上随机增减的数值，让碎片弹起的高度各不相同。示例：hSpeedRandom: 0.5"},
    {.key = "dirOffset",
     .title = "朝向偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果图像固定旋转的角度，单位为度，只转图像本身。要连同相对偏移和子效果一起旋转，用 pivotOffset。"
             "示例：dirOffset: 90"},
    {.key = "dirOffsetRandom",
     .title = "随机朝向偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "在 dirOffset 上随机增减的角度，单位为度。填 180 即朝向完全随机，烟雾、爆炸常用此写法避免千篇一律。"
             "示例：dirOffsetRandom: 180"},
    {.key = "dirSpeed",
     .title = "转速",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果图像自身旋转的速度，单位为度每帧，正负值决定旋转方向。示例：dirSpeed: 5"},
    {.key = "dirSpeedRandom",
     .title = "随机转速偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "在 dirSpeed 上随机增减的转速，单位为度每帧，让一批碎片转得快慢不一。示例：dirSpeedRandom: 1"},
    {.key = "pivotOffset",
     .title = "枢轴偏移",
     .edit = "",
     .value = Hint(""),
     .hint = "以来源为轴心旋转整个效果的角度，单位为度。与只转图像的 dirOffset 不同，它同时旋转 xOffsetRelative、"
             "yOffsetRelative 等相对偏移以及本效果发射的子效果，适合把一组效果整体转向。游戏 1.15 起可用。示例：pivotOffset: 45"},
    {.key = "pivotOffsetRandom", .title = "随机枢轴偏移", .edit = "", .value = Hint(""), .hint = ""},

    // Image.
    {.key = "frameIndex",
     .title = "图像集帧索引",
     .edit = "int",
     .value = TypeHint(),
     .hint = "显示图像中的第几帧，从 0 开始。与 stripIndex 内置图像集或自定义图像配合使用；自定义图像要用 total_frames "
             "说明共有几帧。示例：stripIndex: effects 配合 frameIndex: 13"},
    {.key = "frameIndexRandom",
     .title = "随机帧索引",
     .edit = "int",
     .value = TypeHint(),
     .hint = "让效果随机选用图像中的帧，使同一种效果外观略有变化。模组中常写整数，与 frameIndex 连用，如 frameIndex: 0 配合 "
             "frameIndexRandom: 2。参考资料对它的取值说明不完整，使用前请在游戏中确认效果。"},
    {.key = "stripIndex",
     .title = "图像集",
     .edit = "int/string",
     .value = TypeHint(),
     .hint = "使用游戏内置的图像集，可填名称或编号，再用 frameIndex 选帧。常用的有：effects 通用效果、effects2 通用效果二、"
             "explode_big 大爆炸、explode_bits 爆炸碎片、light_50 光晕、flame 火焰、projectiles 抛射体、projectiles2 "
             "抛射体二、smoke_black 黑烟、shockwave 冲击波、shockwave_large 大冲击波、dust 尘土，游戏另有其他内置图像集。"
             "不能与自定义图像 Image 同时使用。示例：stripIndex: shockwave"},
    {.key = "Image",
     .title = "图像",
     .edit = "image",
     .value = TypeHint(),
     .hint = "效果使用的自定义图像文件，可用 ROOT:、SHARED: 等路径写法。不能与 stripIndex 同时使用；图像含多帧时用 "
             "total_frames 说明帧数。本条以首字母大写的 Image 列出，单位文件中一般写作小写 image。示例：image: smoke.png"},
    {.key = "imageShadow",
     .title = "阴影图像",
     .edit = "image",
     .value = TypeHint(),
     .hint = "效果的自定义阴影图像，可填图像文件，或填 AUTO 由游戏根据效果图像生成。设置后会强制开启 shadow。"
             "示例：imageShadow: AUTO"},
    {.key = "scaleTo",
     .title = "结束缩放",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果在 life 结束时的缩放倍数，默认 1。从 scaleFrom 到 scaleTo 随寿命逐渐过渡，例如烟雾越飘越大。示例：scaleTo: 2"},
    {.key = "scaleFrom",
     .title = "起始缩放",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果刚出现时的缩放倍数，默认 1，随寿命过渡到 scaleTo。示例：scaleFrom: 0.5"},
    {.key = "color",
     .title = "颜色",
     .edit = "color",
     .value = Elsewhere(),
     .hint = "给效果图像着色的颜色，十六进制写法 #RRGGBB 或带透明度的 #AARRGGBB，默认 #FFFFFFFF（不改变颜色）。"
             "着色对白色或浅色图像最明显。也可用 teamColorRatio 混入来源的队伍颜色。示例：color: #FF5555"},
    {.key = "teamColorRatio",
     .title = "队伍色相",
     .edit = "float",
     .value = Elsewhere(),
     .hint = "效果颜色中来源单位队伍颜色所占的比例，0 到 1：0 不使用队伍颜色，1 完全使用队伍颜色，与 color 一起决定最终色调。"
             "示例：teamColorRatio: 0.8"},
    {.key = "drawUnderUnits",
     .title = "绘制在单位下方",
     .edit = "bool",
     .value = Elsewhere(),
     .hint = "为 true 时效果画在所有单位的下面，适合地面上的弹坑、冲击波、尘土；false 时画在单位上方。可选值：是 true、否 false。"},
    {.key = "fadeInTime",
     .title = "淡入时间",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果出现时从完全透明逐渐变为不透明所用的时间，按游戏帧计，0 为立即出现。示例：fadeInTime: 5"},
    {.key = "fadeOut",
     .title = "淡出",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时效果在 life 期间逐渐变透明直至消失。alpha 大于 1 时，淡出会推迟开始。可选值：是 true、否 false。"},
    {.key = "alpha",
     .title = "透明度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "效果的不透明度，0 为完全透明，1 为完全不透明，显示时最多按 1 计；与 fadeOut 同用时，填大于 1 的值可让效果"
             "先保持不透明一段时间再开始淡出。示例：alpha: 0.6"},
    {.key = "shadow",
     .title = "效果阴影",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时为效果绘制阴影。设置了 imageShadow 时阴影总会开启。有高度的效果（如 hOffset、physics）开启后更有立体感。"
             "可选值：是 true、否 false。"},

    // Frame animation.
    {.key = "total_frames",
     .title = "总帧数",
     .edit = "int",
     .value = TypeHint(),
     .hint = "自定义图像横向包含的帧数，游戏据此把图像切成等宽的帧，供帧动画或 frameIndex 选用。只在使用图像文件时需要填写。"
             "示例：total_frames: 14"},
    {.key = "animateFrameStart",
     .title = "帧动画起始帧",
     .edit = "int",
     .value = TypeHint(),
     .hint = "帧动画从第几帧开始播放，从 0 开始计。与 animateFrameEnd、animateFrameSpeed 一起组成帧动画。示例：animateFrameStart: 0"},
    {.key = "animateFrameEnd",
     .title = "帧动画结束帧",
     .edit = "int",
     .value = TypeHint(),
     .hint = "帧动画播放到第几帧结束，不应超过 total_frames 减 1。示例：animateFrameEnd: 13"},
    {.key = "animateFramePingPong",
     .title = "动画帧重放",
     .edit = "int",
     .value = TypeHint(),
     .hint = "让帧动画播到结束帧后倒着播回起始帧，来回往复。虽然按整数类型列出，实际作为开关使用，模组中写 true 或 false。"
             "示例：animateFramePingPong: true"},
    {.key = "animateFrameSpeed",
     .title = "帧动画速度",
     .edit = "time",
     .value = TypeHint(),
     .hint = "帧动画的播放速度，即每个游戏帧前进的动画帧数（1 秒 60 个游戏帧），数值越小播放越慢。示例：animateFrameSpeed: 0.5，"
             "即每两个游戏帧换一帧。"},
    {.key = "animateFrameSpeedRandom",
     .title = "随机帧动画速度偏移",
     .edit = "time",
     .value = TypeHint(),
     .hint = "在 animateFrameSpeed 上随机增减的播放速度，让同时出现的效果不同步。示例：animateFrameSpeedRandom: 0.1"},
    {.key = "animateFrameLooping",
     .title = "帧动画循环",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时帧动画循环播放，直到 life 结束；默认 false，动画播完一遍效果即被移除。游戏 1.14 起可用。"
             "可选值：是 true、否 false。"},
};

// Other nodes lean on this table. The decal rows total_frames, hOffset, dirOffset, xOffsetRelative
// and yOffsetRelative are marked Elsewhere(), so their counterparts here must keep a completion of
// their own. The dependence also runs the other way, for color, but never for the same key in both
// directions: if two blocks each marked a key Elsewhere(), neither would supply it. The absolute
// offsets are not shared. Both nodes define them with TypeHint(), as dynamic float in decal and
// plain float here, so a change to one does not carry over to the other.
constexpr NodeVocabulary kVocabulary{"effect", kHeaders, kRows};

}  // namespace

// Gives access to the effect table under a name unique to this node, as the attack, canBuild and
// decal files do for theirs. The reference points at static storage, never at a temporary, so it
// may be held for as long as the program runs. The return type is const, which fits the constexpr
// object behind it: casting the const away and writing to it would be undefined behaviour. Code
// that needs a modified vocabulary has to build its own object instead.
const NodeVocabulary& effectVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
