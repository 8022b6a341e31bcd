// The table of node vocabularies, in the two orders the package needs.
#include <array>

#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

// Load order of the node modules: alphabetical by folder, so decal before core.
const std::array<const NodeVocabulary*, 17>& loadOrder() {
  static const std::array<const NodeVocabulary*, 17> order = {
      &actionVocabulary(),     &aiVocabulary(),       &animationVocabulary(),     &attachmentVocabulary(),
      &attackVocabulary(),     &canBuildVocabulary(), &decalVocabulary(),         &coreVocabulary(),
      &effectVocabulary(),     &globalResourceVocabulary(), &graphicsVocabulary(), &legorarmVocabulary(),
      &movementVocabulary(),   &placementRuleVocabulary(),  &projectileVocabulary(), &resourceVocabulary(),
      &turretVocabulary(),
  };
  return order;
}

// Block order of the value-completion module: core comes before decal here.
const std::array<const NodeVocabulary*, 17>& blockOrder() {
  static const std::array<const NodeVocabulary*, 17> order = {
      &actionVocabulary(),     &aiVocabulary(),       &animationVocabulary(),     &attachmentVocabulary(),
      &attackVocabulary(),     &canBuildVocabulary(), &coreVocabulary(),          &decalVocabulary(),
      &effectVocabulary(),     &globalResourceVocabulary(), &graphicsVocabulary(), &legorarmVocabulary(),
      &movementVocabulary(),   &placementRuleVocabulary(),  &projectileVocabulary(), &resourceVocabulary(),
      &turretVocabulary(),
  };
  return order;
}

}  // namespace

std::span<const NodeVocabulary* const> vocabulariesInLoadOrder() { return loadOrder(); }
std::span<const NodeVocabulary* const> vocabulariesInBlockOrder() { return blockOrder(); }

const NodeVocabulary* findVocabulary(std::string_view node) {
  for (const NodeVocabulary* v : loadOrder()) {
    if (v->name == node) return v;
  }
  return nullptr;
}

}  // namespace unitpack::package
