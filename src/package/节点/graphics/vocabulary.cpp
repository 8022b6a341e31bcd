// The graphics vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"graphics", "图像"}};

constexpr NodeVocabulary kVocabulary{"graphics", kHeaders, {}};

}  // namespace

const NodeVocabulary& graphicsVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
