// 翻译/key翻译: the key translation table.
#include "package/package.h"

namespace unitpack::package {

void installKeyTranslation(host::Host&) {}

}  // namespace unitpack::package
