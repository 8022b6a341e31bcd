// Test support: a host with the package installed and loaded from the archive
// that the build makes. Preferences stay in memory; what the package shows is
// recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "package/open.h"

namespace unitpack::testing {

// The options of a test load: the archive the build makes, preferences in
// memory, the package loaded. What it shows goes to `ui` when given.
package::OpenOptions testLoadOptions(host::UiSink* ui = nullptr);

struct LoadedPackage {
  host::RecordingSink ui;
  std::unique_ptr<host::Host> host;
  const host::Archive* archive = nullptr;

  explicit LoadedPackage(int versionCode = 60, std::string editorText = {});
  const host::Registry& registry() const { return host->registry(); }
};

// One load shared by the tests of a binary that only read the registry.
const LoadedPackage& sharedLoad();

// The node keyword set of a node's own keys (line rule "\s").
const host::NodeKeywordSet* nodeKeySet(const host::Registry& reg, const std::string& node);

// The details records registered under a node, in order.
std::vector<const host::DetailsRecord*> detailsOf(const host::Registry& reg, const std::string& node);

// The global keyword sets whose trigger prefix is exactly `prefix`, in order.
std::vector<const host::GlobalKeywordSet*> valueSets(const host::Registry& reg, const std::string& prefix);

}  // namespace unitpack::testing
