// The legorarm vocabulary: its header patterns and key rows in details order.
//
// One node serves both [arm_#] and [leg_#] sections. Its block carries the
// value completions of x, y and moveSpeed for every node that lists them;
// hidden is served by the resource block.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"arm_.*", "胳膊_.*"}, {"leg_.*", "腿脚_.*"}};

constexpr KeyRow kRows[] = {
    {.key = "x",
     .title = "x",
     .edit = "float",
     .value = TypeHint(),
     .hint = "腿的脚（或胳膊的末端）相对单位中心的横向位置，单位为像素（一格 20 像素），负数偏左、正数偏右；"
             "腿行走时以此为默认落脚点。与 y 配合。示例：x: -12"},
    {.key = "y",
     .title = "y",
     .edit = "float",
     .value = TypeHint(),
     .hint = "腿的脚（或胳膊的末端）相对单位中心的纵向位置，单位为像素，坐标方向与炮塔的 x、y 相同。"
             "与 x 配合。示例：y: 10"},
    {.key = "copyFrom",
     .title = "复制与",
     .edit = "int",
     .value = TypeHint(),
     .hint = "填写另一条腿或胳膊的编号，以它的全部设置作为本节的默认值，本节只需写出不同的键，"
             "例如对称的腿只改 x。注意与 [core] 的 copyFrom（复制文件）和炮塔的 copyFrom（复制炮塔）含义不同。"
             "示例：copyFrom: 1"},
    {.key = "attach_x",
     .title = "x轴链接位置",
     .edit = "float",
     .value = TypeHint(),
     .hint = "腿或胳膊连接在主体上的点的横向位置，相对单位中心，单位为像素；中段图像从这里画到末端。"
             "与 attach_y 配合。示例：attach_x: -6"},
    {.key = "attach_y",
     .title = "Y轴链接位置",
     .edit = "float",
     .value = TypeHint(),
     .hint = "腿或胳膊连接在主体上的点的纵向位置，相对单位中心，单位为像素。与 attach_x 配合。示例：attach_y: 4"},
    {.key = "rotateSpeed",
     .title = "旋转速度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "移动时腿或胳膊转动、重新对准方向的速度，越大转得越快。常见取值 5 到 7。"
             "不要与持续自转的 spinRate 混淆。示例：rotateSpeed: 7"},
    {.key = "endDirOffset",
     .title = "末端角度偏移值",
     .edit = "int",
     .value = TypeHint(),
     .hint = "末端（脚或胳膊端部）相对主体朝向的目标角度偏移，单位为度，常用来让左右两侧的脚朝外张开。"
             "示例：endDirOffset: 45"},
    {.key = "lockMovement",
     .title = "锁定运动",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时腿锁定在主体上随之移动，不再迈步。典型用法：步行单位转换为飞行单位后，"
             "在新单位里锁定腿，让它收起不动。示例：lockMovement: true"},
    {.key = "heightSpeed",
     .title = "高度速度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "行走时抬腿的速度，即腿离地升起的快慢，越大抬得越快。常见取值 0.7 到 0.8。示例：heightSpeed: 0.8"},
    {.key = "moveSpeed",
     .title = "移动速度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "行走时脚移向新落点的速度，越大迈步越快，应与单位本身的移动速度相称，否则脚会跟不上主体。"
             "[movement] 中同名的 moveSpeed 是单位的最大移动速度，两者含义不同。示例：moveSpeed: 2.5"},
    {.key = "moveWarmUp",
     .title = "移动延迟",
     .edit = "float",
     .value = TypeHint(),
     .hint = "腿决定迈步后到真正开始移动之间的延迟，可让各条腿错开节奏；常写成秒，如 0.1s。示例：moveWarmUp: 0.1s"},
    {.key = "holdDisMin",
     .title = "最小移动距离",
     .edit = "float",
     .value = TypeHint(),
     .hint = "脚离目标落点达到这个距离（像素）且相邻的腿没有在移动时，这条腿才迈步，默认 7。"
             "与 holdDisMax、holdDisMin_checkNeighbours 配合。示例：holdDisMin: 7"},
    {.key = "holdDisMax",
     .title = "最大移动距离",
     .edit = "float",
     .value = TypeHint(),
     .hint = "脚离目标落点达到这个距离（像素）时，即使相邻的腿正在移动也强制迈步，默认 16；应大于 holdDisMin，"
             "小于 hardLimit。示例：holdDisMax: 16"},
    {.key = "holdDisMin_maxMovingLegs",
     .title = "最大移动腿数目",
     .edit = "int",
     .value = TypeHint(),
     .hint = "与 holdDisMin 配合，限制按最小移动距离迈步时同时移动的腿数：已有这么多条腿在移动时，"
             "其余的腿先等待，直到达到 holdDisMax。资料对此键的说明较简略。示例：holdDisMin_maxMovingLegs: 2"},
    {.key = "hold_moveOnlyIfFurthest",
     .title = "只在最远时保持移动",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时，只有当这条腿是离目标落点最远的一条时才开始迈步，默认 true；"
             "设为 false 可让多条腿更自由地同时移动。与 holdDisMin 配合。"},
    {.key = "holdDisMin_checkNeighbours",
     .title = "最小移动距离检查相邻",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时，按 holdDisMin 迈步前先检查相邻的腿是否正在移动，相邻腿在动时本腿等待，"
             "形成交替迈步的步态。"},
    {.key = "hardLimit",
     .title = "硬性限制",
     .edit = "float",
     .value = TypeHint(),
     .hint = "腿伸展距离的绝对上限（像素），超过时脚被强制拉回，默认 50。正常行走时最好永远达不到，"
             "应大于 holdDisMax。示例：hardLimit: 50"},
    {.key = "estimatingPositionMultiplier",
     .title = "预测位置乘数",
     .edit = "float",
     .value = TypeHint(),
     .hint = "按单位当前速度预测其将来位置来选落脚点时所乘的倍数，默认 1；越大脚落得越靠前，"
             "越小越贴近当前位置。示例：estimatingPositionMultiplier: 0.8"},
    {.key = "hidden",
     .title = "隐藏",
     .edit = "logic boolean",
     .value = Elsewhere(),
     .hint = "隐藏。"},
    {.key = "image_end",
     .title = "末端图像",
     .edit = "image",
     .value = TypeHint(),
     .hint = "胳膊末端（端部）的图像，与腿的 image_foot 等效；1.13 版起可用。"
             "可配合 image_end_shadow 和 image_end_teamColors。示例：image_end: arm_end.png"},
    {.key = "image_end_shadow",
     .title = "末端图像阴影",
     .edit = "image",
     .value = TypeHint(),
     .hint = "末端图像阴影。"},
    {.key = "image_end_teamColors",
     .title = "末端图像着色",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时对末端图像应用阵营色，图中的阵营色区域随玩家颜色变化。1.13 版起可用。"},
    {.key = "image_foot",
     .title = "脚图像",
     .edit = "image",
     .value = TypeHint(),
     .hint = "腿的脚部图像，与胳膊的 image_end 等效；不想显示脚时可指向一张透明图片。"
             "可配合 image_foot_shadow。示例：image_foot: foot.png"},
    {.key = "image_foot_shadow",
     .title = "脚图像阴影",
     .edit = "image",
     .value = TypeHint(),
     .hint = "脚图像阴影。"},
    {.key = "image_middle",
     .title = "中部图像",
     .edit = "image",
     .value = TypeHint(),
     .hint = "胳膊中段的图像，从主体上的连接点拉伸到末端，与腿的 image_leg 等效；写 NONE 则不画中段。"
             "示例：image_middle: arm.png"},
    {.key = "image_leg",
     .title = "腿图像",
     .edit = "image",
     .value = TypeHint(),
     .hint = "腿中段的图像，从主体上的连接点（attach_x、attach_y）拉伸到脚，与胳膊的 image_middle 等效。"
             "示例：image_leg: leg.png"},
    {.key = "draw_foot_on_top",
     .title = "绘制脚在顶层",
     .edit = "bool",
     .value = Bool(),
     .hint = "绘制脚在顶层。"},
    {.key = "drawOverBody",
     .title = "绘制主体之上",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时腿或胳膊画在单位主体之上，否则画在主体之下；1.13.2 版资料给出的默认值为 false。"
             "天线、灯光、炮管等装在车身上的装饰胳膊通常需要设为 true。示例：drawOverBody: true"},
    {.key = "drawUnderAllUnits",
     .title = "绘制所有单位之下",
     .edit = "bool",
     .value = Bool(),
     .hint = "绘制所有单位之下。"},
    {.key = "drawDirOffset",
     .title = "绘制角度偏移",
     .edit = "float",
     .value = TypeHint(),
     .hint = "绘制角度偏移。"},
    {.key = "dust_effect",
     .title = "灰尘效果",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时腿每次落地都扬起灰尘粒子，适合大型步行机甲；小腿多的单位开启会显得杂乱。"},
    {.key = "spinRate",
     .title = "旋转速度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "胳膊或腿持续自转的速度，越大转得越快；典型用法是直升机旋翼和螺旋桨，"
             "常配合 drawOverBody: true。示例：spinRate: 30"},
    {.key = "favourOppositeSideNeighbours",
     .title = "偏向于临近一侧",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时计算相邻腿时把横向距离看得比纵向近十倍，使左右对侧的腿更容易被视为邻腿，"
             "有助于形成左右交替的步态。"},
    {.key = "drawLegWhenZoomedOut",
     .title = "缩小时绘制腿",
     .edit = "bool",
     .value = Bool(),
     .hint = "镜头缩小时是否仍然绘制腿，默认值取决于单位大小。为节省性能，小单位可设为 false；"
             "腿是外形重要部分的大单位宜设为 true。与 drawFootWhenZoomedOut 配合。"},
    {.key = "drawFootWhenZoomedOut",
     .title = "缩小时绘制脚",
     .edit = "bool",
     .value = Bool(),
     .hint = "镜头缩小时是否仍然绘制脚，默认值取决于单位大小。为节省性能，小单位可设为 false。"
             "与 drawLegWhenZoomedOut 配合。"},
    {.key = "resetAngle",
     .title = "复位角度",
     .edit = "float",
     .value = TypeHint(),
     .hint = "复位角度。"},
};

constexpr NodeVocabulary kVocabulary{"legorarm", kHeaders, kRows};

}  // namespace

const NodeVocabulary& legOrArmVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
