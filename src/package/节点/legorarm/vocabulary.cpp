// The legorarm vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"arm_.*", "胳膊_.*"}, {"leg_.*", "腿脚_.*"}};

constexpr NodeVocabulary kVocabulary{"legorarm", kHeaders, {}};

}  // namespace

const NodeVocabulary& legOrArmVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
