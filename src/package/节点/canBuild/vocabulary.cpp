// The canBuild vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"canBuild_.*", "创建_.*"}};

constexpr NodeVocabulary kVocabulary{"canBuild", kHeaders, {}};

}  // namespace

const NodeVocabulary& canBuildVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
