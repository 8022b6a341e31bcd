// The animation vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"animation_.*", "动画_.*"}};

constexpr NodeVocabulary kVocabulary{"animation", kHeaders, {}};

}  // namespace

const NodeVocabulary& animationVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
