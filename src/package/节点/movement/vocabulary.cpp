// The movement vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"movement", "运动"}};

constexpr NodeVocabulary kVocabulary{"movement", kHeaders, {}};

}  // namespace

const NodeVocabulary& movementVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
