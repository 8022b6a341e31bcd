// 全局/shared: the shared-image completions.
#include "package/package.h"

namespace unitpack::package {

void installShared(host::Host&) {}

}  // namespace unitpack::package
