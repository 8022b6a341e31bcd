// 全局/移动方式: the game's eight movement types as one global keyword set.
// The module is part of the archive, but no load runs it: the same values
// reach the user through the value completion of movementType.
#include "package/package.h"

namespace unitpack::package {

namespace {

struct MovementType {
  const char* value;  // tip and inserted text
  const char* title;
};

constexpr MovementType kMovementTypes[] = {
    {"NONE", "无"},    {"LAND", "陆地"},  {"BUILDING", "建筑"},     {"AIR", "空中"},
    {"WATER", "水面"}, {"HOVER", "两栖"}, {"OVER_CLIFF", "跨悬崖"}, {"OVER_CLIFF_WATER", "跨水和悬崖"},
};

}  // namespace

void runMovementTypes(host::Host& host) {
  std::vector<host::Entry> list;
  for (const auto& m : kMovementTypes) {
    list.emplace_back(host::RecordBuilder()
                          .field("tag", host::RecordTag::kMovementType)
                          .field("icon", "t")
                          .field("title", m.title)
                          .field("tip", m.value)
                          .field("text", m.value)
                          .field("version", "移动类型")
                          .str());
  }
  host.registry().globalKeyWord().add(list);
}

}  // namespace unitpack::package
