/*
 * Opens the package through one set of test options and finds records in the resulting registry by
 * linear search. The pointers handed out lead into the registry, so they are good only as long as
 * the load they came from.
 */
#include "support/loaded_package.h"

namespace unitpack::testing {

package::OpenOptions testLoadOptions(host::UiSink* ui) {
  package::OpenOptions o;
  o.archive = std::filesystem::path(UNITPACK_TEST_ARCHIVE);
  o.ui = ui;
  return o;
}

LoadedPackage::LoadedPackage(int versionCode, std::string editorText) {
  package::OpenOptions o = testLoadOptions(&ui);
  o.versionCode = versionCode;
  o.editor = host::Editor("test.ini", std::move(editorText));
  host = package::open(std::move(o)).host;
  archive = host->archive();
}

const LoadedPackage& sharedLoad() {
  // Built on the first call and kept until the process ends, so a test must not change what it
  // reaches through it.
  static const LoadedPackage load;
  return load;
}

const host::NodeKeywordSet* nodeKeySet(const host::Registry& reg, const std::string& node) {
  for (const auto& s : reg.nodeKeywordSets()) {
    if (s.node == node && s.rule == "\\s") return &s;
  }
  return nullptr;
}

std::vector<const host::DetailsRecord*> detailsOf(const host::Registry& reg, const std::string& node) {
  std::vector<const host::DetailsRecord*> out;
  for (const auto& d : reg.details()) {
    if (d.node == node) out.push_back(&d);
  }
  return out;
}

std::vector<const host::GlobalKeywordSet*> valueSets(const host::Registry& reg, const std::string& prefix) {
  std::vector<const host::GlobalKeywordSet*> out;
  for (const auto& s : reg.globalKeywordSets()) {
    // Sets without a prefix are passed over; the comparison is exact, so "hp:" does not find
    // "maxhp:".
    if (s.prefix && *s.prefix == prefix) out.push_back(&s);
  }
  return out;
}

}  // namespace unitpack::testing
