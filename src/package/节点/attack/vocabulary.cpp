// The attack vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"attack", "攻击"}};

constexpr NodeVocabulary kVocabulary{"attack", kHeaders, {}};

}  // namespace

const NodeVocabulary& attackVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
