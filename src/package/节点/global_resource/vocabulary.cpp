// The global_resource vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"global_resource_.*", "全局资源_.*"}};

constexpr NodeVocabulary kVocabulary{"global_resource", kHeaders, {}};

}  // namespace

const NodeVocabulary& globalResourceVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
