// The registry after a load, as the JSON document of `unitpack dump`.
#pragma once

#include <nlohmann/json.hpp>

#include "host/host.h"

namespace unitpack::cli {

nlohmann::ordered_json dumpHost(const host::Host& host);
nlohmann::ordered_json entryJson(const host::Entry& entry);

}  // namespace unitpack::cli
