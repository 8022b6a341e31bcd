// The placementRule vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"placementRule_.*", "放置规则_.*"}};

constexpr NodeVocabulary kVocabulary{"placementRule", kHeaders, {}};

}  // namespace

const NodeVocabulary& placementRuleVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
