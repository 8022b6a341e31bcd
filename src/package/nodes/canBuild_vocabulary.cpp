// The canBuild vocabulary: its header patterns and key rows in details order.
//
// The per-language lock messages have a details record and a value completion
// of their own under isLockedMessage_.*, but no keyword: the language-variant
// entries offer them. pos and isVisible are served by other nodes' blocks.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

// Both spellings end in the regular-expression wildcard because the part after the underscore is
// chosen by the mod author: canBuild_tank fits the first, 创建_tank the second. Keep the wildcard in
// both strings, or named sections would match in one spelling only.
constexpr HeaderPattern kHeaders[] = {{"canBuild_.*", "创建_.*"}};

// The values are strings although the key's edit type is int, since they are the text offered for
// the file. They cover the whole range the tech hint states, 1 to 3 with 1 as default, and that
// hint spells out the same three choices, so the two change together.
constexpr ListValue kTech[] = {{"1", "科技等级1"}, {"2", "科技等级2"}, {"3", "科技等级3"}};

// Designated initialisers must follow the member order of KeyRow, which is why regex, english and
// offered come after hint in the isLockedMessage_.* row; the other rows omit them and take the
// defaults. That row's key is a pattern, so isLockedMessage_zh falls under it, while the plain
// isLockedMessage has its own row. Each lock condition pairs with one message: isLocked with
// isLockedMessage, isLockedAlt with isLockedAltMessage, isLockedAlt2 with isLockedAlt2Message.
constexpr KeyRow kRows[] = {
    {.key = "name",
     .title = "名字",
     .edit = "string(s)",
     .value = TypeHint(),
     .hint = "本单位通过这一项能建造或生产的单位，填目标单位 [core] 中的 name，可用逗号写多个，"
             "它们共用本节的其余设置。特殊值 setRally 会加入设置集结点的按钮。示例：name: heavyTank"},
    {.key = "pos",
     .title = "排序",
     .edit = "float",
     .value = Elsewhere(),
     .hint = "这一项在本单位建造菜单中的排列位置，数值越小越靠前，可用小数插在两项之间。示例：pos: 1.5"},
    {.key = "tech",
     .title = "科技",
     .edit = "int",
     .value = List(kTech),
     .hint = "这一项的科技等级，默认 1，取值 1 到 3。主要改变按钮在界面中的颜色，并不限制能否建造；"
             "真正的科技树请用 isLocked 或 isVisible 的条件实现。可选：科技等级1、科技等级2、科技等级3，即 1、2、3。"},
    {.key = "forceNano",
     .title = "建造方式",
     .edit = "bool",
     .value = Bool(),
     .hint = "为 true 时，即使目标是普通单位，也像建筑一样由本单位在外部放置并纳米建造，而不是在内部排队生产；"
             "不写时按目标本身的类型决定。示例：forceNano: true"},
    {.key = "isVisible",
     .title = "可见条件",
     .edit = "LogicBoolean",
     .value = Elsewhere(),
     .hint = "逻辑条件，决定这一项是否出现在建造菜单中，可写 true、false 或 if 开头的条件；常见写法是条件成立时显示，"
             "例如拥有某科技建筑后才出现。参考资料的文字说明与示例在真假含义上说法相反，重要场合请在游戏中实测。"
             "示例：isVisible: if self.hasResources(research=1)"},
    {.key = "isLocked",
     .title = "锁定",
     .edit = "LogicBoolean",
     .value = Bool(),
     .hint = "逻辑条件，成立时这一项显示为锁定、不能点击，并显示 isLockedMessage 的说明。常用于科技树："
             "未研究前锁定，研究后解锁。示例：isLocked: if not self.hasResources(research=1)"},
    {.key = "isLockedMessage",
     .title = "锁定原因描述",
     .edit = "string",
     .value = TypeHint(),
     .hint = "isLocked 成立时显示给玩家的说明，告诉玩家为什么不能建造以及如何解锁。"
             "可用 isLockedMessage_zh 等按语言另写。示例：isLockedMessage: 需要先建造研究中心"},
    {.key = "isLockedMessage_.*",
     .title = "锁定文本多语言",
     .edit = "string",
     .value = TypeHint(),
     .hint = "按语言设置锁定说明：在 isLockedMessage 后加下划线和语言代码（ISO 639-1 两字母代码，如 zh、en、ru、ja），"
             "游戏按玩家的语言选用，没有对应语言时使用 isLockedMessage。示例：isLockedMessage_zh: 需要实验科技",
     .regex = true,
     .english = "isLockedMessage_{LANG}",
     .offered = false},
    {.key = "isLockedAlt",
     .title = "更多锁定原因",
     .edit = "LogicBoolean",
     .value = Bool(),
     .hint = "第二个锁定条件，成立时同样锁定这一项，但显示 isLockedAltMessage 的说明，"
             "用于给不同的锁定原因配不同的提示。示例：isLockedAlt: if self.isMoving()"},
    {.key = "isLockedAltMessage",
     .title = "锁定原因描述",
     .edit = "string",
     .value = TypeHint(),
     .hint = "isLockedAlt 成立时显示给玩家的说明。示例：isLockedAltMessage: 移动中不能建造"},
    {.key = "isLockedAlt2",
     .title = "更多锁定原因2",
     .edit = "LogicBoolean",
     .value = Bool(),
     .hint = "第三个锁定条件，成立时锁定这一项并显示 isLockedAlt2Message 的说明。"
             "示例：isLockedAlt2: if self.hp(lessThan=100)"},
    {.key = "isLockedAlt2Message",
     .title = "锁定文本2描述",
     .edit = "string",
     .value = TypeHint(),
     .hint = "isLockedAlt2 成立时显示给玩家的说明。示例：isLockedAlt2Message: 生命值过低"},
    {.key = "addResources",
     .title = "增加资源",
     .edit = "price(s)",
     .value = TypeHint(),
     .hint = "本单位放置这个建筑或生产出这个单位时，给本单位增加的资源，写法与 price 相同。"
             "示例：addResources: credits=100, gold=1"},
    {.key = "price",
     .title = "价格",
     .edit = "price(s)",
     .value = TypeHint(),
     .hint = "通过这一项建造时的价格，替换目标单位自身的 price；不写时沿用目标的价格。只写数字表示资金，"
             "也可写成资源列表。例如目标原价 1000 资金，写 price: credits=700, energy=30，"
             "建造时就只扣 700 资金和 30 能量，原价不再生效。"},
    {.key = "isGuiBlinking",
     .title = "界面闪烁",
     .edit = "LogicBoolean",
     .value = Bool(),
     .hint = "逻辑条件，成立（或写 true）时这一项的按钮在界面中闪烁，用来提醒玩家，"
             "例如资源足够时。示例：isGuiBlinking: if self.hasResources(credits=5000)"},
};

// The string is the bare node name, without the underscore and wildcard found in kHeaders. Keep
// the two apart: the name identifies the vocabulary, while the patterns describe the section
// headers that belong to it.
constexpr NodeVocabulary kVocabulary{"canBuild", kHeaders, kRows};

}  // namespace

// This accessor is the way out of the unnamed namespace: kVocabulary has internal linkage, so
// other translation units can reach the table only through this function. That also lets the
// sibling files reuse the names kHeaders, kRows and kVocabulary without clashing at link time.
const NodeVocabulary& canBuildVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
