// 全局/移动方式: the movement types, kept in the archive and never run.
#include "package/package.h"

namespace unitpack::package {

void installMovementTypes(host::Host&) {}

}  // namespace unitpack::package
