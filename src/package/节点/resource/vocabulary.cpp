// The resource vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"resource_.*", "局部资源_.*"}};

constexpr NodeVocabulary kVocabulary{"resource", kHeaders, {}};

}  // namespace

const NodeVocabulary& resourceVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
