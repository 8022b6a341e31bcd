// Test support: a host with the package installed and loaded from the archive
// that the build makes. Preferences stay in memory; what the package shows is
// recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "package/package.h"
#include "package/vocabulary.h"

namespace unitpack::testing {

struct LoadedPackage {
  std::shared_ptr<host::Archive> archive;
  host::RecordingSink ui;
  std::unique_ptr<host::Host> host;

  explicit LoadedPackage(int versionCode = 60, std::string editorText = {}) {
    archive = std::make_shared<host::Archive>(UNITPACK_TEST_ARCHIVE);
    host::Host::Options o;
    o.archive = archive;
    o.ui = &ui;
    o.versionCode = versionCode;
    o.editor = host::Editor("test.ini", std::move(editorText));
    host = std::make_unique<host::Host>(std::move(o));
    package::install(*host);
    package::load(*host);
  }
  const host::Registry& registry() const { return host->registry(); }
};

// One load shared by the tests of a binary that only read the registry.
inline const LoadedPackage& sharedLoad() {
  static const LoadedPackage load;
  return load;
}

// The node keyword set of a node's own keys (line rule "\s").
inline const host::NodeKeywordSet* nodeKeySet(const host::Registry& reg, const std::string& node) {
  for (const auto& s : reg.nodeKeywordSets()) {
    if (s.node == node && s.rule == "\\s") return &s;
  }
  return nullptr;
}

// The details records registered under a node, in order.
inline std::vector<const host::DetailsRecord*> detailsOf(const host::Registry& reg, const std::string& node) {
  std::vector<const host::DetailsRecord*> out;
  for (const auto& d : reg.details()) {
    if (d.node == node) out.push_back(&d);
  }
  return out;
}

// The global keyword sets whose trigger prefix is exactly `prefix`, in order.
inline std::vector<const host::GlobalKeywordSet*> valueSets(const host::Registry& reg, const std::string& prefix) {
  std::vector<const host::GlobalKeywordSet*> out;
  for (const auto& s : reg.globalKeywordSets()) {
    if (s.prefix && *s.prefix == prefix) out.push_back(&s);
  }
  return out;
}

}  // namespace unitpack::testing
