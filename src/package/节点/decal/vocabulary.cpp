// The decal vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"decal_.*", "贴花_.*"}};

constexpr NodeVocabulary kVocabulary{"decal", kHeaders, {}};

}  // namespace

const NodeVocabulary& decalVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
