// 全局/模板: the basic template record.
#include "package/package.h"

namespace unitpack::package {

void installTemplate(host::Host&) {}

}  // namespace unitpack::package
