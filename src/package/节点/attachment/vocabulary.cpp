// The attachment vocabulary: its header patterns and key rows in details order.
#include "package/vocabulary.h"

namespace unitpack::package {

namespace {

constexpr HeaderPattern kHeaders[] = {{"attachment_.*", "附属_.*"}};

constexpr NodeVocabulary kVocabulary{"attachment", kHeaders, {}};

}  // namespace

const NodeVocabulary& attachmentVocabulary() { return kVocabulary; }

}  // namespace unitpack::package
