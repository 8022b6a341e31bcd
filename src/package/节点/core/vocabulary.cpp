// The core vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"core", "核心"}};

// The techLevel row holds only a span over this array, so it must outlive the rows and be declared
// before them; value is inserted, title shown.
constexpr ListValue kTechLevel[] = {{"1", "等级1"}, {"2", "等级2"}, {"3", "等级3"}};

constexpr ExtraLine kNameExtra[] = {
    {"int", "0"},
    {"超链接测试", "<a href=https://rustedwarfare.fandom.com/wiki/Modding>游戏模组参考</a>"},
};

// Designators must follow KeyRow's declaration order, so extra comes after hint. Omitted fields
// keep their defaults: with record and english empty, detailsKey() and englishLine() both give
// "price" for the price row.
constexpr KeyRow kRows[] = {
    {.key = "name",
     .title = "单位名称",
     .edit = "string",
     .value = TypeHint(),
     .hint = "单位的内部名称，在所有模组中必须唯一，不显示给玩家。其他文件通过它引用本单位，例如 canBuild 的 name 或 "
             "builtFrom_#_name。必填。示例：name: heavyTank",
     .extra = kNameExtra},
    {.key = "price",
     .title = "价格",
     .edit = "int(price)",
     .value = TypeHint(),
     .hint = "建造本单位所需的资源。只写数字时表示资金，也可以写成资源列表，如 credits=500, gold=5。必填。"},
    {.key = "mass",
     .title = "质量",
     .edit = "int",
     .value = TypeHint(),
     .hint = "碰撞时的重量，越大越难被其他单位推开。必填。"},
    {.key = "techLevel",
     .title = "科技等级",
     .edit = "int",
     .value = List(kTechLevel),
     .hint = "单位的科技等级，影响界面中的分组显示。可选 1、2、3。"},
    {.key = "radius",
     .title = "碰撞半径",
     .edit = "int",
     .value = TypeHint(),
     .hint = "单位的圆形碰撞与选取范围，单位为像素（一格为 20 像素）。必填。"},
    {.key = "isBio",
     .title = "生物单位",
     .edit = "bool",
     .value = Bool(),
     .hint = "是否为生物单位。生物单位受部分武器和效果的特殊对待。默认 false。"},
    {.key = "maxHp",
     .title = "最大生命值",
     .edit = "int",
     .value = TypeHint(),
     .hint = "单位的最大生命值。必填。"},
};

// Both spans take their lengths from the arrays, here one header and seven rows, so a new row
// needs no count changed.
constexpr NodeVocabulary kVocabulary{"core", kHeaders, kRows};

}  // namespace

// The table is constant-initialized, so the reference is valid even during other files' static
// initialization.
const NodeVocabulary& coreVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
