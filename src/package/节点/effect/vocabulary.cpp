// The effect vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"effect_.*", "效果_.*"}};

constexpr NodeVocabulary kVocabulary{"effect", kHeaders, {}};

}  // namespace

const NodeVocabulary& effectVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
