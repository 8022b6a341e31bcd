// The ai vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"ai", "电脑"}};

constexpr NodeVocabulary kVocabulary{"ai", kHeaders, {}};

}  // namespace

const NodeVocabulary& aiVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
