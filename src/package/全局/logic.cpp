// 全局/if, 全局/not and 全局/self: the logic-expression completions.
#include "package/package.h"

namespace unitpack::package {

void installLogic(host::Host&) {}

}  // namespace unitpack::package
