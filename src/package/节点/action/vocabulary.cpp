// The action vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"action_.*", "行为_.*"}, {"hiddenAction_.*", "隐藏行为_.*"}};

constexpr NodeVocabulary kVocabulary{"action", kHeaders, {}};

}  // namespace

const NodeVocabulary& actionVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
