// The decal vocabulary: its header patterns and key rows in details order.
//
// A [decal_NAME] section draws one extra image (or an image stack, or a line)
// with the unit. Nine of its keys get their value completion from another
// block: image, image_shadow, shadowOffsetX and shadowOffsetY from graphics,
// total_frames, the relative offsets, hOffset and dirOffset from effect. The
// decal block in turn serves color and isVisible for every node.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

// The wildcard stands for the author's name of the decal, so one unit file can hold several such
// sections, for example decal_flag and decal_ring, all described by the same rows. The name after
// the underscore plays no part in the drawing order: according to the order hint, decals with
// equal order values on one layer are drawn in the sequence their sections have in the file.
// Change the English and Chinese patterns together, because they are two spellings of one header.
constexpr HeaderPattern kHeaders[] = {{"decal_.*", "贴花_.*"}};

// The entries run in the order the layer hint gives from lowest to highest, so a new value belongs
// at its drawing position and not at the end, and the hint needs the same edit. The layer outranks
// the order key, which only sorts decals within one layer: a decal with layer: afterBody and
// order: 5 is still drawn below one with layer: onTop and order: 0. The choice also reaches
// another key, since the onlyWhileAlive hint gives a default of true on beforeUI and false on the
// other layers.
constexpr ListValue kLayer[] = {
    {"shadow", "阴影"},   {"beforeBody", "在主体之上"},    {"afterBody", "在主体之下"},
    {"onTop", "在最顶端"}, {"beforeUI", "在显示界面之上"}, {"inactive", "在行动中"},
};

// The relations describe the viewing player as seen from the unit's owner, and they overlap, so
// this is not a partition. According to the onlyTeam hint, ally includes the owner while
// allyNotOwn leaves the owner out: the owner's own view satisfies own, ally and any, but neither
// notOwn nor allyNotOwn. Keep that difference visible in the labels, since the two literals are
// easily confused. The hint lists the same seven values in the same order and has to be extended
// along with this array.
constexpr ListValue kTeamRelation[] = {
    {"own", "己方"},  {"notOwn", "非己方"}, {"neutral", "中立方"}, {"allyNotOwn", "除自己外盟友"},
    {"ally", "盟友"}, {"enemy", "敌方"},    {"any", "任意"},
};

// Offsets come in two kinds: the relative pair turns with the unit, the absolute pair does not.
// pivotOffset rotates only the relative pair, dirOffset only the image. Heights add up: with
// hOffset: 5 and stack_hOffset: 1, the third layer of an imageStack lies two steps above the
// first, so 7 if the first sits at 5. Frames add up too: with frame: 0 and
// addBodyFrameMultipliedBy: 1, body frame 2 selects decal frame 2. total_frames is an alternative
// to frame_width and frame_height, so a section gives one or the other. Rows using Elsewhere()
// still need their own title and hint.
constexpr KeyRow kRows[] = {
    // Layer and drawing order.
    {.key = "layer",
     .title = "绘制图层",
     .edit = "layer type",
     .value = List(kLayer),
     .hint = "贴花画在哪一层，六个图层从低到高依次为：阴影层 shadow、主体之前 beforeBody（先于单位主体绘制，被主体遮住）、"
             "主体之后 afterBody（盖在主体上）、顶层 onTop、界面层 beforeUI（用于单位身上的界面元素）、inactive。"
             "同一图层内的先后由 order 决定。inactive 的具体用途参考资料没有说明。示例：layer: afterBody"},
    {.key = "order",
     .title = "排序",
     .edit = "float",
     .value = TypeHint(),
     .hint = "同一 layer 内多个贴花的绘制先后，数值小的先画、被数值大的盖住，默认 0；数值相同时按贴花段在文件中的顺序绘制。"
             "示例：order: 1"},

    // Who sees the decal and when.
    {.key = "onlyWhenSelectedByOwnPlayer",
     .title = "仅在被己方玩家选中时显示",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时只有单位的拥有者选中它时才显示，适合射程圈、集结线等提示，默认 false。与 includeParentsSelection "
             "配合可让附属单位随父单位的选中显示。可选值：是 true、否 false。"},
    {.key = "onlyWhenSelectedByEnemyPlayer",
     .title = "仅在被敌方玩家选中时显示",
     .edit = "bool",
     .value = Bool(),
     .hint = "仅在被敌方玩家选中时显示"},
    {.key = "onlyWhenSelectedByAllyNotOwnPlayer",
     .title = "仅在被盟友玩家选中时显示(不含自己)",
     .edit = "bool",
     .value = Bool(),
     .hint = "仅在被盟友玩家选中时显示(不含自己)"},
    {.key = "onlyWhenSelectedByAnyPlayer",
     .title = "仅在被任意玩家选中时显示",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时不论哪一方的玩家选中单位都会显示，默认 false。其余几个选中条件分别只对己方、敌方或盟友生效。"
             "可选值：是 true、否 false。"},
    {.key = "includeParentsSelection",
     .title = "包括父单位的选中",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时，上面几个 onlyWhenSelectedBy 条件把父单位被选中也算作本单位被选中。主要用于附属单位（attachment）："
             "选中主体时，附属单位上的贴花也一起显示。可选值：是 true、否 false。"},
    {.key = "onlyPlayersWithUnitControl",
     .title = "仅对可控制该单位的玩家显示",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时只有能控制该单位的玩家（包括共享控制的队友）选中它时才显示，其他玩家看不到。"
             "可选值：是 true、否 false。"},
    {.key = "onlyTeam",
     .title = "仅在查看者为特定队伍时显示",
     .edit = "TeamRelation",
     .value = List(kTeamRelation),
     .hint = "只对与单位处于指定关系的玩家绘制。可选值：己方 own、非己方 notOwn、中立方 neutral、除自己外的盟友 allyNotOwn、"
             "盟友（含自己）ally、敌方 enemy、任意 any。例如只让自己看到的标记用 own，警示敌人的图标用 enemy。"
             "示例：onlyTeam: own"},
    {.key = "onlyWithZoomLevelOrMore",
     .title = "仅在镜头足够近时显示",
     .edit = "bool",
     .value = Bool(),
     .hint = "镜头拉近到给定的缩放程度或更近时才绘制，缩远后不画，能减轻叠了许多贴花的立体风格单位的性能负担。"
             "参考资料中它取一个缩放级别数值，而不只是 true 或 false。"},
    {.key = "onlyWhileActive",
     .title = "仅在单位建造完成后显示",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时只在单位完全建成后绘制，建造中的框架上不显示，适合灯光、运转中的部件。可选值：是 true、否 false。"},
    {.key = "onlyOnBodyFrameOf",
     .title = "仅在主体为指定帧时显示",
     .edit = "int static integer",
     .value = TypeHint(),
     .hint = "只在单位主体图像显示到这一帧时绘制，帧号从 0 开始，要求是固定整数。可为主体的不同帧配上不同的贴花；"
             "让贴花帧随主体帧变化见 addBodyFrameMultipliedBy。示例：onlyOnBodyFrameOf: 2"},
    {.key = "onlyWhileAlive",
     .title = "仅在单位存活时显示",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时只在单位存活期间绘制，单位死亡后（如残骸、死亡动画中）不再显示。默认值取决于 layer：在 beforeUI "
             "图层上默认 true，其他图层默认 false。可选值：是 true、否 false。"},
    {.key = "onlyInPreview",
     .title = "仅在预览中显示",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时只在预览中绘制：建造侧栏里的单位图标和放置建筑时的虚影，实际单位上不显示，适合放置时的范围提示。"
             "与 onlyOnNonPreview 相反。可选值：是 true、否 false。"},
    {.key = "onlyOnNonPreview",
     .title = "仅在非预览中显示(与上一条相反)",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时只画在实际的单位上，建造侧栏图标和放置虚影中不显示，与 onlyInPreview 相反。"
             "可选值：是 true、否 false。"},

    // Image, scale and team colours.
    {.key = "imageScale",
     .title = "图像缩放(倍数)",
     .edit = "dynamic float",
     .value = TypeHint(),
     .hint = "图像缩放(倍数)"},
    {.key = "imageScaleX", .title = "图像横向缩放", .edit = "dynamic float", .value = TypeHint(), .hint = "图像横向缩放"},
    {.key = "imageScaleY", .title = "图像纵向缩放", .edit = "dynamic float", .value = TypeHint(), .hint = "图像纵向缩放"},
    {.key = "image", .title = "图像", .edit = "file(image)", .value = Elsewhere(), .hint = "图像"},
    {.key = "teamColors",
     .title = "使用阵营色",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时自动把贴花图像中的阵营色区域换成单位所属队伍的颜色，与主体图像的阵营色处理相同；"
             "纯色的提示图像一般设为 false。可选值：是 true、否 false。"},
    {.key = "imageStack",
     .title = "图像堆叠",
     .edit = "file(image)",
     .value = TypeHint(),
     .hint = "按从下到上的顺序叠画的一组图像，每层依次抬高，拼出 2.5D 的立体单位，适合体素风格的单位。多个图像用逗号分隔，"
             "图像名后加 *数量 表示重复该层；也可只给一张切片图并加 *层数，由游戏切成多层（常见于体素软件导出的图）。"
             "各层间距见 stack_hOffset。与单张的 image 不同。示例：imageStack: tank_slices.png*16"},
    {.key = "stack_hOffset",
     .title = "堆叠层高度间距",
     .edit = "int/static integer",
     .value = TypeHint(),
     .hint = "imageStack 中相邻两层之间抬高的距离，单位为像素每层，可为负数。要求是固定数值。示例：stack_hOffset: 1"},
    {.key = "stack_frameOffset",
     .title = "堆叠层帧间隔",
     .edit = "int/static integer",
     .value = TypeHint(),
     .hint = "使用切片图的 imageStack 时，每往上一层帧号增加多少，通常为 1（第 n 层取第 n 帧）。示例：stack_frameOffset: 1"},
    {.key = "stack_drawInReverseOrder",
     .title = "堆叠反向绘制",
     .edit = "int/static integer",
     .value = TypeHint(),
     .hint = "堆叠反向绘制"},
    {.key = "stack_indexStart",
     .title = "堆叠起始层",
     .edit = "dynamic int/static integer",
     .value = TypeHint(),
     .hint = "imageStack 从第几层开始绘制，从 0 开始。可填固定整数，也可填逻辑表达式动态计算，与 stack_indexCount "
             "一起只画堆叠的一部分。示例：stack_indexStart: 0"},
    {.key = "stack_indexCount",
     .title = "堆叠绘制层数",
     .edit = "dynamic int/static integer",
     .value = TypeHint(),
     .hint = "imageStack 一共画多少层。可用逻辑表达式动态计算，例如随建造进度逐层增加，表现建筑一层层盖起来。"
             "示例：stack_indexCount: 8"},

    // Frames.
    {.key = "total_frames",
     .title = "总帧数(跟后面两个二选一使用)",
     .edit = "int/static integer",
     .value = Elsewhere(),
     .hint = "切片图（如 imageStack 用的图）共分几帧，游戏据此均分图像。与 frame_width、frame_height 二选一："
             "要么给总帧数，要么给每帧的宽高。要显示或变换其中某一帧用 frame。示例：total_frames: 16"},
    {.key = "frame_verticalOrdering",
     .title = "帧清单",
     .edit = "bool",
     .value = Bool(),
     .hint = "从键名看，它指定切片图中的各帧按竖直方向（从上到下）排列，而不是按横向排列。参考资料未对它作详细说明，"
             "使用前请在游戏中确认效果。可选值：是 true、否 false。"},
    {.key = "frame_width", .title = "帧宽度", .edit = "int/static integer", .value = TypeHint(), .hint = "帧宽度"},
    {.key = "frame_height", .title = "帧高度", .edit = "int/static integer", .value = TypeHint(), .hint = "帧高度"},
    {.key = "frame",
     .title = "显示帧",
     .edit = "dynamic int/static integer",
     .value = TypeHint(),
     .hint = "显示图像中的第几帧，从 0 开始。total_frames 说明图像有几帧，frame 则选用其中一帧，并且可以变化："
             "填逻辑表达式即可随时间或单位状态切换帧，做出动画。示例：frame: 0"},
    {.key = "addBodyFrameMultipliedBy",
     .title = "叠加主体帧倍数",
     .edit = "float",
     .value = TypeHint(),
     .hint = "把单位主体当前的帧号乘以该值后加到贴花的帧号上，使贴花随主体动画同步换帧。例如填 1，主体显示第 2 帧时"
             "贴花也前进 2 帧。只想在某一帧显示时用 onlyOnBodyFrameOf。示例：addBodyFrameMultipliedBy: 1"},
    {.key = "isVisible",
     .title = "是否可见",
     .edit = "LogicBoolean",
     .value = Bool(),
     .hint = "贴花是否绘制。除 true、false 外还可填逻辑条件，条件成立时才显示，例如 isVisible: if self.isMoving() "
             "只在单位移动时显示。"},

    // Position, turning and the part the decal sits on.
    {.key = "xOffsetRelative",
     .title = "相对X偏移",
     .edit = "float",
     .value = Elsewhere(),
     .hint = "贴花相对基准位置的横向偏移，单位为像素（一格 20 像素），随单位朝向旋转，正值偏向右侧。配合 basePosition "
             "等基准位置和标记可动态使用。示例：xOffsetRelative: 4"},
    {.key = "yOffsetRelative",
     .title = "相对Y偏移",
     .edit = "float",
     .value = Elsewhere(),
     .hint = "贴花相对基准位置的前后偏移，单位为像素，随单位朝向旋转，正值向前。pivotOffset 只转动这两个相对偏移。"
             "示例：yOffsetRelative: -10"},
    {.key = "xOffsetAbsolute",
     .title = "绝对X偏移",
     .edit = "dynamic float",
     .value = TypeHint(),
     .hint = "贴花在地图横向上的偏移，单位为像素，不随单位朝向旋转。可填逻辑数值动态计算，配合基准位置和标记使用。"
             "示例：xOffsetAbsolute: 10"},
    {.key = "yOffsetAbsolute",
     .title = "绝对Y偏移",
     .edit = "dynamic float",
     .value = TypeHint(),
     .hint = "贴花在地图纵向上的偏移，单位为像素，不随单位朝向旋转，可填逻辑数值动态计算。示例：yOffsetAbsolute: -10"},
    {.key = "hOffset",
     .title = "高度偏移",
     .edit = "float",
     .value = Elsewhere(),
     .hint = "整个贴花离地的高度，堆叠图像时各层在此基础上再按 stack_hOffset 抬高。示例：hOffset: 5"},
    {.key = "dirOffset", .title = "朝向偏移", .edit = "float", .value = Elsewhere(), .hint = "朝向偏移"},
    {.key = "pivotOffset",
     .title = "坐标系旋转",
     .edit = "float (180>X>-180)",
     .value = TypeHint(),
     .hint = "把贴花的坐标系转过一个角度，单位为度，取值在 -180 到 180 之间。它只旋转 xOffsetRelative、yOffsetRelative "
             "这两个相对偏移，不转动图像本身；转图像用 dirOffset。示例：pivotOffset: 90"},
    {.key = "alwaysStartDirAtZero",
     .title = "总是固定朝向角为零(总是朝上)",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时贴花不随单位转动，始终朝向正上方（北），适合画在单位身上的界面元素，如血条、范围圈、状态图标。"
             "可选值：是 true、否 false。"},
    {.key = "alwaysStartHeightAtZero",
     .title = "总是固定高度为零",
     .edit = "bool",
     .value = Bool(),
     .hint = "从键名看，为 true 时贴花的高度从零算起，不继承单位自身的高度（如飞行单位的飞行高度），与 "
             "alwaysStartDirAtZero 相对应。参考资料未详细说明。可选值：是 true、否 false。"},
    {.key = "basePosition",
     .title = "中心位置(填单位参考)",
     .edit = "unit ref",
     .value = TypeHint(),
     .hint = "贴花以哪个位置为中心，填单位引用或标记：self 为单位自身，也可填逻辑中得到的其他单位或标记。偏移量都从这里算起。"
             "示例：basePosition: self"},
    {.key = "basePositionFromLeg",
     .title = "以腿根为中心位置",
     .edit = "leg ref",
     .value = TypeHint(),
     .hint = "以单位的某条腿为中心放置贴花，填腿的引用，写法与 basePositionFromLegEnd 相同；贴到腿的末端则用 "
             "basePositionFromLegEnd。参考资料对它的说明很少，使用前请在游戏中确认位置。"},
    {.key = "basePositionFromTurret",
     .title = "以炮塔为中心位置",
     .edit = "turret ref",
     .value = TypeHint(),
     .hint = "以某个炮塔为中心放置贴花，随炮塔位置移动，填 turret_ 段的名称（不含 turret_ 前缀）。示例：basePositionFromTurret: main"},
    {.key = "basePositionFromLegEnd",
     .title = "以腿为中心位置",
     .edit = "leg/arm ref",
     .value = TypeHint(),
     .hint = "以某条腿或手臂的末端为中心放置贴花，例如脚掌、手爪上的装饰，填 leg_编号 或 arm_编号。"
             "示例：basePositionFromLegEnd: leg_1"},

    // Line, shadow and colour.
    {.key = "drawLineTo",
     .title = "绘制线条到(受到颜色和宽度影响)",
     .edit = "unit or marker",
     .value = TypeHint(),
     .hint = "从单位画一条线到指定的单位或标记，可用来显示自定义路径点、连接关系。线条颜色由 color、粗细由 lineWidth 决定，"
             "透明度受 alpha 影响。"},
    {.key = "image_shadow", .title = "阴影图像", .edit = "file(image)", .value = Elsewhere(), .hint = "阴影图像"},
    {.key = "shadowOffsetX", .title = "阴影X偏移", .edit = "float", .value = Elsewhere(), .hint = "阴影X偏移"},
    {.key = "shadowOffsetY", .title = "阴影Y偏移", .edit = "float", .value = Elsewhere(), .hint = "阴影Y偏移"},
    {.key = "color",
     .title = "颜色(影像图像和线条)",
     .edit = "color",
     .value = TypeHint(),
     .hint = "贴花图像的着色，也是 drawLineTo 线条的颜色，十六进制写法 #RRGGBB 或带透明度的 #AARRGGBB。示例：color: #960d06"},
    {.key = "alpha",
     .title = "透明度(影像颜色和线条)",
     .edit = "dynamic float (0-1)",
     .value = TypeHint(),
     .hint = "贴花图像或线条的不透明度，0 为完全透明，1 为完全不透明，可填逻辑数值动态变化，例如让提示圈闪烁。"
             "示例：alpha: 0.4"},
    {.key = "lineWidth",
     .title = "线条宽度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "drawLineTo 所画线条的粗细，单位为像素。示例：lineWidth: 2"},
};

// The rows have ties to other nodes that the compiler cannot check. Here color is a TypeHint() and
// isVisible a Bool(), and the matching rows elsewhere, color in effect and isVisible in canBuild,
// are marked Elsewhere() because they lean on these two. Turning either into Elsewhere() would
// leave those nodes with no block to supply the completion. In the other direction, total_frames,
// hOffset, dirOffset, xOffsetRelative and yOffsetRelative are Elsewhere() here and TypeHint() in
// effect. Before renaming or removing a shared key, look at its row in the other vocabularies as
// well.
constexpr NodeVocabulary kVocabulary{"decal", kHeaders, kRows};

}  // namespace

// Returns the same object on every call, so callers may keep the reference or compare addresses,
// and the cost is that of returning a pointer. Since the table is constexpr, it cannot be altered
// at run time and concurrent reads need no lock. A change to the decal keys therefore means
// editing kRows and rebuilding; there is no registration step here and no order of calls to
// respect.
const NodeVocabulary& decalVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
