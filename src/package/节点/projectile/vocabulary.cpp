// The projectile vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"projectile_.*", "抛射体_.*"}};

constexpr NodeVocabulary kVocabulary{"projectile", kHeaders, {}};

}  // namespace

const NodeVocabulary& projectileVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
