// The turret vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"turret_.*", "炮塔_.*"}};

constexpr NodeVocabulary kVocabulary{"turret", kHeaders, {}};

}  // namespace

const NodeVocabulary& turretVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
